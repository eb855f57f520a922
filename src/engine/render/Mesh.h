#pragma once
// A mesh built in code: vertex streams (positions, normals, tangents, four uv sets, 32-bit
// colours, bone weights), one or more index lists (submeshes) and bounds. Streams other than
// positions are optional; a stream that is set must hold one entry per vertex. A dynamic mesh
// is refilled in place on the GPU when its streams change; a static one is uploaded again.
// A stream whose length differs from the vertex count when the mesh is drawn is left out
// (logged once).
// The GPU copy is made lazily by the render device on first draw.
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/render/Bounds.h"
#include "engine/render/Color.h"
#include "engine/render/GpuHandle.h"
#include "engine/scene/Weak.h"

/// Up to four bones per vertex; weights sum to 1 (unused entries have weight 0).
struct BoneWeight {
    int32_t bone[4] = {0, 0, 0, 0};
    float weight[4] = {0, 0, 0, 0};
    static BoneWeight One(int32_t bone) { return {{bone, 0, 0, 0}, {1, 0, 0, 0}}; }
};

enum class IndexFormat : int32_t { UInt16 = 0, UInt32 = 1 };

class Mesh : public Lifetime {
public:
    static constexpr int UvSets = 4;

    explicit Mesh(std::string name = "Mesh");
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    /// A CPU copy of everything (streams, indices, bounds, flags) under another name.
    std::unique_ptr<Mesh> Clone(std::string name) const;

    std::string name;

    // streams
    void SetVertices(std::span<const glm::vec3> v);
    void SetNormals(std::span<const glm::vec3> n);
    void SetTangents(std::span<const glm::vec4> t);        ///< xyz tangent, w handedness (±1)
    void SetUvs(int set, std::span<const glm::vec2> uv);   ///< set 0..3
    void SetColors(std::span<const Color32> c);
    void SetBoneWeights(std::span<const BoneWeight> w);
    void SetBindPoses(std::span<const glm::mat4> m);   ///< inverse bone matrices at bind time
    const std::vector<glm::vec3>& Vertices() const { return positions_; }
    const std::vector<glm::vec3>& Normals() const { return normals_; }
    const std::vector<glm::vec4>& Tangents() const { return tangents_; }
    const std::vector<glm::vec2>& Uvs(int set) const;
    const std::vector<Color32>& Colors() const { return colors_; }
    const std::vector<BoneWeight>& BoneWeights() const { return weights_; }
    const std::vector<glm::mat4>& BindPoses() const { return bindPoses_; }
    int VertexCount() const { return static_cast<int>(positions_.size()); }

    // indices: triangle lists, three per triangle
    void SetSubMeshCount(int count);
    int SubMeshCount() const { return static_cast<int>(submeshes_.size()); }
    /// Indices past the vertex count are refused (logged) and the submesh is left empty.
    void SetTriangles(std::span<const uint32_t> indices, int submesh = 0);
    void SetTriangles(std::span<const int32_t> indices, int submesh = 0);
    const std::vector<uint32_t>& Triangles(int submesh = 0) const;
    int TriangleCount() const;   ///< all submeshes
    /// 16-bit indices hold at most 65535 vertices; asking for them on a larger mesh keeps 32.
    void SetIndexFormat(IndexFormat f);
    IndexFormat GetIndexFormat() const { return indexFormat_; }

    // derived data
    void RecalculateBounds();
    void RecalculateNormals();
    /// Per-vertex tangents from positions, normals and the first uv set.
    void RecalculateTangents();
    void SetBounds(const Bounds& b) { bounds_ = b; }
    const Bounds& GetBounds() const { return bounds_; }

    /// Keeps GPU buffers for refilling every frame (fans, decals, skinned copies, particles).
    void MarkDynamic(bool dynamic = true) { dynamic_ = dynamic; }
    /// Room for `vertices` positions, colours and first-set uvs and `indices` indices of the
    /// first submesh, so a dynamic mesh refilled up to that size never allocates.
    void Reserve(size_t vertices, size_t indices);
    bool Dynamic() const { return dynamic_; }
    void Clear();   ///< no vertices, no indices; keeps the name and the dynamic flag

    /// Bumped by every change; the device uploads when its copy is older.
    uint64_t Version() const { return version_; }
    GpuHandle& Gpu() const { return gpu_; }
    /// Creation order, for stable draw sorting.
    uint64_t Serial() const { return serial_; }

private:
    void Touch() { ++version_; }

    std::vector<glm::vec3> positions_, normals_;
    std::vector<glm::vec4> tangents_;
    std::vector<glm::vec2> uvs_[UvSets];
    std::vector<Color32> colors_;
    std::vector<BoneWeight> weights_;
    std::vector<glm::mat4> bindPoses_;
    std::vector<std::vector<uint32_t>> submeshes_{1};
    IndexFormat indexFormat_ = IndexFormat::UInt16;
    Bounds bounds_;
    bool dynamic_ = false;
    uint64_t version_ = 1;
    uint64_t serial_;
    mutable GpuHandle gpu_;
};
