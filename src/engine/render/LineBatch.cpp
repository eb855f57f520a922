/*
 * Turns the segment list into one mesh of separate quads, rebuilt whenever Collect runs for a view
 * that is not a shadow pass, since the quads must face that view. The scratch arrays are members,
 * so their storage is reused between builds. Points are already in world space, hence the identity
 * matrix.
 */
#include "engine/render/LineBatch.h"

#include <glm/geometric.hpp>

#include "engine/render/Mesh.h"

LineBatch::LineBatch() : mesh_(std::make_unique<Mesh>("LineBatch")) {
    mesh_->MarkDynamic();
    castShadows = false;
    receiveShadows = false;
}

LineBatch::~LineBatch() = default;

Bounds LineBatch::WorldBounds() const {
    if (segments_.empty()) return {GetNode().Position(), glm::vec3(0)};
    glm::vec3 lo = segments_[0].a, hi = lo;
    float w = 0;
    for (const auto& s : segments_) {
        lo = glm::min(lo, glm::min(s.a, s.b));
        hi = glm::max(hi, glm::max(s.a, s.b));
        w = std::max(w, s.width);
    }
    // Padded by the widest line's full width, though a quad reaches only half of it to each side.
    return Bounds::FromMinMax(lo - glm::vec3(w), hi + glm::vec3(w));
}

void LineBatch::Collect(const ViewInfo& view, std::vector<DrawItem>& out) {
    if (segments_.empty() || view.shadowPass) return;
    size_t n = segments_.size();
    verts_.resize(n * 4);
    colours_.resize(n * 4);
    uvs_.resize(n * 4);
    tris_.resize(n * 6);
    for (size_t i = 0; i < n; ++i) {
        const Segment& s = segments_[i];
        glm::vec3 mid = (s.a + s.b) * 0.5f;
        glm::vec3 toView = view.orthographic ? -view.forward : view.position - mid;
        glm::vec3 side = glm::cross(s.b - s.a, toView);
        float len = glm::length(side);
        // A segment of zero length or pointing straight at the eye has no usable cross product;
        // the view's up avoids dividing by zero.
        side = (len > 1e-9f ? side / len : view.up) * (s.width * 0.5f);
        size_t v = i * 4;
        verts_[v] = s.a - side;
        verts_[v + 1] = s.a + side;
        verts_[v + 2] = s.b - side;
        verts_[v + 3] = s.b + side;
        Color32 c = Color32::From(s.color);
        for (size_t k = 0; k < 4; ++k) colours_[v + k] = c;
        uvs_[v] = {0, 0};
        uvs_[v + 1] = {0, 1};
        uvs_[v + 2] = {1, 0};
        uvs_[v + 3] = {1, 1};
        auto k = static_cast<uint32_t>(v);
        uint32_t* t = &tris_[i * 6];
        // Segment 1 starts at vertex 4 and gives triangles 4, 5, 7 and 4, 7, 6.
        t[0] = k, t[1] = k + 1, t[2] = k + 3, t[3] = k, t[4] = k + 3, t[5] = k + 2;
    }
    // Vertices go first because SetTriangles rejects indices past them.
    mesh_->SetVertices(verts_);
    mesh_->SetColors(colours_);
    mesh_->SetUvs(0, uvs_);
    mesh_->SetTriangles(std::span<const uint32_t>(tris_));
    mesh_->RecalculateBounds();
    CollectMesh(mesh_.get(), glm::mat4(1), view, out);
}
