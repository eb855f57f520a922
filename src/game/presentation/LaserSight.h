#pragma once
// The weapon's laser: a thin beam from the muzzle end to the first surface along the
// operator's aim, and a camera-facing dot where it lands. The spawner puts one on the
// operator's weapon in the equipped laser's colour; the lobby's display uses a short fading
// one. The beam is traced after all per-frame updates, so it follows this frame's aim.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>

#include "engine/scene/Component.h"

class LineRenderer;
class Material;
class MeshRenderer;
class Node;
class PlayerController;
struct GameAssets;

class LaserSight final : public Component {
public:
    static constexpr float Range = 26;   ///< m

    LaserSight();
    ~LaserSight() override;   ///< the material copies go with it
    void LateUpdate() override;

    /// The beam (`fxLaser`, 0.009 → 0.007 m wide) and its dot (`quadMesh` with `fxLaserDot`).
    void Init(const GameAssets* assets);
    /// The beam takes `c`; the dot takes `c` moved 8 % towards white. Private material copies
    /// are made on the first call, so the shared ones never change.
    void SetColor(glm::vec4 c);
    /// A beam that fades along its length (the lobby's display).
    void FadeOut();
    /// The mission's laser: on the operator's weapon (without one, on the operator at weapon
    /// height) at (0.03, 0.03, 0.36), in the equipped laser item's colour.
    static LaserSight* Attach(PlayerController& op, const GameAssets* assets);

    float range = Range;   ///< m, the beam's reach
    LineRenderer* line = nullptr;
    Node* dot = nullptr;
    glm::vec3 end{0};   ///< where the beam ended this frame
    bool hit = false;   ///< it struck something this frame

private:
    MeshRenderer* dotRenderer = nullptr;
    std::unique_ptr<Material> lineMat, dotMat;
};
