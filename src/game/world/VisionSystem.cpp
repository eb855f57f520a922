#include "game/world/VisionSystem.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "game/world/DoorController.h"
#include "game/world/MapRuntime.h"

namespace {
float Cross(glm::vec2 v, glm::vec2 w) { return v.x * w.y - v.y * w.x; }
}   // namespace

void VisionSystem::Init(MapRuntime* m, Shader* /*fan*/, Shader* /*blend*/) {
    map = m;
    segments.clear();
    if (map) {
        segments.reserve(map->visionSegments.size() + map->doors.size());
        segments.assign(map->visionSegments.begin(), map->visionSegments.end());
    }
    staticCount = segments.size();
}

void VisionSystem::LateUpdate() {
    if (!map) return;
    segments.resize(staticCount);
    for (DoorController* door : map->doors)
        if (door) segments.push_back(door->Segment());
}

void VisionSystem::SetView(glm::vec3 eye, glm::vec3 aim) {
    Eye = {eye.x, eye.z};
    if (aim.x * aim.x + aim.z * aim.z > 1e-4f) AimDir = glm::normalize(glm::vec2(aim.x, aim.z));
}

bool VisionSystem::SegmentsCross(glm::vec2 p, glm::vec2 q, glm::vec2 a, glm::vec2 b) {
    glm::vec2 r = q - p, s = b - a;
    float den = Cross(r, s);
    if (std::fabs(den) < 1e-7f) return false;
    float t = Cross(a - p, s) / den;
    float u = Cross(a - p, r) / den;
    return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

bool VisionSystem::LineOfSight(glm::vec2 a, glm::vec2 b) const {
    for (const auto& s : segments)
        if (SegmentsCross(a, b, {s.x, s.y}, {s.z, s.w})) return false;
    return true;
}

bool VisionSystem::ClearSight(glm::vec2 a, glm::vec2 b) const { return LineOfSight(a, b); }

bool VisionSystem::CanSee(glm::vec3 world, bool ignoreCone, float nearReach) const {
    glm::vec2 p{world.x, world.z};
    glm::vec2 to = p - Eye;
    float d = glm::length(to);
    if (d > 24) return false;
    if (d > nearReach && !ignoreCone && d > 0) {
        float c = glm::dot(to / d, AimDir);
        if (std::acos(std::clamp(c, -1.0f, 1.0f)) > glm::radians(52.0f)) return false;
    }
    return ClearSight(Eye, p);
}
