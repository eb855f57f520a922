#pragma once
// Fills the asset record's character and weapon models: the operator with his paint slots,
// the five hostile looks, the hostage, the carbine in every finish, the other guns, and the
// contact shadow and weapon-light pattern the spawner gives a character. The
// meshes and materials are built once and kept for the process.
struct GameAssets;

namespace CharacterAssets {
void Build(GameAssets& assets);
}
