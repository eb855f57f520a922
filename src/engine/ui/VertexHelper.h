#pragma once
// The vertex list a graphic fills for itself, in its own local units (pivot at the origin).
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <vector>

struct UiMeshVertex {
    glm::vec2 position;   ///< local units
    glm::vec4 color{1};   ///< multiplied by the graphic's colour
    glm::vec2 uv{0};      ///< 0..1 of the graphic's texture
};

class VertexHelper {
public:
    void Clear() { vertices.clear(), indices.clear(); }
    uint32_t CurrentVertCount() const { return static_cast<uint32_t>(vertices.size()); }
    void AddVert(glm::vec2 position, glm::vec4 color = glm::vec4(1), glm::vec2 uv = {0, 0}) {
        vertices.push_back({position, color, uv});
    }
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), {a, b, c}); }
    /// Four corners counter-clockwise as two triangles (0, 1, 2) and (0, 2, 3).
    void AddQuad(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d, glm::vec4 color = glm::vec4(1));
    /// An axis-aligned rectangle with its uv rectangle.
    void AddRect(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color = glm::vec4(1));

    std::vector<UiMeshVertex> vertices;
    std::vector<uint32_t> indices;
};
