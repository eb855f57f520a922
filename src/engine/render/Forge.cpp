/*
 * Grows parallel vertex arrays and an index list, then hands them to a Mesh in ToMesh. The shapes
 * work out positions, normals and uvs in local space and pass them to V, which applies the current
 * transform, colour, cut data, slot and bone; T then orders corners from the stored, already
 * transformed data. Those settings must be in place before a shape is added, and changing them
 * leaves earlier vertices alone. Indices returned by V stay valid because this code only appends.
 */
#include "engine/render/Forge.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <numbers>

namespace {
glm::vec3 UnitOrZero(glm::vec3 v) {
    float len = glm::length(v);
    return len < 1e-5f ? glm::vec3(0) : v / len;
}
}   // namespace

Forge::Forge() {
    Pos.reserve(1024);
    Nor.reserve(1024);
    Uv.reserve(1024);
    Col.reserve(1024);
    Cut.reserve(1024);
    Slots.reserve(1024);
    Tri.reserve(4096);
}

Forge& Forge::Tint(Color32 color) {
    Color = color;
    // Clearing the slot here means a paint slot has to be set after Tint, not before it.
    Slot = -1;
    return *this;
}

int Forge::V(glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
    int index = VertexCount();
    Pos.push_back(glm::vec3(M * glm::vec4(p, 1)));
    Nor.push_back(UnitOrZero(glm::mat3(M) * n));
    Uv.push_back(uv);
    Col.push_back(Color);
    Cut.push_back(CutInfo);
    // Stops at 254 so that 255 keeps meaning none: a Slot of 300 is stored as 254, a Slot of -1 as
    // 255.
    Slots.push_back(Slot < 0 ? uint8_t{255} : static_cast<uint8_t>(std::min(Slot, 254)));
    if (Bone >= 0) Weights.push_back(BoneWeight::One(Bone));
    return index;
}

// Compares the geometric normal with the sum of the three vertex normals and swaps b and c when
// they oppose. Corners (0,0,0), (1,0,0), (0,1,0) give +z; with normals of -z the dot product is
// negative and a, c, b is stored. Positions are already through M, so a mirroring M is handled
// too. A zero dot product keeps the given order.
void Forge::T(int a, int b, int c) {
    glm::vec3 g = glm::cross(Pos[b] - Pos[a], Pos[c] - Pos[a]);
    glm::vec3 s = Nor[a] + Nor[b] + Nor[c];
    Tri.push_back(a);
    if (glm::dot(g, s) >= 0) {
        Tri.push_back(b);
        Tri.push_back(c);
    } else {
        Tri.push_back(c);
        Tri.push_back(b);
    }
}

void Forge::Q(int a, int b, int c, int d) {
    T(a, b, c);
    T(a, c, d);
}

void Forge::Box(glm::vec3 centre, glm::vec3 size, float bevel) {
    glm::vec3 h = size * 0.5f;
    float smallest = std::min({std::abs(h.x), std::abs(h.y), std::abs(h.z)});
    // Keeps a tenth of the smallest half extent flat: size (1, 1, 0.2) has a smallest half extent
    // of 0.1, so a bevel of 0.5 becomes 0.09.
    bevel = std::clamp(bevel, 0.0f, 0.9f * smallest);
    glm::vec3 in = h - glm::vec3(bevel);

    // corner[axis][side][sign of the first in-plane axis][sign of the second]
    int corner[3][2][2][2];
    for (int axis = 0; axis < 3; ++axis) {
        int b = FaceAxes[axis][0], c = FaceAxes[axis][1];
        // uv: the shorter in-plane axis first (the first listed on equal sizes)
        bool swap = std::abs(size[c]) < std::abs(size[b]);
        for (int side = 0; side < 2; ++side) {
            float s = side == 0 ? -1.0f : 1.0f;
            glm::vec3 n(0);
            n[axis] = s;
            // the four corners in a loop: (−,−), (+,−), (+,+), (−,+)
            const int loop[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            int v[4];
            for (int k = 0; k < 4; ++k) {
                int sb = loop[k][0], sc = loop[k][1];
                glm::vec3 p(0);
                // The face stays at the full half extent while its corners are pulled in by the
                // bevel; the gap left between neighbouring faces is what the strips and corner
                // triangles below fill.
                p[axis] = s * h[axis];
                p[b] = (sb ? 1.0f : -1.0f) * in[b];
                p[c] = (sc ? 1.0f : -1.0f) * in[c];
                p += centre;
                glm::vec2 uv = swap ? glm::vec2(p[c], p[b]) : glm::vec2(p[b], p[c]);
                v[k] = V(p, n, uv * UvScale);
                corner[axis][side][sb][sc] = v[k];
            }
            Q(v[0], v[1], v[2], v[3]);
        }
    }
    if (bevel <= 0) return;

    // The vertex of the face across `axis` (side `sa`) nearest the corner with signs `sg`.
    auto at = [&](int axis, const int sg[3]) {
        // The signs in sg are indexed by x, y, z, while corner is indexed by the face's own
        // in-plane order, so FaceAxes translates between them.
        int b = FaceAxes[axis][0], c = FaceAxes[axis][1];
        return corner[axis][sg[axis]][sg[b]][sg[c]];
    };
    // Edges: along axis e, at the corner signs of the two other axes.
    for (int e = 0; e < 3; ++e) {
        int b = FaceAxes[e][0], c = FaceAxes[e][1];
        for (int sb = 0; sb < 2; ++sb)
            for (int sc = 0; sc < 2; ++sc) {
                int lo[3], hi[3];
                lo[e] = 0, hi[e] = 1;
                lo[b] = hi[b] = sb;
                lo[c] = hi[c] = sc;
                // faces across b and across c meet here; go round the chamfer
                Q(at(b, lo), at(b, hi), at(c, hi), at(c, lo));
            }
    }
    // Corners: one triangle joining the three faces.
    for (int sx = 0; sx < 2; ++sx)
        for (int sy = 0; sy < 2; ++sy)
            for (int sz = 0; sz < 2; ++sz) {
                const int sg[3] = {sx, sy, sz};
                T(at(0, sg), at(1, sg), at(2, sg));
            }
}

void Forge::Cylinder(glm::vec3 a, glm::vec3 b, float ra, float rb, int seg, bool capA, bool capB) {
    seg = std::max(seg, 3);
    glm::vec3 axis = b - a;
    float L = glm::length(axis);
    glm::vec3 d = UnitOrZero(axis);
    // A nearly vertical axis would give a cross product close to zero with y, so x is used there.
    glm::vec3 reference = std::abs(d.y) >= 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    glm::vec3 u = UnitOrZero(glm::cross(d, reference));
    glm::vec3 w = glm::cross(d, u);
    // Leans the normals towards the narrower end: ra 2, rb 1 and length 1 give a slope of 1, a
    // tilt of 45 degrees.
    float slope = (ra - rb) / std::max(L, 1e-4f);
    float around = std::max(ra, rb);
    int first = VertexCount();
    // Runs to seg inclusive: the seam needs two vertices at the same place, one with u at 0 and
    // one at the full way round.
    for (int i = 0; i <= seg; ++i) {
        float theta = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(seg);
        glm::vec3 r = u * std::cos(theta) + w * std::sin(theta);
        glm::vec3 n = UnitOrZero(r + d * slope);
        V(a + r * ra, n, glm::vec2(theta * around, 0) * UvScale);
        V(b + r * rb, n, glm::vec2(theta * around, L) * UvScale);
    }
    for (int j = 0; j < seg; ++j) {
        int s = first + 2 * j;
        T(s, s + 1, s + 3);
        T(s, s + 3, s + 2);
    }
    if (capA) Cap(a, -d, u, w, ra, seg);
    if (capB) Cap(b, d, u, w, rb, seg);
}

void Forge::Cap(glm::vec3 centre, glm::vec3 n, glm::vec3 u, glm::vec3 w, float r, int seg) {
    if (r <= 1e-4f) return;
    seg = std::max(seg, 3);
    int c = V(centre, n, glm::vec2(r * 0.5f, r * 0.5f) * UvScale);
    int rim = VertexCount();
    for (int i = 0; i <= seg; ++i) {
        float theta = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(seg);
        V(centre + (u * std::cos(theta) + w * std::sin(theta)) * r, n,
          glm::vec2(r * std::cos(theta), r * std::sin(theta)) * UvScale);
    }
    for (int i = 0; i < seg; ++i) T(c, rim + i, rim + i + 1);
}

std::unique_ptr<Mesh> Forge::ToMesh(const std::string& name, bool tangents) const {
    auto mesh = std::make_unique<Mesh>(name);
    mesh->SetIndexFormat(VertexCount() > 65000 ? IndexFormat::UInt32 : IndexFormat::UInt16);
    mesh->SetVertices(Pos);
    mesh->SetNormals(Nor);
    mesh->SetUvs(0, Uv);
    mesh->SetColors(Col);
    mesh->SetUvs(3, Cut);
    mesh->SetTriangles(std::span<const int32_t>(Tri.data(), Tri.size()));
    if (tangents) mesh->RecalculateTangents();
    mesh->RecalculateBounds();
    return mesh;
}
