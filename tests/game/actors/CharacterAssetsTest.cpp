// The figures and guns the asset record is built with: closed, skinned to the rig's bones,
// within their triangle budget, of an adult's size, the same on every build; guns with their
// points where the hands can take them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "CharacterFixture.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/actors/OperatorPaint.h"
#include "game/actors/WeaponModel.h"
#include "game/assets/CharacterAssets.h"
#include "game/assets/GunBuilder.h"
#include "game/core/GameAssets.h"
#include "game/core/Spawner.h"
#include "game/progression/Catalog.h"

namespace {
// The order is fixed: the operator, the hostile looks by number, then the hostage. The test of
// repeated builds calls this twice and pairs the results by index, so the order must not vary
// between calls.
std::vector<Figures::Built> AllFigures() {
    std::vector<Figures::Built> all;
    all.push_back(Figures::Operator());
    for (int look = 0; look < Figures::HostileLooks; ++look) all.push_back(Figures::Hostile(look));
    all.push_back(Figures::Hostage());
    return all;
}

/// Every edge of the mesh, its ends welded by position, is shared by an even number of
/// triangle sides: each part is a closed shell.
int OpenEdges(const Mesh& mesh) {
    // Positions are rounded to steps of 1/20000, so corners that differ only by float noise get
    // the same key. Vertex indices would not do: a hard edge has separate vertices at one place,
    // each with its own normal, and would look open.
    auto key = [&](uint32_t v) {
        glm::vec3 p = mesh.Vertices()[v] * 20000.0f;
        return std::make_tuple(std::lround(p.x), std::lround(p.y), std::lround(p.z));
    };
    std::map<std::pair<std::tuple<long, long, long>, std::tuple<long, long, long>>, int> uses;
    const auto& tri = mesh.Triangles();
    for (size_t t = 0; t + 2 < tri.size(); t += 3)
        for (int e = 0; e < 3; ++e) {
            auto a = key(tri[t + e]), b = key(tri[t + (e + 1) % 3]);
            // An edge whose ends weld to one point has no length and borders nothing, so it is not
            // counted.
            if (a == b) continue;
            // Neighbouring triangles run along a shared edge in opposite directions. Sorting the
            // ends makes both count under one key.
            if (b < a) std::swap(a, b);
            ++uses[{a, b}];
        }
    int open = 0;
    // Two sides, or four where two shells touch along an edge, add 0; one or three add 1. A closed
    // mesh therefore returns 0.
    for (auto& [edge, n] : uses) open += n % 2;
    return open;
}
}   // namespace

TEST(CharacterAssets, EveryFigureIsAClosedSkinnedAdultWithinItsBudget) {
    for (const Figures::Built& f : AllFigures()) {
        SCOPED_TRACE(f.name);
        const Mesh& m = *f.mesh;
        EXPECT_LE(m.TriangleCount(), Figures::MaxTriangles);
        EXPECT_GT(m.TriangleCount(), 800) << "too crude to read";
        // The skin needs exactly one weight entry for each vertex.
        ASSERT_EQ(m.BoneWeights().size(), static_cast<size_t>(m.VertexCount()));
        EXPECT_EQ(m.BindPoses().size(), static_cast<size_t>(CharacterRig::BoneCount));
        std::vector<int> perBone(CharacterRig::BoneCount, 0);
        for (const BoneWeight& w : m.BoneWeights()) {
            // These two checks stop the test at a bad index, since the bone is used to index
            // perBone just below.
            ASSERT_GE(w.bone[0], 0);
            ASSERT_LT(w.bone[0], CharacterRig::BoneCount);
            // The first bone carries the full weight, so each vertex moves rigidly with one bone.
            EXPECT_EQ(w.weight[0], 1);
            ++perBone[static_cast<size_t>(w.bone[0])];
        }
        // A bone with no vertices would mean that a part of the body is missing or bound to the
        // wrong bone.
        for (int b = 0; b < CharacterRig::BoneCount; ++b) EXPECT_GT(perBone[static_cast<size_t>(b)], 0) << "bone " << b;
        EXPECT_EQ(OpenEdges(m), 0);
        Bounds b = m.GetBounds();
        EXPECT_NEAR(b.Max().y, 1.8f, 0.06f) << "standing height";
        EXPECT_NEAR(b.Min().y, 0, 0.01f) << "feet on the floor";
        EXPECT_GT(b.Size().x, 0.42f) << "shoulders";
        EXPECT_LT(b.Size().x, 0.62f);
        // Faceted: every face of a part is flat (one normal on all its corners), the bevels
        // between faces blend; normals are unit length.
        const auto& n = m.Normals();
        const auto& tri = m.Triangles();
        for (const glm::vec3& v : n) ASSERT_NEAR(glm::length(v), 1, 1e-4f);
        size_t flat = 0;
        // A triangle counts as flat when its three corner normals are exactly equal. More than a
        // quarter must be: with 3600 indices, that is 1200 triangles and over 300 flat ones.
        for (size_t t = 0; t < tri.size(); t += 3) flat += n[tri[t]] == n[tri[t + 1]] && n[tri[t]] == n[tri[t + 2]];
        EXPECT_GT(flat, tri.size() / 3 / 4);
    }
}

TEST(CharacterAssets, FiguresAreTheSameOnEveryBuild) {
    auto a = AllFigures(), b = AllFigures();
    for (size_t i = 0; i < a.size(); ++i) {
        // The comparisons are exact, without tolerance, so even a changed order of vertices or a
        // random value in the build would show.
        EXPECT_EQ(a[i].mesh->Vertices(), b[i].mesh->Vertices()) << a[i].name;
        EXPECT_EQ(a[i].mesh->Colors(), b[i].mesh->Colors()) << a[i].name;
        EXPECT_EQ(a[i].mesh->Triangles(), b[i].mesh->Triangles()) << a[i].name;
        EXPECT_EQ(a[i].slots, b[i].slots) << a[i].name;
    }
}

TEST(CharacterAssets, TheOperatorIsPaintedInTheDefaultOutfitSlotBySlot) {
    Figures::Built op = Figures::Operator();
    // Slots run parallel to the vertices: entry i names the palette colour of vertex i.
    ASSERT_EQ(op.slots.size(), static_cast<size_t>(op.mesh->VertexCount()));
    auto palette = OperatorPaint::Palette(Catalog::Items()[0].colors);
    size_t painted = 0;
    std::vector<bool> used(OperatorPaint::Slots, false);
    for (size_t i = 0; i < op.slots.size(); ++i) {
        uint8_t s = op.slots[i];
        // 255 marks a vertex that the outfit does not paint. Any other value past the last slot is
        // an error, and skipping it here keeps it from indexing the palette.
        if (s >= OperatorPaint::Slots) {
            EXPECT_EQ(s, 255);
            continue;
        }
        ++painted;
        used[s] = true;
        const Color32& c = op.mesh->Colors()[i];
        // Alpha is left out of the comparison. The assert ends the test at the first wrong vertex
        // instead of reporting thousands.
        ASSERT_EQ(glm::ivec3(c.r, c.g, c.b), glm::ivec3(palette[s].r, palette[s].g, palette[s].b)) << "vertex " << i;
    }
    // More than eight tenths of the vertices must be painted: of 5000, over 4000.
    EXPECT_GT(painted, op.slots.size() * 8 / 10) << "the outfit covers the body";
    // A slot no vertex uses would make its outfit colour invisible on the figure.
    for (int s = 0; s < OperatorPaint::Slots; ++s) EXPECT_TRUE(used[static_cast<size_t>(s)]) << "slot " << s;
}

TEST(CharacterAssets, TheRecordHoldsEveryModelAndEachGunHasItsPointsAndMuzzle) {
    GameAssets a;
    CharacterAssets::Build(a);
    ASSERT_TRUE(a.operatorPrefab && a.hostagePrefab);
    EXPECT_EQ(a.hostilePrefabs.size(), 5u);
    // There is one template for each finish in the catalogue; the list is indexed directly further
    // down.
    ASSERT_EQ(a.rifleFinishes.size(), Catalog::OfKind(ItemKind::Finish).size());
    for (auto& t : a.rifleFinishes) EXPECT_TRUE(t);
    Scene scene{"Guns"};
    for (const ModelTemplate* t : {&a.rifle, &a.pistol, &a.shotgun, &a.smg, &a.enemyRifle, &a.rifleFinishes[5]}) {
        ASSERT_TRUE(*t);
        // Calling a template builds the model in the scene and returns its node.
        Node* gun = (*t)(scene);
        SCOPED_TRACE(gun->Name());
        auto* model = gun->GetComponent<WeaponModel>();
        auto* r = gun->GetComponent<MeshRenderer>();
        // Checked first because the lines below dereference all three.
        ASSERT_TRUE(model && r && r->mesh);
        EXPECT_NE(model->clipMaterial, nullptr);
        // The clip needs a material of its own, apart from the one on the rest of the gun.
        EXPECT_NE(model->clipMaterial, r->GetMaterial());
        EXPECT_LE(r->mesh->TriangleCount(), 1200);
        Node* muzzle = gun->Find("Muzzle");
        ASSERT_NE(muzzle, nullptr);
        Bounds b = r->mesh->GetBounds();
        // The barrel points along +z in the gun's own space, so the mesh's largest z is its end.
        EXPECT_NEAR(muzzle->LocalPosition().z, b.Max().z, 0.01f) << "the muzzle is the barrel's end";
        // Extents are half sizes, so each point may lie up to 0.05 outside the mesh's box on any
        // side, but no further.
        for (glm::vec3 p : {model->gripRight, model->gripLeft, model->magWell})
            EXPECT_TRUE((Bounds{b.center, b.extents + glm::vec3(0.05f)}.Contains(p)));
    }
    // The finishes paint the carbine differently.
    Node* plain = a.rifleFinishes[0](scene);
    Node* gilded = a.rifleFinishes[5](scene);
    EXPECT_NE(plain->GetComponent<MeshRenderer>()->mesh->Colors(),
              gilded->GetComponent<MeshRenderer>()->mesh->Colors());
}

class CharacterGrip : public CharacterFixture {};

TEST_F(CharacterGrip, BothHandsReachTheGripsOfEveryGun) {
    GameAssets a;
    CharacterAssets::Build(a);
    int i = 0;
    for (const ModelTemplate* t : {&a.rifle, &a.pistol, &a.shotgun, &a.smg, &a.enemyRifle}) {
        for (float raise : {1.0f, 0.0f}) {
            // i counts across both loops, so the ten figures stand 3 apart, at x from 0 to 27, and
            // do not overlap.
            CharacterRig* rig = Figure({3.0f * static_cast<float>(i++), 0, 0}, 60);
            // The gun is attached before the motor is bound and solved, so the solver already has
            // grips to reach for.
            Node* gun = Spawner::AttachWeapon(*rig, t, false);
            ASSERT_NE(gun, nullptr);
            auto* m = rig->GetNode().AddComponent<CharacterMotor>();
            m->AimYaw = 60;
            m->Raise = raise;
            m->Bind(rig);
            // Sixty steps of 1/60 give the pose one second to settle before the hands are
            // measured.
            for (int f = 0; f < 60; ++f) m->Solve(1.0f / 60);
            SCOPED_TRACE(gun->Name() + " raise " + std::to_string(raise));
            // The rig keeps the grips in the gun's space, so they are taken into world space
            // before being compared with the hand.
            EXPECT_LT(glm::length(rig->handR->Position() - gun->TransformPoint(rig->gripR)), 0.003f);
            EXPECT_LT(glm::length(rig->handL->Position() - gun->TransformPoint(rig->gripL)), 0.003f);
        }
    }
}
