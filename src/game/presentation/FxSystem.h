#pragma once
// The mission's effects: throwables, breaching charges and blasts, and the visual effects
// (particles, decals, tracers, cases, flashes). One component on the bootstrap's node,
// registered as Game::Fx. Its pools are built in Init from the asset record's materials and
// meshes; the effect calls join as the renderer and the physics world take them.
#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "game/actors/SurfaceTag.h"

struct GameAssets;
class Node;

class FxSystem final : public Component {
public:
    void Init(GameAssets* assets);
    GameAssets* Assets() const { return assets; }

    // shot effects
    void MuzzleFlash(Node* muzzle, bool player, bool suppressed);
    void Tracer(glm::vec3 from, glm::vec3 to, bool player);
    void Casing(glm::vec3 pos, glm::vec3 dir);
    void Impact(glm::vec3 p, glm::vec3 n, SurfaceKind kind, Node* surface);

private:
    GameAssets* assets = nullptr;
};
