/*
 * Puts a renderer in the registry while it is enabled, and turns its mesh into draw items for one
 * view. MeshRenderer::Collect passes its node's matrix to CollectMesh, which appends to the
 * caller's list and neither sorts nor culls.
 */
#include "engine/render/Renderer.h"

#include <glm/geometric.hpp>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Registry.h"

Renderer::~Renderer() { Registry<Renderer>::Remove(this, registryIndex_); }
void Renderer::OnEnable() { Registry<Renderer>::Add(this, registryIndex_); }
void Renderer::OnDisable() { Registry<Renderer>::Remove(this, registryIndex_); }

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block) {
    // A block set aside by ClearPropertyBlock is taken back before a new one is allocated.
    if (!block_) block_ = spare_ ? std::move(spare_) : std::make_unique<MaterialPropertyBlock>();
    block_->CopyFrom(block);
}

void Renderer::GetPropertyBlock(MaterialPropertyBlock& out) const {
    if (block_)
        out.CopyFrom(*block_);
    else
        out.Clear();
}

void Renderer::CollectMesh(const Mesh* m, const glm::mat4& model, const ViewInfo& view,
                           std::vector<DrawItem>& out) const {
    // Past this check materials is not empty, so size() - 1 below cannot wrap around.
    if (!m || materials.empty()) return;
    int subs = m->SubMeshCount();
    glm::vec3 centre = glm::vec3(model * glm::vec4(m->GetBounds().center, 1));
    // An orthographic view measures depth along its forward axis, a perspective one the straight
    // distance to the bounds' centre.
    float distance =
        view.orthographic ? glm::dot(centre - view.position, view.forward) : glm::length(centre - view.position);
    for (int i = 0; i < subs; ++i) {
        Material* mat = materials[std::min(static_cast<size_t>(i), materials.size() - 1)];
        if (!mat) continue;
        DrawItem item;
        item.call.mesh = m;
        item.call.submesh = i;
        item.call.material = mat;
        // Borrowed pointer, null without a block: the item must be used before this renderer goes
        // away.
        item.call.block = block_.get();
        item.call.model = model;
        item.call.receiveShadows = receiveShadows;
        item.queue = mat->RenderQueue();
        item.distance = distance;
        item.sortingOrder = sortingOrder;
        out.push_back(item);
    }
}

Bounds MeshRenderer::WorldBounds() const {
    if (!mesh) return {GetNode().Position(), glm::vec3(0)};
    return mesh->GetBounds().Transformed(GetNode().LocalToWorld());
}

void MeshRenderer::Collect(const ViewInfo& view, std::vector<DrawItem>& out) {
    CollectMesh(mesh, GetNode().LocalToWorld(), view, out);
}
