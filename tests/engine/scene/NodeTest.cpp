/*
 * Exercises the node tree of a scene: transforms composed through parents and inverted again,
 * reparenting, inherited activity, aiming, Euler angles, path lookup, sibling order and layers.
 * Each test starts with the fixture's fresh Scene, builds a small hierarchy with CreateNode and
 * compares the result with values worked out by hand. The tree is changed through local setters,
 * world setters or SetParent, and the checks then read the derived world or local values back. The
 * last test keeps an AssertCapture alive over its misuse, so that it can count the asserts and
 * still look at the state left behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/Assert.h"
#include "engine/scene/Scene.h"

namespace {
constexpr float kEps = 1e-4f;

::testing::AssertionResult Near(glm::vec3 a, glm::vec3 b, float eps = kEps) {
    // Measures the straight distance, so the errors of all three axes count together. A NaN
    // component makes the comparison false, which fails the check instead of slipping through.
    if (glm::length(a - b) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

// A positive angle about +y turns +z towards +x. The expected values below rely on that direction.
glm::quat Yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }

class Nodes : public ::testing::Test {
protected:
    Scene scene{"Nodes"};
};
}   // namespace

TEST_F(Nodes, ChildWorldTransformFollowsItsParents) {
    Node* root = scene.CreateNode("root");
    Node* arm = scene.CreateNode("arm", root);
    Node* hand = scene.CreateNode("hand", arm);
    root->SetLocalPosition({10, 0, 0});
    root->SetLocalRotation(Yaw(90));   // +z turns to +x
    root->SetLocalScale(glm::vec3(2));
    arm->SetLocalPosition({0, 0, 1});
    hand->SetLocalPosition({0, 1, 0});

    // The arm's offset (0, 0, 1) is doubled to (0, 0, 2), turned to (2, 0, 0) and added to (10, 0,
    // 0). The hand's (0, 1, 0) lies on the turning axis, so it is only doubled, which gives (12,
    // 2, 0).
    EXPECT_TRUE(Near(arm->Position(), {12, 0, 0}));
    EXPECT_TRUE(Near(hand->Position(), {12, 2, 0}));
    EXPECT_TRUE(Near(hand->Forward(), {1, 0, 0}));
    EXPECT_TRUE(Near(hand->Right(), {0, 0, -1}));
    EXPECT_TRUE(Near(hand->LossyScale(), glm::vec3(2)));

    // Moving a parent moves the cached world pose of every descendant.
    uint64_t version = hand->TransformVersion();
    root->SetLocalPosition({0, 5, 0});
    // The hand itself was not touched, yet its version has to grow, or a reader that compares
    // versions would hold on to a stale pose.
    EXPECT_GT(hand->TransformVersion(), version);
    EXPECT_TRUE(Near(hand->Position(), {2, 7, 0}));
    root->SetLocalRotation(Yaw(180));
    // A half turn sends the doubled arm offset from (0, 0, 2) to (0, 0, -2). The height stays 5 +
    // 2 = 7.
    EXPECT_TRUE(Near(hand->Position(), {0, 7, -2}));
    EXPECT_TRUE(Near(hand->Forward(), {0, 0, -1}));

    // World setters invert the parents.
    hand->SetPosition({3, 4, 5});
    EXPECT_TRUE(Near(hand->Position(), {3, 4, 5}));
    hand->SetRotation(Yaw(30));
    // A quaternion and its negation are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(glm::abs(glm::dot(hand->Rotation(), Yaw(30))), 1.0f, kEps);
    for (glm::vec3 p : {glm::vec3(0), glm::vec3(1, 2, 3), glm::vec3(-4, 0.5f, 9)}) {
        // The parent chain still carries a scale of 2 and a half turn, so p comes back only if the
        // inverse undoes each part in the reverse order.
        EXPECT_TRUE(Near(hand->InverseTransformPoint(hand->TransformPoint(p)), p));
        EXPECT_TRUE(Near(hand->InverseTransformDirection(hand->TransformDirection(p)), p));
    }
}

TEST_F(Nodes, SetParentKeepsTheWorldPoseOrTheLocalOne) {
    Node* a = scene.CreateNode("a");
    a->SetLocalPosition({1, 2, 3});
    a->SetLocalRotation(Yaw(45));
    a->SetLocalScale(glm::vec3(2));
    Node* b = scene.CreateNode("b");
    b->SetLocalPosition({-1, 0, 4});
    b->SetLocalRotation(Yaw(-30));

    b->SetParent(a);   // keeps its world pose
    EXPECT_EQ(b->Parent(), a);
    // A node with a parent no longer counts as a root, which leaves a alone.
    EXPECT_EQ(scene.RootCount(), 1u);
    EXPECT_TRUE(Near(b->Position(), {-1, 0, 4}));
    EXPECT_TRUE(Near(b->Forward(), Yaw(-30) * glm::vec3(0, 0, 1)));
    // To stay at world scale 1 under a parent scaled by 2, b must take on a local scale of 0.5.
    EXPECT_TRUE(Near(b->LossyScale(), glm::vec3(1)));

    b->SetParent(nullptr);   // back to a root, still in place
    EXPECT_EQ(scene.RootCount(), 2u);
    EXPECT_TRUE(Near(b->Position(), {-1, 0, 4}));
    // A root has no parent to compose with, so its local position must be rewritten to equal the
    // world one.
    EXPECT_TRUE(Near(b->LocalPosition(), {-1, 0, 4}));

    b->SetLocalPosition({0, 0, 1});
    b->SetParent(a, false);   // keeps its local pose
    EXPECT_TRUE(Near(b->LocalPosition(), {0, 0, 1}));
    // The local (0, 0, 1) is doubled by a's scale and turned by 45 degrees to about (1.41, 0,
    // 1.41), so b jumps to about (2.41, 2, 4.41).
    EXPECT_TRUE(Near(b->Position(), glm::vec3(1, 2, 3) + Yaw(45) * glm::vec3(0, 0, 2)));
}

TEST_F(Nodes, SetParentUpdatesActivity) {
    Node* off = scene.CreateNode("off");
    off->SetActive(false);
    Node* n = scene.CreateNode("n");
    n->SetParent(off);
    // The node's own flag stays as it was. Only the combined state follows the parent, which is
    // why the node is active again once it is back at the root.
    EXPECT_TRUE(n->ActiveSelf());
    EXPECT_FALSE(n->ActiveInHierarchy());
    n->SetParent(nullptr);
    EXPECT_TRUE(n->ActiveInHierarchy());
}

TEST_F(Nodes, YawIsAtan2OfXAndZ) {
    // yaw 0 along +z, growing towards +x
    struct Case {
        glm::vec3 target;
        float yaw;
    };
    for (auto [target, yaw] : {Case{{0, 0, 5}, 0},
                               {{5, 0, 0}, 90},
                               {{0, 0, -5}, 180},
                               {{-5, 0, 0}, 270},
                               {{3, 0, 3}, 45},
                               {{-1, 0, 1}, 315},
                               {{2, 0, -2}, 135}}) {
        Node* n = scene.CreateNode("n");
        // The new node sits at the origin, so the target is also the direction to look in.
        n->LookAt(target);
        EXPECT_TRUE(Near(n->Forward(), glm::normalize(target))) << yaw;
        EXPECT_TRUE(Near(n->Up(), {0, 1, 0})) << yaw;
        float fromAtan = glm::degrees(std::atan2(target.x, target.z));
        // With x as the first argument the angle starts at +z. For (-5, 0, 0) it is -90, and
        // adding 360 before the fmod gives 270, while 90 becomes 450 and wraps back to 90.
        EXPECT_NEAR(std::fmod(fromAtan + 360.0f, 360.0f), yaw, 1e-3f);
        // Angles are read back in the range from 0 up to 360, so a look to the left gives 270 and
        // not -90.
        EXPECT_NEAR(n->LocalEuler().y, yaw, 1e-2f) << yaw;
        EXPECT_NEAR(n->LocalEuler().x, 0, 1e-2f) << yaw;

        Node* m = scene.CreateNode("m");
        // The same table backwards: the yaw alone must give the direction that LookAt found.
        m->SetLocalEuler({0, yaw, 0});
        EXPECT_TRUE(Near(m->Forward(), glm::normalize(target))) << yaw;
    }
}

TEST_F(Nodes, LookAtFromAMovedParentAndStraightUp) {
    Node* base = scene.CreateNode("base");
    base->SetLocalPosition({10, 0, 10});
    base->SetLocalRotation(Yaw(90));
    Node* eye = scene.CreateNode("eye", base);
    eye->SetLocalPosition({0, 2, 0});
    // The eye stands at (10, 2, 10) in the world, so this target is 10 units away along +z.
    eye->LookAt({10, 2, 20});   // world +z of the eye
    EXPECT_TRUE(Near(eye->Forward(), {0, 0, 1}));
    EXPECT_TRUE(Near(eye->LocalRotation() * glm::vec3(0, 0, 1), {-1, 0, 0}));   // undoes the base's yaw

    eye->LookAt({10, 12, 10});   // straight up: no roll flip into NaN
    EXPECT_TRUE(Near(eye->Forward(), {0, 1, 0}));
    // The view direction is now parallel to the world's up axis. A right axis taken from the cross
    // product of the two would have zero length and turn into NaN when normalized.
    EXPECT_FALSE(std::isnan(eye->Right().x));
    // The direction has no length here, so there is nothing to aim at and the rotation must be
    // left as it is.
    eye->LookAt(eye->Position());   // onto itself: unchanged
    EXPECT_TRUE(Near(eye->Forward(), {0, 1, 0}));
}

TEST_F(Nodes, EulerRoundTrip) {
    for (glm::vec3 e : {glm::vec3(0, 0, 0), glm::vec3(30, 0, 0), glm::vec3(0, 200, 0), glm::vec3(10, 20, 30),
                        glm::vec3(80, 300, 5), glm::vec3(350, 10, 270)}) {
        Node* n = scene.CreateNode("n");
        n->SetLocalEuler(e);
        Node* m = scene.CreateNode("m");
        m->SetLocalEuler(n->LocalEuler());
        // The rotations are compared and not the angles, because different triples can describe
        // one rotation: a pitch of 350 is the same as -10.
        EXPECT_NEAR(glm::abs(glm::dot(n->LocalRotation(), m->LocalRotation())), 1.0f, 1e-4f)
            << e.x << "," << e.y << "," << e.z;
    }
}

TEST_F(Nodes, FindByNameAndPath) {
    Node* rig = scene.CreateNode("Rig");
    Node* hips = scene.CreateNode("Hips", rig);
    Node* spine = scene.CreateNode("Spine", hips);
    Node* hand = scene.CreateNode("Hand", spine);
    EXPECT_EQ(rig->Find("Hips/Spine"), spine);
    EXPECT_EQ(rig->Find("Hips/Spine/Hand"), hand);
    EXPECT_EQ(rig->Find("Spine"), nullptr);   // paths start at the children
    EXPECT_EQ(rig->Find("Hips/Nope"), nullptr);
    EXPECT_EQ(rig->Find(""), nullptr);
    // FindDeep takes a bare name and looks below the direct children: the hand is three levels
    // down.
    EXPECT_EQ(rig->FindDeep("Hand"), hand);
    EXPECT_EQ(scene.FindNode("Rig/Hips/Spine"), spine);
    EXPECT_EQ(scene.FindNode("Rig"), rig);
    // A scene path has to start at a root, so the name of an inner node alone finds nothing.
    EXPECT_EQ(scene.FindNode("Hips"), nullptr);
    EXPECT_TRUE(hand->IsChildOf(rig));
    EXPECT_FALSE(rig->IsChildOf(hand));
}

TEST_F(Nodes, SiblingOrderAndLayers) {
    Node* p = scene.CreateNode("p");
    Node* a = scene.CreateNode("a", p);
    Node* b = scene.CreateNode("b", p);
    Node* c = scene.CreateNode("c", p);
    c->SetSiblingIndex(0);
    EXPECT_EQ(p->Child(0), c);
    // Moving c to the front shifts the others back, which turns a, b, c into c, a, b.
    EXPECT_EQ(a->SiblingIndex(), 1);
    b->SetSiblingIndex(99);   // clamped to the end
    EXPECT_EQ(p->Child(2), b);
    p->SetLayerRecursive(9);
    EXPECT_EQ(a->Layer(), 9);
    EXPECT_EQ(scene.CreateNode("d", p)->Layer(), 9);   // a new child starts on its parent's layer
}

TEST_F(Nodes, ReleaseFallbacksAfterAnAssert) {
    // With the release behaviour installed, each misuse is reported once and refused safely.
    AssertCapture asserts;
    Node* a = scene.CreateNode("a");
    Node* child = scene.CreateNode("child", a);
    a->SetLayer(40);
    EXPECT_EQ(a->Layer(), 31) << "an out-of-range layer is clamped";
    // Accepting this would close a loop between the two nodes and cut both off from the roots.
    a->SetParent(child);
    EXPECT_EQ(a->Parent(), nullptr) << "a node never becomes a child of its own subtree";
    EXPECT_EQ(child->Parent(), a);
    Scene other("Other");
    Node* stranger = other.CreateNode("stranger");
    child->SetParent(stranger);
    EXPECT_EQ(child->Parent(), a) << "reparenting across scenes is refused";
    // The node is still created, but as a root of the scene that was asked for it.
    Node* foreign = scene.CreateNode("foreign", stranger);
    EXPECT_EQ(foreign->Parent(), nullptr) << "a parent from another scene is dropped";
    EXPECT_EQ(foreign->GetScene(), &scene);
    other.Adopt(child);
    EXPECT_EQ(child->GetScene(), &scene) << "only a root moves between scenes";
    // One for each misuse: the layer, the loop, the reparenting to another scene, the foreign
    // parent at creation and the adoption of a node that has a parent.
    EXPECT_EQ(asserts.Count(), 5);
}
