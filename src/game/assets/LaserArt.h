#pragma once
// The laser's look in the asset record: an additive beam material, an additive dot material
// with a soft round spot, and the unit quad the dot (and other camera-facing cards) is drawn
// with. Fields another builder has already filled are left alone.
struct GameAssets;

namespace LaserArt {
void Fill(GameAssets& a);
}   // namespace LaserArt
