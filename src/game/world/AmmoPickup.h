#pragma once
// A magazine a downed hostile dropped: it lies flat on the floor with a soft glow under it,
// and the operator takes it by walking within 0.85 m, as long as his reserve has room for one
// magazine of his gun. With a full reserve it stays for later.
#include <glm/vec3.hpp>

#include "engine/scene/Component.h"

struct GameAssets;
class Mesh;

class AmmoPickup final : public Component {
public:
    static constexpr float Reach = 0.85f;   ///< m, plan distance

    void Update() override;   ///< the glow's pulse, then the pickup test

    /// A magazine on the floor at `at`'s plan position, 0.005 m up, turned at random.
    static AmmoPickup* Drop(glm::vec3 at, GameAssets* assets);
    /// The magazine mesh, built on first use and kept for the process.
    static const Mesh* MagazineMesh();

    Node* glow = nullptr;   ///< the glow disc under it
    float phase = 0;
};
