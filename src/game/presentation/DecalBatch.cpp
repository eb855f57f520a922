/*
 * Holds a fixed number of decal quads in one dynamic mesh, so they share one renderer and
 * material. The constructor allocates each quad and its indices up front; Add picks a random turn
 * and passes on to AddTurned, which fills the next slot of a ring and uploads the arrays. Once the
 * ring is full, each new decal replaces the oldest.
 */
#include "game/presentation/DecalBatch.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Random.h"
#include "engine/render/Mesh.h"
#include "engine/render/PropertySheet.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"

DecalBatch::DecalBatch(Scene& scene, Node* parent, const std::string& name, Material* material, int cap, int cells,
                       glm::vec4 tint)
    : capacity(std::max(cap, 1)), atlas(std::max(cells, 1)) {
    auto n = static_cast<size_t>(capacity) * 4;
    // Unused quads have all four corners at one point, so they cover no pixels.
    verts.assign(n, glm::vec3(0));
    uvs.assign(n, glm::vec2(0));
    cut.assign(n, glm::vec2(0));
    cols.assign(n, Color32(255, 255, 255, 0));
    std::vector<uint32_t> tris;
    tris.reserve(static_cast<size_t>(capacity) * 6);
    for (uint32_t k = 0; k < static_cast<uint32_t>(capacity); ++k) {
        uint32_t b = 4 * k;
        // Quad k owns vertices 4k to 4k + 3, so quad 1 uses 4 to 7. These indices never change,
        // which is why Upload leaves them out.
        tris.insert(tris.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    mesh = std::make_unique<Mesh>(name);
    mesh->MarkDynamic();
    mesh->SetVertices(verts);
    norms.assign(n, glm::vec3(0, 1, 0));
    mesh->SetNormals(norms);
    mesh->SetUvs(0, uvs);
    mesh->SetUvs(3, cut);
    mesh->SetColors(cols);
    mesh->SetTriangles(tris);
    mesh->SetBounds({glm::vec3(0), glm::vec3(200)});   // never culled
    node = scene.CreateNode(name, parent);
    renderer = node->AddComponent<MeshRenderer>();
    renderer->mesh = mesh.get();
    renderer->SetMaterial(material);
    renderer->castShadows = false;
    renderer->receiveShadows = false;
    // A tint with zero alpha means the material keeps its own colour.
    if (tint.a > 0) {
        MaterialPropertyBlock block;
        block.SetColor("_BaseColor", tint);
        renderer->SetPropertyBlock(block);
    }
}

DecalBatch::~DecalBatch() = default;

int DecalBatch::Add(glm::vec3 p, glm::vec3 n, float size, int cell, int cutId) {
    return AddTurned(p, n, size, cell, cutId, Rng::Shared().Range(0.0f, 6.2831853f));
}

int DecalBatch::AddTurned(glm::vec3 p, glm::vec3 n, float size, int cell, int cutId, float turn) {
    int i = next;
    // With capacity 3 the slots run 0, 1, 2, 0, so a returned index names its decal only until the
    // ring comes round.
    next = (next + 1) % capacity;
    count = std::min(count + 1, capacity);
    float nl = glm::length(n);
    n = nl > 1e-6f ? n / nl : glm::vec3(0, 1, 0);
    // The helper axis must not be parallel to n, or the cross product would vanish; near-vertical
    // normals therefore take x instead of y.
    glm::vec3 r = std::fabs(n.y) > 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    glm::vec3 a = glm::cross(n, r);
    float al = glm::length(a);
    a = al > 1e-6f ? a / al : glm::vec3(0);
    glm::vec3 b = glm::cross(n, a);
    glm::quat q = glm::angleAxis(turn, n);
    a = q * a;
    b = q * b;
    // A lift of 0.006 along the normal keeps the quad from flickering against its surface.
    glm::vec3 c = p + n * 0.006f;
    float h = size * 0.5f;
    auto k = static_cast<size_t>(i) * 4;
    verts[k + 0] = c - h * a - h * b;
    verts[k + 1] = c - h * a + h * b;
    verts[k + 2] = c + h * a + h * b;
    verts[k + 3] = c + h * a - h * b;
    int cells = atlas * atlas;
    // Wraps any cell into range, negatives too: in a 4 × 4 atlas, -1 becomes 15 and 17 becomes 1.
    cell = ((cell % cells) + cells) % cells;
    int column = cell % atlas, row = cell / atlas;
    float e = 1.0f / static_cast<float>(atlas);
    // Cells count from the top left while v grows upwards: cell 5 of a 4 × 4 atlas has left 0.25
    // and bottom 0.5.
    float left = e * static_cast<float>(column), bottom = e * static_cast<float>(atlas - row - 1);
    uvs[k + 0] = {left, bottom};
    uvs[k + 1] = {left, bottom + e};
    uvs[k + 2] = {left + e, bottom + e};
    uvs[k + 3] = {left + e, bottom};
    // The four corners share one pair, so interpolation leaves it constant across the quad.
    glm::vec2 cutPair{static_cast<float>(cutId), std::max(0.0f, p.y - h)};
    for (size_t j = 0; j < 4; ++j) {
        cols[k + j] = Color32(255, 255, 255, 255);
        norms[k + j] = n;
        cut[k + j] = cutPair;
    }
    Upload();
    return i;
}

void DecalBatch::Upload() {
    mesh->SetVertices(verts);
    mesh->SetNormals(norms);
    mesh->SetUvs(0, uvs);
    mesh->SetUvs(3, cut);
    mesh->SetColors(cols);
    mesh->SetBounds({glm::vec3(0), glm::vec3(200)});
}
