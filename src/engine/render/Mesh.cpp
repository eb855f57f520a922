/*
 * Holds vertex attributes and index lists per submesh, and derives bounds, normals and tangents
 * from them. The setters replace a whole array and call Touch(). Order matters: positions must be
 * in place before SetTriangles, which checks indices against them, and RecalculateTangents needs
 * normals and the first uv set to match the positions in number.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"

namespace {
// Dynamic meshes are refilled every frame with a varying count: grow the storage by doubling,
// so a steady effect stops allocating once it has seen its largest size.
template <typename T, typename Span>
void Refill(std::vector<T>& into, const Span& from) {
    // From a capacity of 100, 120 items reserve 200, while 300 items reserve exactly 300.
    if (from.size() > into.capacity()) into.reserve(std::max(from.size(), into.capacity() * 2));
    into.assign(from.begin(), from.end());
}
}   // namespace

namespace {
uint64_t NextSerial() {
    static uint64_t serial = 0;
    return ++serial;
}
}   // namespace

Mesh::Mesh(std::string meshName) : name(std::move(meshName)), serial_(NextSerial()) {}

Mesh::~Mesh() { ReleaseGpuHandle(gpu_); }

// The serial and the GPU handle are not copied: the clone gets its own, so two meshes do not
// release the same slot. An empty name stays empty.
std::unique_ptr<Mesh> Mesh::Clone(std::string cloneName) const {
    auto m = std::make_unique<Mesh>(std::move(cloneName));
    m->positions_ = positions_;
    m->normals_ = normals_;
    m->tangents_ = tangents_;
    for (int i = 0; i < UvSets; ++i) m->uvs_[i] = uvs_[i];
    m->colors_ = colors_;
    m->weights_ = weights_;
    m->bindPoses_ = bindPoses_;
    m->submeshes_ = submeshes_;
    m->indexFormat_ = indexFormat_;
    m->bounds_ = bounds_;
    m->dynamic_ = dynamic_;
    return m;
}

// Covers positions, colours, the first uv set and submesh 0; the other arrays grow when they are
// filled.
void Mesh::Reserve(size_t vertices, size_t indices) {
    positions_.reserve(vertices);
    colors_.reserve(vertices);
    uvs_[0].reserve(vertices);
    if (submeshes_.empty()) submeshes_.resize(1);
    submeshes_[0].reserve(indices);
}

void Mesh::SetVertices(std::span<const glm::vec3> v) {
    Refill(positions_, v);
    Touch();
}
void Mesh::SetNormals(std::span<const glm::vec3> n) {
    Refill(normals_, n);
    Touch();
}
void Mesh::SetTangents(std::span<const glm::vec4> t) {
    Refill(tangents_, t);
    Touch();
}
void Mesh::SetUvs(int set, std::span<const glm::vec2> uv) {
    QB_ASSERT(set >= 0 && set < UvSets, "uv set out of range");
    if (set < 0 || set >= UvSets) return;
    Refill(uvs_[set], uv);
    Touch();
}
void Mesh::SetColors(std::span<const Color32> c) {
    Refill(colors_, c);
    Touch();
}
void Mesh::SetBoneWeights(std::span<const BoneWeight> w) {
    Refill(weights_, w);
    Touch();
}
void Mesh::SetBindPoses(std::span<const glm::mat4> m) {
    Refill(bindPoses_, m);
    Touch();
}

const std::vector<glm::vec2>& Mesh::Uvs(int set) const {
    QB_ASSERT(set >= 0 && set < UvSets, "uv set out of range");
    // An out-of-range set falls back to set 0, so the reference returned is valid.
    return uvs_[set >= 0 && set < UvSets ? set : 0];
}

void Mesh::SetSubMeshCount(int count) {
    // Keeps at least one submesh; a smaller count drops the last lists together with their
    // indices.
    submeshes_.resize(static_cast<size_t>(std::max(1, count)));
    Touch();
}

void Mesh::SetTriangles(std::span<const uint32_t> indices, int submesh) {
    QB_ASSERT(submesh >= 0, "negative submesh");
    if (submesh < 0) return;
    // Grows to reach the submesh asked for; those skipped on the way are empty.
    if (submesh >= SubMeshCount()) submeshes_.resize(static_cast<size_t>(submesh) + 1);
    auto& list = submeshes_[static_cast<size_t>(submesh)];
    // Emptied before the checks, so rejected input leaves no old indices behind.
    list.clear();
    Touch();
    if (indices.size() % 3 != 0) {
        QB_WARN("Render", "mesh \"{}\": {} indices is not a whole number of triangles; submesh {} left empty", name,
                indices.size(), submesh);
        return;
    }
    // Compares with the positions present now: with 4 vertices, index 3 passes and index 4 rejects
    // the whole list.
    for (uint32_t i : indices)
        if (i >= positions_.size()) {
            QB_WARN("Render", "mesh \"{}\": index {} past its {} vertices; submesh {} left empty", name, i,
                    positions_.size(), submesh);
            return;
        }
    Refill(list, indices);
}

void Mesh::SetTriangles(std::span<const int32_t> indices, int submesh) {
    std::vector<uint32_t> u(indices.size());
    // A negative index becomes the largest unsigned value, which the other overload then rejects
    // as past the vertices.
    for (size_t i = 0; i < indices.size(); ++i) u[i] = indices[i] < 0 ? UINT32_MAX : static_cast<uint32_t>(indices[i]);
    SetTriangles(std::span<const uint32_t>(u), submesh);
}

const std::vector<uint32_t>& Mesh::Triangles(int submesh) const {
    // Static, so the reference returned for a bad submesh stays valid after the call.
    static const std::vector<uint32_t> none;
    if (submesh < 0 || submesh >= SubMeshCount()) return none;
    return submeshes_[static_cast<size_t>(submesh)];
}

int Mesh::TriangleCount() const {
    size_t n = 0;
    for (auto& s : submeshes_) n += s.size();
    return static_cast<int>(n / 3);
}

void Mesh::SetIndexFormat(IndexFormat f) {
    indexFormat_ = f;
    Touch();
}

void Mesh::RecalculateBounds() {
    if (positions_.empty()) {
        bounds_ = {};
        return;
    }
    glm::vec3 lo = positions_[0], hi = positions_[0];
    for (auto& p : positions_) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    bounds_ = Bounds::FromMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    std::vector<glm::vec3> n(positions_.size(), glm::vec3(0));
    for (auto& list : submeshes_)
        for (size_t t = 0; t + 2 < list.size(); t += 3) {
            uint32_t a = list[t], b = list[t + 1], c = list[t + 2];
            // The cross product's length is twice the triangle's area, so larger triangles weigh
            // more in the sum. Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1), so the winding
            // decides the side.
            glm::vec3 g = glm::cross(positions_[b] - positions_[a], positions_[c] - positions_[a]);
            n[a] += g;
            n[b] += g;
            n[c] += g;
        }
    for (auto& v : n) {
        float len = glm::length(v);
        // A vertex that no triangle uses, or whose faces cancel out, gets a zero normal instead of
        // a division by zero.
        v = len > 1e-12f ? v / len : glm::vec3(0);
    }
    normals_ = std::move(n);
    Touch();
}

void Mesh::RecalculateTangents() {
    size_t count = positions_.size();
    const auto& uv = uvs_[0];
    std::vector<glm::vec4> out(count, glm::vec4(1, 0, 0, 1));
    if (normals_.size() != count || uv.size() != count) {
        QB_WARN("Render", "mesh \"{}\": tangents need normals and uvs on every vertex; set to +x", name);
        tangents_ = std::move(out);
        Touch();
        return;
    }
    std::vector<glm::vec3> tan(count, glm::vec3(0)), bit(count, glm::vec3(0));
    for (auto& list : submeshes_)
        for (size_t t = 0; t + 2 < list.size(); t += 3) {
            uint32_t i[3] = {list[t], list[t + 1], list[t + 2]};
            glm::vec3 e1 = positions_[i[1]] - positions_[i[0]], e2 = positions_[i[2]] - positions_[i[0]];
            glm::vec2 d1 = uv[i[1]] - uv[i[0]], d2 = uv[i[2]] - uv[i[0]];
            float det = d1.x * d2.y - d2.x * d1.y;
            // det is twice the signed uv area. A triangle whose uvs fall on a line or point has no
            // uv direction, and 1 / det would blow up.
            if (std::abs(det) < 1e-12f) continue;
            float r = 1.0f / det;
            // Solves e1 = s * d1.x + b * d1.y and the same for e2, so s points where u grows and b
            // where v grows. With d1 = (1, 0) and d2 = (0, 1), s is e1 and b is e2.
            glm::vec3 s = (e1 * d2.y - e2 * d1.y) * r;
            glm::vec3 b = (e2 * d1.x - e1 * d2.x) * r;
            for (uint32_t k : i) {
                tan[k] += s;
                bit[k] += b;
            }
        }
    for (size_t k = 0; k < count; ++k) {
        glm::vec3 n = normals_[k];
        glm::vec3 t = tan[k] - n * glm::dot(n, tan[k]);   // Gram-Schmidt against the normal
        float len = glm::length(t);
        if (len < 1e-8f) {
            // No uv gradient here: any direction across the normal will do.
            glm::vec3 ref = std::abs(n.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
            t = glm::cross(ref, n);
            len = glm::length(t);
            // A zero normal makes the cross product zero as well; +x with length 1 keeps the
            // division below valid.
            if (len < 1e-8f) t = glm::vec3(1, 0, 0), len = 1;
        }
        t /= len;
        // The sign is −1 where the uvs are mirrored, so that cross(n, t) * w points along the
        // summed bitangent.
        float w = glm::dot(glm::cross(n, t), bit[k]) < 0 ? -1.0f : 1.0f;
        out[k] = glm::vec4(t, w);
    }
    tangents_ = std::move(out);
    Touch();
}

void Mesh::Clear() {
    positions_.clear();
    normals_.clear();
    tangents_.clear();
    for (auto& u : uvs_) u.clear();
    colors_.clear();
    weights_.clear();
    bindPoses_.clear();
    // One empty submesh remains, the same minimum that SetSubMeshCount keeps.
    submeshes_.assign(1, {});
    bounds_ = {};
    Touch();
}
