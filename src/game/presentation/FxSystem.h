#pragma once
// The mission's effects: throwables, breaching charges and blasts, and the visual effects
// (particles, decals, tracers, cases, flashes). One component on the bootstrap's node,
// registered as Game::Fx. Its pools are built in Init from the asset record's materials and
// meshes; the effect calls join as the renderer and the physics world take them.
#include "engine/scene/Component.h"

struct GameAssets;

class FxSystem final : public Component {
public:
    void Init(GameAssets* assets);
    GameAssets* Assets() const { return assets; }

private:
    GameAssets* assets = nullptr;
};
