#pragma once
// What the operator can see. Every frame it computes the operator's visibility polygon in the
// plan and publishes it to the world shaders; its sight queries (LineOfSight, ClearSight,
// CanSee) serve the hostiles, room clearing, explosions and sound occlusion.
//
// The sight queries run on the occluder segments gathered after every frame's updates: the
// house's static walls and every door's current leaf (before the first gathering, the static
// walls only). The drawn view fan and its textures join with the renderer.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "engine/scene/Component.h"

class MapRuntime;
class Shader;

class VisionSystem final : public Component {
public:
    int LateExecutionOrder() const override { return 200; }
    void LateUpdate() override;   ///< gathers the occluders

    void Init(MapRuntime* map, Shader* fan, Shader* blend);
    /// The operator's eye and aim; an aim too short to have a direction keeps the last one.
    void SetView(glm::vec3 eye, glm::vec3 aim);
    /// The plan segment a–b crosses none of the current occluders. Smoke does not count.
    bool LineOfSight(glm::vec2 a, glm::vec2 b) const;
    /// LineOfSight, and no smoke in between.
    bool ClearSight(glm::vec2 a, glm::vec2 b) const;
    /// The operator sees the point: within 24 m, inside the 52° cone unless nearer than
    /// `nearReach` or `ignoreCone`, and in clear sight.
    bool CanSee(glm::vec3 world, bool ignoreCone, float nearReach) const;
    /// Touching end points count as crossing; parallel segments never cross.
    static bool SegmentsCross(glm::vec2 p, glm::vec2 q, glm::vec2 a, glm::vec2 b);

    glm::vec2 Eye{0};
    glm::vec2 AimDir{0, 1};
    float RevealAll = 0;   ///< 1 shows the whole house regardless of sight

private:
    MapRuntime* map = nullptr;
    std::vector<glm::vec4> segments;   ///< (a.x, a.z, b.x, b.z); the static walls first
    size_t staticCount = 0;
};
