/*
 * Poses a mesh on the CPU and offers the result for drawing. Prepare decides whether this frame
 * needs a pose and calls Skin, which blends the bones' world matrices per vertex and writes
 * world-space streams into a private mesh. Collect then submits that mesh with an identity matrix.
 * WorldBounds works from the source mesh or the given box and not from the posed copy, so it needs
 * no earlier Skin.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"

SkinnedMeshRenderer::SkinnedMeshRenderer() = default;
SkinnedMeshRenderer::~SkinnedMeshRenderer() = default;

Bounds SkinnedMeshRenderer::WorldBounds() const {
    Node* root = rootBone.Get();
    const glm::mat4& m = root ? root->LocalToWorld() : GetNode().LocalToWorld();
    // A given box is taken as it stands, without the growth applied to the mesh's own bounds
    // below.
    if (localBounds) return localBounds->Transformed(m);
    if (!sharedMesh) return {GetNode().Position(), glm::vec3(0)};
    Bounds b = sharedMesh->GetBounds();
    if (root) {
        // The mesh's bounds are in the renderer's space; put them around the root bone.
        b = b.Transformed(GetNode().LocalToWorld());
        // Bones can carry vertices outside the box of the unposed mesh, hence the margin. It is
        // added after the transform here, so the 0.25 is in world units: a half size of 1 becomes
        // 1 * 1.5 + 0.25 = 1.75.
        b.extents = b.extents * 1.5f + glm::vec3(0.25f);
        return b;
    }
    b.extents = b.extents * 1.5f + glm::vec3(0.25f);
    return b.Transformed(m);
}

void SkinnedMeshRenderer::Prepare(float, bool visible) {
    if (visible || updateWhenOffscreen) Skin();
}

void SkinnedMeshRenderer::Skin() {
    if (!sharedMesh || sharedMesh->VertexCount() == 0) return;
    if (!skinned_) {
        skinned_ = std::make_unique<Mesh>(sharedMesh->name + " (Skinned)");
        skinned_->MarkDynamic();
    }
    // Streams that do not move are copied when the source changes.
    if (copiedFrom_ != sharedMesh || copiedVersion_ != sharedMesh->Version()) {
        // The clone replaces the whole private mesh, so a pointer obtained earlier from
        // SkinnedMesh() is no longer valid after a change of source or of its version.
        auto copy = sharedMesh->Clone(skinned_->name);
        copy->MarkDynamic();
        skinned_ = std::move(copy);
        copiedFrom_ = sharedMesh;
        copiedVersion_ = sharedMesh->Version();
        warned_ = false;
    }
    const auto& bind = sharedMesh->BindPoses();
    const glm::mat4& own = GetNode().LocalToWorld();
    palette_.resize(bind.size());
    for (size_t i = 0; i < bind.size(); ++i) {
        Node* bone = i < bones.size() ? bones[i].Get() : nullptr;
        // The bind pose takes a vertex from mesh space into the bone's space, and the bone's
        // matrix takes it on to the world. A bone that is unset, gone or past the end of the list
        // falls back to the renderer's own matrix, without a bind pose.
        palette_[i] = bone ? bone->LocalToWorld() * bind[i] : own;
    }
    const auto& pos = sharedMesh->Vertices();
    const auto& nor = sharedMesh->Normals();
    const auto& tan = sharedMesh->Tangents();
    const auto& weights = sharedMesh->BoneWeights();
    size_t n = pos.size();
    bool weighted = weights.size() == n && !palette_.empty();
    bool hasNormals = nor.size() == n, hasTangents = tan.size() == n;
    positions_.resize(n);
    if (hasNormals) normals_.resize(n);
    if (hasTangents) tangents_.resize(n);
    bool outOfRange = false;
    for (size_t v = 0; v < n; ++v) {
        glm::mat4 m(0);
        float total = 0;
        if (weighted) {
            const BoneWeight& w = weights[v];
            for (int k = 0; k < 4; ++k) {
                if (w.weight[k] <= 0) continue;
                // A skipped weight is also left out of the total, so the remaining ones are scaled
                // up to fill its share.
                if (w.bone[k] < 0 || static_cast<size_t>(w.bone[k]) >= palette_.size()) {
                    outOfRange = true;
                    continue;
                }
                m += palette_[static_cast<size_t>(w.bone[k])] * w.weight[k];
                total += w.weight[k];
            }
        }
        if (total <= 0) {
            m = own;
        } else if (std::abs(total - 1) > 1e-4f) {
            // Brings the blend back to a full weight: 0.5 and 0.3 sum to 0.8, so the matrix is
            // multiplied by 1.25. Without this the vertex would be pulled towards the world
            // origin.
            m *= 1.0f / total;
        }
        positions_[v] = glm::vec3(m * glm::vec4(pos[v], 1));
        glm::mat3 r(m);
        if (hasNormals) {
            glm::vec3 nn = r * nor[v];
            float len = glm::length(nn);
            normals_[v] = len > 1e-12f ? nn / len : nn;
        }
        if (hasTangents) {
            glm::vec3 t = r * glm::vec3(tan[v]);
            float len = glm::length(t);
            // The w component is not a direction and passes through unchanged. The length test
            // avoids dividing by zero when a matrix collapses the vector.
            tangents_[v] = glm::vec4(len > 1e-12f ? t / len : t, tan[v].w);
        }
    }
    if (outOfRange && !warned_) {
        QB_WARN("Render", "skinned mesh \"{}\": a weight names a bone past its {} bind poses; ignored", sharedMesh->name,
                palette_.size());
        warned_ = true;
    }
    skinned_->SetVertices(positions_);
    if (hasNormals) skinned_->SetNormals(normals_);
    if (hasTangents) skinned_->SetTangents(tangents_);
    skinned_->RecalculateBounds();
    ++skinCount_;
}

void SkinnedMeshRenderer::Collect(const ViewInfo& view, std::vector<DrawItem>& out) {
    // Nothing is submitted until Skin has run once; after that the last pose remains available
    // even when Prepare skips a frame.
    if (!skinned_) return;
    CollectMesh(skinned_.get(), glm::mat4(1), view, out);
}
