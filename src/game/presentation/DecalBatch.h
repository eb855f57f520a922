#pragma once
// Square decals (bullet holes, blood stains) in one dynamic mesh: a ring buffer of `capacity`
// quads, the newest overwriting the oldest. Each corner carries its atlas cell in the first uv
// set and, in the fourth, the cut id of the wall it sits on and the decal's lowest height, so
// the decal material can follow the wall cut-away.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Color.h"

class Material;
class Mesh;
class MeshRenderer;
class Node;
class Scene;
class Rng;

class DecalBatch {
public:
    /// The mesh and the node `name` drawing it with `material` (under `parent` when given);
    /// a tint with alpha > 0 goes on the renderer's "_BaseColor".
    DecalBatch(Scene& scene, Node* parent, const std::string& name, Material* material, int capacity, int atlas,
               glm::vec4 tint = glm::vec4(0));
    ~DecalBatch();
    DecalBatch(const DecalBatch&) = delete;
    DecalBatch& operator=(const DecalBatch&) = delete;

    /// A decal of side `size` at `p` facing `n`, turned at random about `n`; `cell` picks the
    /// atlas image, `cutId` the wall it follows. Returns the slot it took.
    int Add(glm::vec3 p, glm::vec3 n, float size, int cell, int cutId);
    /// As Add, with the turn given (radians) instead of drawn.
    int AddTurned(glm::vec3 p, glm::vec3 n, float size, int cell, int cutId, float turn);

    int Capacity() const { return capacity; }
    int Next() const { return next; }
    int Count() const { return count; }   ///< decals shown (at most capacity)
    const Mesh* GetMesh() const { return mesh.get(); }
    Node* GetNode() const { return node; }

    std::vector<glm::vec3> verts;
    std::vector<glm::vec3> norms;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec2> cut;   ///< (wall cut id, lowest height)
    std::vector<Color32> cols;

private:
    void Upload();

    std::unique_ptr<Mesh> mesh;
    Node* node = nullptr;
    MeshRenderer* renderer = nullptr;
    int capacity;
    int atlas;
    int next = 0;
    int count = 0;
};
