/*
 * Builds a strip with two vertices per point, so neighbouring segments share an edge and bends
 * stay joined. Collect first measures the length up to each point, then uses that share of the
 * total for width, colour and uv alike. Point() gives world positions to both the bounds and the
 * strip, so the mesh is drawn with an identity matrix.
 */
#include "engine/render/LineRenderer.h"

#include <glm/geometric.hpp>

#include "engine/render/Mesh.h"

LineRenderer::LineRenderer() : mesh_(std::make_unique<Mesh>("Line")) {
    mesh_->MarkDynamic();
    castShadows = false;
    receiveShadows = false;
}

LineRenderer::~LineRenderer() = default;

void LineRenderer::SetPosition(int index, glm::vec3 p) {
    if (index < 0) return;
    // New slots are filled with p: setting index 4 of a two-point list makes points 2, 3 and 4
    // equal.
    if (static_cast<size_t>(index) >= positions.size()) positions.resize(static_cast<size_t>(index) + 1, p);
    positions[static_cast<size_t>(index)] = p;
}

glm::vec3 LineRenderer::Point(size_t i) const {
    return useWorldSpace ? positions[i] : GetNode().TransformPoint(positions[i]);
}

Bounds LineRenderer::WorldBounds() const {
    if (positions.empty()) return {GetNode().Position(), glm::vec3(0)};
    glm::vec3 lo = Point(0), hi = lo;
    for (size_t i = 1; i < positions.size(); ++i) {
        lo = glm::min(lo, Point(i));
        hi = glm::max(hi, Point(i));
    }
    float w = std::max(startWidth, endWidth) * 0.5f;
    return Bounds::FromMinMax(lo - glm::vec3(w), hi + glm::vec3(w));
}

void LineRenderer::Collect(const ViewInfo& view, std::vector<DrawItem>& out) {
    size_t n = positions.size();
    if (n < 2 || view.shadowPass) return;
    verts_.resize(n * 2);
    colours_.resize(n * 2);
    uvs_.resize(n * 2);
    tris_.clear();
    float total = 0;
    std::vector<float>& along = along_;
    along.assign(n, 0);
    // Points at x = 0, 1 and 4 store 0, 1 and 4, so the middle one gets u = 0.25 below.
    for (size_t i = 1; i < n; ++i) along[i] = total += glm::length(Point(i) - Point(i - 1));
    for (size_t i = 0; i < n; ++i) {
        glm::vec3 p = Point(i);
        // Runs from the previous point to the next, so a corner's side lies between those of its
        // two segments; an end point uses its one segment.
        glm::vec3 t = Point(std::min(i + 1, n - 1)) - Point(i > 0 ? i - 1 : 0);
        glm::vec3 toView = view.orthographic ? -view.forward : view.position - p;
        glm::vec3 side = glm::cross(t, toView);
        float len = glm::length(side);
        side = len > 1e-9f ? side / len : view.up;
        // When all points coincide there is no length to divide by, so u follows the index; n is
        // at least 2 here.
        float u = total > 0 ? along[i] / total : static_cast<float>(i) / static_cast<float>(n - 1);
        float w = (startWidth + (endWidth - startWidth) * u) * 0.5f;
        verts_[2 * i] = p - side * w;
        verts_[2 * i + 1] = p + side * w;
        Color32 c = Color32::From(colorGradient.Evaluate(u));
        colours_[2 * i] = colours_[2 * i + 1] = c;
        uvs_[2 * i] = {u, 0};
        uvs_[2 * i + 1] = {u, 1};
        if (i + 1 < n) {
            auto k = static_cast<uint32_t>(2 * i);
            tris_.insert(tris_.end(), {k, k + 1, k + 3, k, k + 3, k + 2});
        }
    }
    mesh_->SetVertices(verts_);
    mesh_->SetColors(colours_);
    mesh_->SetUvs(0, uvs_);
    mesh_->SetTriangles(std::span<const uint32_t>(tris_));
    mesh_->RecalculateBounds();
    CollectMesh(mesh_.get(), glm::mat4(1), view, out);
}
