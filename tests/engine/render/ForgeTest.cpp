/*
 * Checks the mesh builder by its raw arrays: vertex and triangle counts, which way faces wind,
 * where bevels put the corners, and what state each vertex takes along. The shapes append to a
 * Forge's parallel vertex arrays and to Tri, with the settings in force at the time of the call,
 * and ToMesh turns the result into a Mesh. The helpers recompute each face's direction from its
 * corners, so winding is tested apart from the normals the builder stored.
 */
#include "engine/render/Forge.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace {
// Here t is an offset into Tri, a multiple of 3, not a triangle number. The cross product's
// direction comes from the corner order and its length is twice the area, so a collapsed triangle
// gives nearly zero.
glm::vec3 Geometric(const Forge& f, size_t t) {
    const auto& p = f.Pos;
    return glm::cross(p[f.Tri[t + 1]] - p[f.Tri[t]], p[f.Tri[t + 2]] - p[f.Tri[t]]);
}

glm::vec3 Centroid(const Forge& f, size_t t) {
    return (f.Pos[f.Tri[t]] + f.Pos[f.Tri[t + 1]] + f.Pos[f.Tri[t + 2]]) / 3.0f;
}

// Every triangle of a closed convex solid around `inside` faces away from it, and the same
// way as its corners' normals.
void ExpectOutward(const Forge& f, glm::vec3 inside, const char* what) {
    for (size_t t = 0; t < f.Tri.size(); t += 3) {
        glm::vec3 g = Geometric(f, t);
        if (glm::length(g) < 1e-12f) continue;   // a chamfer of zero width
        glm::vec3 s = f.Nor[f.Tri[t]] + f.Nor[f.Tri[t + 1]] + f.Nor[f.Tri[t + 2]];
        EXPECT_GE(glm::dot(g, s), 0) << what << " triangle " << t / 3 << " winds against its normals";
        // This holds for convex solids only: from an inner point, the way to any face's centroid
        // must lead along that face's outward direction.
        EXPECT_GT(glm::dot(g, Centroid(f, t) - inside), 0) << what << " triangle " << t / 3 << " faces inwards";
    }
}

// Largest distance from zero on one axis among vertices whose normal lies within about 8 degrees
// of faceNormal, which must be of unit length. It returns 0 when no vertex matches.
float MaxAlong(const Forge& f, int axis, glm::vec3 faceNormal) {
    float m = 0;
    for (size_t i = 0; i < f.Pos.size(); ++i)
        if (glm::dot(f.Nor[i], faceNormal) > 0.99f) m = std::max(m, std::abs(f.Pos[i][axis]));
    return m;
}
}   // namespace

TEST(Forge, BoxCountsWithAndWithoutBevel) {
    struct Case {
        float bevel;
        int vertices, triangles;
    };
    // A bevel adds triangles but no vertices: the 6 faces keep 4 corners each, and the chamfers
    // join them with 12 edges × 2 + 8 corners = 32 triangles on top of the 12. A negative bevel
    // counts as none.
    for (auto [bevel, vertices, triangles] : {Case{0.05f, 24, 44}, {0.0f, 24, 12}, {-1.0f, 24, 12}}) {
        Forge f;
        f.Box({0, 0, 0}, {1, 0.5f, 0.3f}, bevel);
        EXPECT_EQ(f.VertexCount(), vertices) << bevel;
        EXPECT_EQ(static_cast<int>(f.Tri.size()) / 3, triangles) << bevel;
    }
}

TEST(Forge, BevelIsLimitedToNineTenthsOfTheSmallestHalfExtent) {
    struct Case {
        float bevel, kept;
    };
    // half extents 0.035, 0.015, 0.006: the limit is 0.9 × 0.006 = 0.0054
    for (auto [bevel, kept] : {Case{0.003f, 0.003f}, {0.01f, 0.0054f}}) {
        Forge f;
        f.Box({0, 0, 0}, {0.07f, 0.03f, 0.012f}, bevel);
        // On the +z face the corners sit at the inner extents: half size minus the bevel.
        EXPECT_NEAR(MaxAlong(f, 0, {0, 0, 1}), 0.035f - kept, 1e-6f) << bevel;
        EXPECT_NEAR(MaxAlong(f, 1, {0, 0, 1}), 0.015f - kept, 1e-6f) << bevel;
        // The face keeps its full distance of 0.006 along its own normal; the bevel pulls in its
        // outline, not its plane.
        EXPECT_NEAR(MaxAlong(f, 2, {0, 0, 1}), 0.006f, 1e-6f) << bevel;
    }
}

TEST(Forge, BoxFacesOutwardsWhateverTheTransform) {
    struct Case {
        const char* what;
        glm::mat4 m;
    };
    glm::mat4 turned = glm::rotate(glm::mat4(1), 0.7f, glm::normalize(glm::vec3(1, 2, 3)));
    glm::mat4 mirrored = glm::scale(glm::mat4(1), {-1, 1, 1});
    // A mirroring matrix reverses the winding, so the builder has to correct it. Here one negative
    // factor mirrors, and the uneven scale also tilts normals and changes their length.
    glm::mat4 squashed = glm::scale(turned, {2, 0.5f, -3});
    for (auto& [what, m] :
         {Case{"plain", glm::mat4(1)}, {"turned", turned}, {"mirrored", mirrored}, {"squashed", squashed}}) {
        Forge f;
        f.M = m;
        f.Box({0.2f, 0.1f, -0.3f}, {0.4f, 0.3f, 0.2f}, 0.04f);
        // The inner point goes through the same matrix as the box; the untransformed centre could
        // lie outside the result.
        ExpectOutward(f, glm::vec3(m * glm::vec4(0.2f, 0.1f, -0.3f, 1)), what);
        for (auto& n : f.Nor) EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f) << what;
    }
}

TEST(Forge, TriangleFollowsNormalsWhateverTheCornerOrder) {
    Forge f;
    int a = f.V({0, 0, 0}, {0, 0, 1}, {});
    int b = f.V({1, 0, 0}, {0, 0, 1}, {});
    int c = f.V({0, 1, 0}, {0, 0, 1}, {});
    int d = f.V({1, 1, 0}, {0, 0, 1}, {});
    f.T(a, b, c);
    // Given in reverse, this triangle is turned round to agree with its normals: the first corner
    // stays and the other two change places, so it is stored as (a, b, c) again.
    f.T(a, c, b);
    f.Q(a, c, d, b);   // round the quad the other way
    for (size_t t = 0; t < f.Tri.size(); t += 3) EXPECT_GT(Geometric(f, t).z, 0) << t / 3;
    EXPECT_EQ((std::vector<int>{f.Tri[0], f.Tri[1], f.Tri[2]}), (std::vector<int>{a, b, c}));
    EXPECT_EQ((std::vector<int>{f.Tri[3], f.Tri[4], f.Tri[5]}), (std::vector<int>{a, b, c}));
}

TEST(Forge, CylinderCountsAndOutwardFaces) {
    Forge f;
    f.Cylinder({0, 0, 0}, {0, 0, 0.17f}, 0.021f, 0.021f, 14, true, true);
    // 14 segments need 15 vertices per ring, since the seam is doubled to carry its own uv. The
    // sides take two rings, and each cap has a centre and a ring of its own with a different
    // normal: 30 + 32 = 62.
    EXPECT_EQ(f.VertexCount(), 2 * 15 + 2 * (1 + 15));
    EXPECT_EQ(f.Tri.size() / 3, 14u * 2 + 14u * 2);
    ExpectOutward(f, {0, 0, 0.085f}, "tube");

    Forge cone;
    cone.Cylinder({0, 1, 0}, {0, 2, 0}, 0.5f, 0.1f, 8, true, true);
    ExpectOutward(cone, {0, 1.3f, 0}, "cone");

    Forge open;
    open.Cylinder({0, 0, 0}, {1, 0, 0}, 0.2f, 0.2f, 6, false, false);
    EXPECT_EQ(open.VertexCount(), 14);
    EXPECT_EQ(open.Tri.size() / 3, 12u);

    Forge thin;   // a cap of no radius adds nothing
    thin.Cylinder({0, 0, 0}, {0, 0, 1}, 0.2f, 0.0f, 6, true, true);
    // Sides 2 × 7, then one cap of a centre and 7. The end of zero radius still has its ring of
    // side vertices, but its cap is left out.
    EXPECT_EQ(thin.VertexCount(), 14 + 1 + 7);
}

TEST(Forge, CylinderSideNormalsAreSquareToTheAxisUnlessItTapers) {
    Forge tube;
    tube.Cylinder({0, 0, 0}, {0, 0, 2}, 0.3f, 0.3f, 10, false, false);
    // With equal radii the side does not slope, so no normal may lean along the axis.
    for (auto& n : tube.Nor) EXPECT_NEAR(n.z, 0.0f, 1e-6f);

    Forge cone;
    cone.Cylinder({0, 0, 0}, {0, 0, 2}, 0.5f, 0.1f, 10, false, false);
    // n = unit(r + d × (ra − rb) / L): tilted towards the narrow end by atan(0.2)
    for (auto& n : cone.Nor) EXPECT_NEAR(n.z, 0.2f / std::sqrt(1.04f), 1e-5f);
}

TEST(Forge, VerticalCylinderSeamUsesWorldRight) {
    Forge f;
    f.Cylinder({0, 0, 0}, {0, 1, 0}, 1, 1, 8, false, false);
    // reference = right (the axis is vertical): u = unit(up × right) = −z
    EXPECT_NEAR(glm::length(f.Pos[0] - glm::vec3(0, 0, -1)), 0, 1e-6f);
    // Side vertices are stored in pairs, one for each end, so step 8 of 8 starts at index 16 and
    // index 1 is the far end of the first pair.
    EXPECT_NEAR(glm::length(f.Pos[16] - f.Pos[0]), 0, 1e-5f) << "the last ring repeats the first";
    EXPECT_FLOAT_EQ(f.Uv[1].y, 1.0f);

    Forge level;
    level.Cylinder({0, 0, 0}, {0, 0, 1}, 1, 1, 8, false, false);
    // reference = up: u = unit(z × y) = −x
    EXPECT_NEAR(glm::length(level.Pos[0] - glm::vec3(-1, 0, 0)), 0, 1e-6f);
}

TEST(Forge, VertexCarriesTransformColourCutSlotAndBone) {
    Forge f;
    // Scale applies first, then the move: (1, 0, 0) becomes (2, 0, 0) and then (3, 2, 3).
    f.M = glm::translate(glm::mat4(1), {1, 2, 3}) * glm::scale(glm::mat4(1), {2, 2, 2});
    f.Tint({10, 20, 30, 40});
    f.CutInfo = {7, 0.5f};
    // Slot has to be set after Tint, because Tint resets it to 255. V copies the settings of the
    // moment, so later changes leave vertex i as it was.
    f.Slot = 3;
    f.Bone = 2;
    int i = f.V({1, 0, 0}, {0, 3, 0}, {0.25f, 0.5f});
    f.Bone = -1;
    f.Tint({1, 2, 3, 4});   // clears the slot
    int j = f.V({0, 0, 0}, {0, 1e-7f, 0}, {});
    EXPECT_EQ(f.Pos[i], glm::vec3(3, 2, 3));
    EXPECT_EQ(f.Nor[i], glm::vec3(0, 1, 0));
    EXPECT_EQ(f.Nor[j], glm::vec3(0)) << "a normal shorter than 1e-5 becomes zero";
    EXPECT_EQ(f.Col[i], (Color32{10, 20, 30, 40}));
    EXPECT_EQ(f.Cut[i], glm::vec2(7, 0.5f));
    EXPECT_EQ(f.Slots[i], 3);
    EXPECT_EQ(f.Slots[j], 255);
    // Two vertices but one weight, so here an index into Pos is not an index into Weights.
    ASSERT_EQ(f.Weights.size(), 1u) << "only vertices added while Bone >= 0 get a weight";
    EXPECT_EQ(f.Weights[0].bone[0], 2);
    EXPECT_EQ(f.Weights[0].weight[0], 1.0f);
}

TEST(Forge, BoxUvsRunAlongTheShorterInPlaneAxisFirst) {
    Forge f;
    f.UvScale = 2;
    f.Box({0, 0, 0}, {1, 3, 2}, 0);
    // +x face (axes y, z): z is shorter (2 < 3), so uv = (z, y) × 2
    for (int v = 0; v < f.VertexCount(); ++v)
        if (f.Nor[v] == glm::vec3(1, 0, 0)) {
            // The corner (0.5, 1.5, 1) gets uv (1, 1.5) × 2 = (2, 3).
            EXPECT_EQ(f.Uv[v], glm::vec2(f.Pos[v].z, f.Pos[v].y) * 2.0f);
        }
    Forge cube;
    cube.Box({0, 0, 0}, {1, 1, 1}, 0);
    // equal sizes: the first listed axis (y for the x face) gives the first uv
    for (int v = 0; v < cube.VertexCount(); ++v)
        if (cube.Nor[v] == glm::vec3(1, 0, 0)) {
            EXPECT_EQ(cube.Uv[v], glm::vec2(cube.Pos[v].y, cube.Pos[v].z));
        }
}

TEST(Forge, ToMeshWritesStreamsBoundsAndIndexWidth) {
    Forge f;
    f.CutInfo = {5, 0};
    f.Tint({200, 100, 50, 0}).Box({1, 0, 0}, {2, 2, 2}, 0.1f);
    auto mesh = f.ToMesh("Crate", true);
    EXPECT_EQ(mesh->name, "Crate");
    EXPECT_EQ(mesh->VertexCount(), 24);
    EXPECT_EQ(mesh->TriangleCount(), 44);
    EXPECT_EQ(mesh->GetIndexFormat(), IndexFormat::UInt16);
    // The cut values travel in the fourth uv set, so a shader reads them from there.
    EXPECT_EQ(mesh->Uvs(3)[0], glm::vec2(5, 0));
    EXPECT_EQ(mesh->Colors()[0], (Color32{200, 100, 50, 0}));
    EXPECT_EQ(mesh->Tangents().size(), 24u);
    EXPECT_TRUE(mesh->BoneWeights().empty());
    EXPECT_NEAR(glm::length(mesh->GetBounds().center - glm::vec3(1, 0, 0)), 0, 1e-6f);
    // The bevel leaves the faces in place, so the bounds are those of the plain box: half size 1
    // about (1, 0, 0).
    EXPECT_NEAR(glm::length(mesh->GetBounds().extents - glm::vec3(1)), 0, 1e-6f);
    // The index is found by pointer distance from the first tangent, which works because the loop
    // and the subtraction look at the same contiguous storage.
    for (auto& t : mesh->Tangents())
        EXPECT_NEAR(glm::dot(glm::vec3(t), mesh->Normals()[&t - &mesh->Tangents()[0]]), 0, 1e-5f);

    Forge big;
    while (big.VertexCount() <= 65000) big.Box({0, 0, 0}, {1, 1, 1}, 0.1f);
    // Boxes of 24 vertices stop at 65016, which 16-bit indices could still address; the switch to
    // 32 bits thus comes before the format's own limit.
    EXPECT_EQ(big.ToMesh("Big", false)->GetIndexFormat(), IndexFormat::UInt32);
}
