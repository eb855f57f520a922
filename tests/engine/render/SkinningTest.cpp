// Skinning on the CPU: vertices follow their bones through the bind poses.
#include "engine/render/SkinnedMeshRenderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "RenderFixture.h"
#include "engine/render/Camera.h"

namespace {
// An arm along −y: the upper bone at the origin, the fore bone 1 m down; vertices at 0.5 m
// (upper only), 1 m (half each) and 1.5 m (fore only).
class Arm : public RenderFixture {
protected:
    // The root stands at the origin while the arm is bound, so mesh space and world space agree
    // and the vertex numbers can be read as world positions.
    void SetUp() override {
        root = scene.CreateNode("Character");
        upper = scene.CreateNode("Upper", root);
        fore = scene.CreateNode("Fore", upper);
        fore->SetLocalPosition({0, -1, 0});
        mesh = std::make_unique<Mesh>("Arm");
        const glm::vec3 v[] = {{0, -0.5f, 0}, {0, -1, 0}, {0, -1.5f, 0}};
        const glm::vec3 n[] = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
        BoneWeight half;
        // Bone numbers are positions in `skin->bones` and in the bind poses, so both lists must
        // keep the order upper, fore. The two weights add up to 1.
        half.bone[0] = 0, half.weight[0] = 0.5f;
        half.bone[1] = 1, half.weight[1] = 0.5f;
        const BoneWeight w[] = {BoneWeight::One(0), half, BoneWeight::One(1)};
        const uint32_t t[] = {0, 1, 2};
        mesh->SetVertices(v);
        mesh->SetNormals(n);
        mesh->SetBoneWeights(w);
        mesh->SetTriangles(std::span<const uint32_t>(t));
        // Bind poses: the inverse of each bone's world matrix in the bind pose.
        const glm::mat4 bind[] = {glm::inverse(upper->LocalToWorld()), glm::inverse(fore->LocalToWorld())};
        // The upper bone's inverse is the identity; the fore bone's shifts by +1 in y, which puts
        // vertex 2, at −1.5, at −0.5 in the bone's own space. The matrices must be taken before a
        // test moves a bone.
        mesh->SetBindPoses(bind);
        mesh->RecalculateBounds();
        skin = root->AddComponent<SkinnedMeshRenderer>();
        skin->sharedMesh = mesh.get();
        skin->bones = {upper, fore};
        skin->rootBone = upper;
    }
    // Reads the result of the last skinning, so Skin or a drawn frame must come first. The
    // positions are in world space: they include the root's own movement.
    glm::vec3 At(int i) const { return skin->SkinnedMesh()->Vertices()[static_cast<size_t>(i)]; }
    glm::vec3 NormalAt(int i) const { return skin->SkinnedMesh()->Normals()[static_cast<size_t>(i)]; }

    Node *root = nullptr, *upper = nullptr, *fore = nullptr;
    std::unique_ptr<Mesh> mesh;
    SkinnedMeshRenderer* skin = nullptr;
};

// Compares by distance, since rotations leave rounding errors, and prints the position found,
// which a bare distance would not show.
void ExpectNear(glm::vec3 a, glm::vec3 b, const char* what) {
    EXPECT_NEAR(glm::length(a - b), 0, 1e-5f) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ")";
}
}  // namespace

// In the bind pose each bone's world matrix cancels its inverse, so the product is the identity
// and nothing may move.
TEST_F(Arm, BindPoseLeavesVerticesWhereTheyWere) {
    skin->Skin();
    ExpectNear(At(0), {0, -0.5f, 0}, "upper");
    ExpectNear(At(1), {0, -1, 0}, "elbow");
    ExpectNear(At(2), {0, -1.5f, 0}, "fore");
}

TEST_F(Arm, BentElbowMovesTheForeVerticesAndBlendsTheShared) {
    // Bend the fore bone 90° about z: its −y axis turns to +x.
    fore->SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    root->SetLocalPosition({2, 0, 0});
    // In the fore bone's space vertex 2 is (0, −0.5, 0), which the turn takes to (0.5, 0, 0); the
    // bone stands at (2, −1, 0), so it ends at (2.5, −1, 0).
    skin->Skin();
    ExpectNear(At(0), {2, -0.5f, 0}, "upper only follows the root");
    ExpectNear(At(2), {2.5f, -1, 0}, "fore vertex swings about the elbow");
    ExpectNear(At(1), {2, -1, 0}, "the elbow itself lies on both bones");
    ExpectNear(NormalAt(2), {0, 1, 0}, "normals turn with the bone");
    // Half of (1, 0, 0) and half of (0, 1, 0) add up to (0.5, 0.5, 0), only about 0.71 long, so
    // the blend has to be brought back to length 1.
    ExpectNear(NormalAt(1), glm::normalize(glm::vec3(1, 1, 0)), "blended normals are renormalised");
}

TEST_F(Arm, OffscreenSkinsOnlyWhenAsked) {
    // Only visibility and the skinning count matter here, so the device without GL will do and the
    // test runs on any machine.
    UseNull();
    AddCamera({0, 0, -5}, {0, -1, 0});
    Frame();
    EXPECT_EQ(skin->SkinCount(), 1) << "seen by the camera";
    root->SetLocalPosition({100, 0, 0});
    Frame();
    EXPECT_EQ(skin->SkinCount(), 1) << "out of view: left as it was";
    EXPECT_FALSE(skin->Visible());
    // The body is still out of view; the flag alone makes the next frame skin it, and the count
    // goes from 1 to 2.
    skin->updateWhenOffscreen = true;
    Frame();
    EXPECT_EQ(skin->SkinCount(), 2);
    ExpectNear(At(0), {100, -0.5f, 0}, "posed where the body is");
}

// The first Skin fills the output from the old mesh, so the second shows that changing the shared
// mesh renews the colours as well as the positions.
TEST_F(Arm, RecolouredCopyReplacesTheSharedMesh) {
    skin->Skin();
    auto copy = mesh->Clone("Arm (Paint)");
    std::vector<Color32> paint(3, Color32{10, 20, 30, 0});
    copy->SetColors(paint);
    skin->sharedMesh = copy.get();
    skin->Skin();
    EXPECT_EQ(skin->SkinnedMesh()->Colors(), paint);
    EXPECT_TRUE(mesh->Colors().empty()) << "the original is untouched";
}

TEST_F(Arm, MissingBoneFollowsTheRendererAndBadWeightsAreIgnored) {
    skin->bones = {upper};   // the fore bone is not given
    LogCapture log;
    skin->Skin();
    // The renderer's matrix is used without the bind pose: the root is at the origin and the
    // vertex stays at −1.5. With the fore bone's bind pose it would land at −0.5.
    ExpectNear(At(2), {0, -1.5f, 0}, "a missing bone stands at the renderer");
    // Index 9 lies beyond both the bones and the bind poses, and it carries the vertex's whole
    // weight, so nothing usable is left for vertex 0.
    BoneWeight bad = BoneWeight::One(9);
    std::vector<BoneWeight> w(mesh->BoneWeights());
    w[0] = bad;
    mesh->SetBoneWeights(w);
    skin->Skin();
    skin->Skin();
    // The capture covers all three Skin calls; one warning in total means that repeated skinning
    // does not fill the log.
    EXPECT_EQ(log.Warnings(), 1);
    ExpectNear(At(0), {0, -0.5f, 0}, "no usable weight: the renderer's node");
}
