#pragma once
// What every drawn component shares: materials (one per submesh, shared and not owned),
// shadow flags, an optional per-object property block, and how it hands its draws to the
// render system.
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "engine/render/Bounds.h"
#include "engine/render/PropertySheet.h"
#include "engine/render/RenderDevice.h"
#include "engine/scene/Component.h"

class Material;
class Mesh;

/// Where a view looks from: a camera, or a light drawing its shadow map.
struct ViewInfo {
    glm::vec3 position{0};
    glm::vec3 forward{0, 0, 1}, right{1, 0, 0}, up{0, 1, 0};
    bool orthographic = false;
    bool shadowPass = false;
};

/// One draw as queued by a renderer, before sorting.
struct DrawItem {
    DrawCall call;
    int queue = 2000;
    float distance = 0;   ///< from the view, for sorting transparent draws
    int sortingOrder = 0;
};

class Renderer : public Component {
public:
    ~Renderer() override;
    void OnEnable() override;
    void OnDisable() override;

    std::vector<Material*> materials;   ///< by submesh; the last one serves any further submeshes
    Material* GetMaterial() const { return materials.empty() ? nullptr : materials[0]; }
    void SetMaterial(Material* m) { materials.assign(1, m); }

    bool castShadows = true;
    bool receiveShadows = true;
    int sortingOrder = 0;   ///< among transparent draws at the same distance, lower first

    /// Per-object values over the material's; a copy is kept.
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    /// The block is kept aside for the next SetPropertyBlock: a flash that comes and goes
    /// allocates nothing once it has run.
    void ClearPropertyBlock() {
        if (block_) spare_ = std::move(block_);
    }
    bool HasPropertyBlock() const { return block_ != nullptr; }
    /// The current block (empty when none).
    void GetPropertyBlock(MaterialPropertyBlock& out) const;

    /// World bounds for culling.
    virtual Bounds WorldBounds() const = 0;
    /// Called once per frame before any view draws, with the frame's game time step. `visible`:
    /// some camera sees the bounds.
    virtual void Prepare(float /*dt*/, bool /*visible*/) {}
    /// Queues this frame's draws for one view.
    virtual void Collect(const ViewInfo& view, std::vector<DrawItem>& out) = 0;
    /// Whether any camera saw it in the last frame drawn.
    bool Visible() const { return visible_; }

protected:
    /// One draw per submesh of `mesh` with its material.
    void CollectMesh(const Mesh* mesh, const glm::mat4& model, const ViewInfo& view, std::vector<DrawItem>& out) const;
    const PropertySheet* Block() const { return block_.get(); }

private:
    friend class RenderSystem;
    template <typename T>
    friend class Registry;
    int registryIndex_ = -1;
    bool visible_ = false;
    std::unique_ptr<MaterialPropertyBlock> block_;
    std::unique_ptr<MaterialPropertyBlock> spare_;   ///< the last block cleared, kept for reuse
};

/// Draws a mesh at its node.
class MeshRenderer final : public Renderer {
public:
    const Mesh* mesh = nullptr;
    Bounds WorldBounds() const override;
    void Collect(const ViewInfo& view, std::vector<DrawItem>& out) override;
};
