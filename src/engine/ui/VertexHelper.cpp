/*
 * Appends quads and rectangles as four vertices and two triangles that share the diagonal from the
 * first corner to the third.
 */
#include "engine/ui/VertexHelper.h"

void VertexHelper::AddQuad(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d, glm::vec4 color) {
    uint32_t base = CurrentVertCount();
    AddVert(a, color), AddVert(b, color), AddVert(c, color), AddVert(d, color);
    AddTriangle(base, base + 1, base + 2);
    AddTriangle(base, base + 2, base + 3);
}

void VertexHelper::AddRect(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color) {
    // Taken before the vertices are added: with 4 already present, the triangles become 4, 5, 6
    // and 4, 6, 7.
    uint32_t base = CurrentVertCount();
    AddVert(min, color, uvMin);
    AddVert({max.x, min.y}, color, {uvMax.x, uvMin.y});
    AddVert(max, color, uvMax);
    AddVert({min.x, max.y}, color, {uvMin.x, uvMax.y});
    AddTriangle(base, base + 1, base + 2);
    AddTriangle(base, base + 2, base + 3);
}
