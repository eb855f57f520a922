#pragma once
// An axis-aligned box: centre and half extents.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <limits>

struct Bounds {
    glm::vec3 center{0};
    glm::vec3 extents{0};   ///< half the size along each axis

    static Bounds FromMinMax(glm::vec3 lo, glm::vec3 hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
    glm::vec3 Min() const { return center - extents; }
    glm::vec3 Max() const { return center + extents; }
    glm::vec3 Size() const { return extents * 2.0f; }
    bool Contains(glm::vec3 p, float eps = 1e-5f) const {
        glm::vec3 d = glm::abs(p - center) - extents;
        return d.x <= eps && d.y <= eps && d.z <= eps;
    }
    /// The box around this one after `m` (all eight corners transformed).
    Bounds Transformed(const glm::mat4& m) const {
        glm::vec3 c = glm::vec3(m * glm::vec4(center, 1));
        glm::vec3 e{0};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) e[i] += std::abs(m[j][i]) * extents[j];
        return {c, e};
    }
};
