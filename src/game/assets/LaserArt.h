#pragma once
// The laser's look in the asset record: an additive beam material and an additive dot material
// with a soft round spot (drawn on the record's unit quad). Fields another builder has already
// filled are left alone.
struct GameAssets;

namespace LaserArt {
void Fill(GameAssets& a);
}   // namespace LaserArt
