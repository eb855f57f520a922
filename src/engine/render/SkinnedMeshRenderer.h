#pragma once
// A mesh deformed by bones: each vertex follows up to four bone nodes by its weights, through
// the mesh's bind poses. The pose is computed on the CPU into a private copy once per frame
// before drawing — only while some camera sees it, unless `updateWhenOffscreen`. Vertices
// without weights (or a mesh without bind poses) follow the renderer's node.
#include <memory>
#include <optional>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/Weak.h"

class SkinnedMeshRenderer final : public Renderer {
public:
    SkinnedMeshRenderer();
    ~SkinnedMeshRenderer() override;

    const Mesh* sharedMesh = nullptr;   ///< not owned; a recoloured copy may replace it
    std::vector<Weak<Node>> bones;      ///< by bone index of the weights
    Weak<Node> rootBone;                ///< culling follows it (the renderer's node when unset)
    bool updateWhenOffscreen = false;
    /// Culling box around the root bone; unset: the mesh's bounds, grown by half plus 0.25 m.
    std::optional<Bounds> localBounds;

    /// Poses the copy now from the bones' current world transforms.
    void Skin();
    /// The posed copy, in world space (null before the first Skin).
    const Mesh* SkinnedMesh() const { return skinned_.get(); }
    int SkinCount() const { return skinCount_; }   ///< times posed so far

    Bounds WorldBounds() const override;
    void Prepare(float dt, bool visible) override;
    void Collect(const ViewInfo& view, std::vector<DrawItem>& out) override;

private:
    std::unique_ptr<Mesh> skinned_;
    const Mesh* copiedFrom_ = nullptr;
    uint64_t copiedVersion_ = 0;
    std::vector<glm::mat4> palette_;
    std::vector<glm::vec3> positions_, normals_;
    std::vector<glm::vec4> tangents_;
    int skinCount_ = 0;
    bool warned_ = false;
};
