#pragma once
// Many separate straight lines in one draw: each segment is a strip that faces the view, with
// its own width and colour. For overlays (debug views) where one LineRenderer per segment
// would cost a draw call each. Lines are in world space; fill the list, and it is drawn as
// it stands in every later frame until changed.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <vector>

#include "engine/render/Color.h"
#include "engine/render/Renderer.h"

class LineBatch final : public Renderer {
public:
    struct Segment {
        glm::vec3 a{0}, b{0};
        glm::vec4 color{1};
        float width = 0.05f;   ///< m
    };

    LineBatch();
    ~LineBatch() override;

    void Clear() { segments_.clear(); }
    void Add(glm::vec3 a, glm::vec3 b, glm::vec4 color, float width) { segments_.push_back({a, b, color, width}); }
    const std::vector<Segment>& Segments() const { return segments_; }

    Bounds WorldBounds() const override;
    void Collect(const ViewInfo& view, std::vector<DrawItem>& out) override;
    const Mesh* BatchMesh() const { return mesh_.get(); }   ///< as last built (tests)

private:
    std::vector<Segment> segments_;
    std::unique_ptr<Mesh> mesh_;
    std::vector<glm::vec3> verts_;
    std::vector<Color32> colours_;
    std::vector<glm::vec2> uvs_;
    std::vector<uint32_t> tris_;
};
