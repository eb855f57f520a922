#pragma once
// A strip through points that faces each view, with widths from start to end and a colour
// gradient along its length (vertex colours, times the material's).
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <span>
#include <vector>

#include "engine/render/Gradient.h"
#include "engine/render/Renderer.h"

class LineRenderer final : public Renderer {
public:
    LineRenderer();
    ~LineRenderer() override;

    std::vector<glm::vec3> positions;   ///< world space, or the node's when not `useWorldSpace`
    bool useWorldSpace = true;
    float startWidth = 0.1f, endWidth = 0.1f;   ///< m
    Gradient colorGradient;

    void SetPosition(int index, glm::vec3 p);   ///< grows the list when needed
    void SetPositions(std::span<const glm::vec3> points) { positions.assign(points.begin(), points.end()); }
    void SetColors(glm::vec4 start, glm::vec4 end) { colorGradient = Gradient::Between(start, end); }

    Bounds WorldBounds() const override;
    void Collect(const ViewInfo& view, std::vector<DrawItem>& out) override;
    /// The strip as last built (for tests).
    const Mesh* StripMesh() const { return mesh_.get(); }

private:
    glm::vec3 Point(size_t i) const;
    std::unique_ptr<Mesh> mesh_;
    std::vector<glm::vec3> verts_;
    std::vector<Color32> colours_;
    std::vector<glm::vec2> uvs_;
    std::vector<uint32_t> tris_;
    std::vector<float> along_;
};
