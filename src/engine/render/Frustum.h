#pragma once
// The six planes of a view volume, from a GL clip matrix (x, y, z in −w..w), for culling.
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Bounds.h"

struct Frustum {
    glm::vec4 planes[6]{};   ///< inward normals: dot(plane.xyz, p) + plane.w ≥ 0 inside

    static Frustum FromMatrix(const glm::mat4& viewProj) {
        Frustum f;
        glm::mat4 t = glm::transpose(viewProj);   // rows of the clip matrix
        f.planes[0] = t[3] + t[0];
        f.planes[1] = t[3] - t[0];
        f.planes[2] = t[3] + t[1];
        f.planes[3] = t[3] - t[1];
        f.planes[4] = t[3] + t[2];
        f.planes[5] = t[3] - t[2];
        for (auto& p : f.planes) {
            float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
            if (len > 0) p /= len;
        }
        return f;
    }
    bool Intersects(const Bounds& b) const {
        for (auto& p : planes) {
            float r = b.extents.x * std::abs(p.x) + b.extents.y * std::abs(p.y) + b.extents.z * std::abs(p.z);
            if (p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w < -r) return false;
        }
        return true;
    }
    bool Intersects(glm::vec3 center, float radius) const {
        for (auto& p : planes)
            if (p.x * center.x + p.y * center.y + p.z * center.z + p.w < -radius) return false;
        return true;
    }
};
