#pragma once
// Builds small meshes in code: boxes with chamfered edges, tubes and cones with caps, with a
// colour, a transform and per-vertex bone, paint slot and cut data. Triangles wind so that
// their fronts face the way their vertex normals point, whatever order the corners come in.
// One instance builds one mesh:
//     Forge f;
//     f.Tint({28, 29, 32, 0}).Cylinder({0, 0, 0}, {0, 0, 0.17f}, 0.021f, 0.021f, 14, true, true);
//     auto mesh = f.ToMesh("Suppressor", true);
#include <array>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Color.h"
#include "engine/render/Mesh.h"

class Forge {
public:
    Forge();

    /// Colour of the vertices added next; clears the paint slot.
    Forge& Tint(Color32 color);
    /// Adds one vertex through `M`; returns its index.
    int V(glm::vec3 p, glm::vec3 n, glm::vec2 uv);
    /// A triangle whose front follows its vertices' normals.
    void T(int a, int b, int c);
    /// Two triangles: (a, b, c) and (a, c, d).
    void Q(int a, int b, int c, int d);

    /// A box whose twelve edges are chamfered by `bevel` (at most 0.9 × the smallest half extent).
    void Box(glm::vec3 centre, glm::vec3 size, float bevel);
    /// A tube or cone from `a` (radius `ra`) to `b` (radius `rb`) with `seg` sides; caps at either end.
    void Cylinder(glm::vec3 a, glm::vec3 b, float ra, float rb, int seg, bool capA, bool capB);
    /// A disc of radius `r` at `centre` facing `normal`, spanned by `u` and `w`.
    void Cap(glm::vec3 centre, glm::vec3 normal, glm::vec3 u, glm::vec3 w, float r, int seg);

    /// A new mesh: positions, normals, first uvs, colours, the cut data as the fourth uv set,
    /// triangles (32-bit indices above 65000 vertices), bounds, and tangents when asked.
    /// Bone weights and paint slots stay here (`Weights`, `Slots`).
    std::unique_ptr<Mesh> ToMesh(const std::string& name, bool tangents) const;

    int VertexCount() const { return static_cast<int>(Pos.size()); }

    // what has been built
    std::vector<glm::vec3> Pos;
    std::vector<glm::vec3> Nor;   ///< unit or zero
    std::vector<glm::vec2> Uv;
    std::vector<Color32> Col;   ///< the fourth channel is emission
    std::vector<glm::vec2> Cut;
    std::vector<BoneWeight> Weights;   ///< one (bone, 1) per vertex added while Bone ≥ 0
    std::vector<uint8_t> Slots;        ///< paint slot per vertex; 255 none
    std::vector<int> Tri;
    // how the next vertices are made
    glm::mat4 M{1};
    Color32 Color{255, 255, 255, 0};
    glm::vec2 CutInfo{0, 0};
    float UvScale = 1;
    int Bone = -1;   ///< < 0 none
    int Slot = -1;   ///< < 0 none

    /// For a face across axis x, y, z: its two in-plane axes.
    static constexpr std::array<std::array<int, 2>, 3> FaceAxes{{{1, 2}, {2, 0}, {0, 1}}};
};
