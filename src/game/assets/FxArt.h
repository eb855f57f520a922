#pragma once
// The effects' look, drawn in code: the spark, smoke, chip, glow, tracer and muzzle textures and
// their materials, the bullet-hole and blood-stain atlases (2 × 2 cells) on the decal shader, and
// the spent case and grenade meshes with their material.
struct GameAssets;

namespace FxArt {
/// Fills every effect field of the record that is still empty.
void Fill(GameAssets& a);
}   // namespace FxArt
