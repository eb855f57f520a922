// The ragdoll: eleven bodies on the debris layer, their shapes, the push of the killing blow,
// the fall and the freeze after 4.5 s.
#include "game/actors/Ragdoll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CharacterFixture.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"

namespace {
// Holds the settle sequence the way a dying behaviour does.
class Host final : public Component {};

class RagdollTest : public CharacterFixture {
protected:
    // Turns a standing figure into a ragdoll in the order a death needs: pose it, stop its motor,
    // then activate the bodies. The impulse is applied at the chest.
    CharacterRig* Fallen(glm::vec3 at, glm::vec3 impulse) {
        CharacterRig* rig = Figure(at);
        auto* motor = rig->GetNode().AddComponent<CharacterMotor>();
        motor->Bind(rig);
        Step();   // posed once, as a living figure is
        // The motor has to stop before the bodies take over, otherwise it would go on posing the
        // same bones that physics now moves.
        motor->SetEnabled(false);
        host = rig->GetNode().AddComponent<Host>();
        Ragdoll::Activate(rig, impulse, rig->chest->Position(), host);
        return rig;
    }
    // Collects the bodies afresh from the figure's node tree. Cases that store positions by index
    // rely on getting the same order at each call, which holds as long as the tree is unchanged.
    std::vector<Rigidbody*> Bodies(CharacterRig* rig) {
        std::vector<Rigidbody*> out;
        rig->GetNode().GetComponentsInChildren(out);
        return out;
    }
    // Holds only the latest figure's host; a second call to Fallen replaces it.
    Host* host = nullptr;
};
}   // namespace

TEST_F(RagdollTest, ElevenBodiesOnTheDebrisLayerWithTheirCapsules) {
    Floor();
    CharacterRig* rig = Fallen({0, 0, 0}, {0, 0, 0});
    auto bodies = Bodies(rig);
    ASSERT_EQ(bodies.size(), 11u);
    std::vector<Joint*> joints;
    rig->GetNode().GetComponentsInChildren(joints);
    // One joint fewer than there are bodies: together they form a tree in which each body except
    // the root hangs from one parent.
    EXPECT_EQ(joints.size(), 10u);
    for (Rigidbody* b : bodies) {
        EXPECT_EQ(b->GetNode().Layer(), Layers::Debris) << b->GetNode().Name();
        auto* capsule = b->GetComponent<CapsuleCollider>();
        ASSERT_NE(capsule, nullptr);
        // never shorter than its diameter
        EXPECT_GE(capsule->Height(), 2 * capsule->Radius() - 1e-6f) << b->GetNode().Name();
    }
    // the hips' 0.2 m is raised to its diameter; a limb is its bone's length plus its radius
    auto* hips = rig->hips->GetComponent<CapsuleCollider>();
    // The hips' radius is 0.15 m, so a capsule of 0.2 m would be shorter than the two round ends
    // it consists of.
    EXPECT_FLOAT_EQ(hips->Height(), 0.3f);
    EXPECT_EQ(hips->Axis(), 2);
    auto* shin = rig->shinL->GetComponent<CapsuleCollider>();
    float L = glm::length(rig->footL->LocalPosition());
    // The shin's radius is 0.06 m. The bone runs down its local y axis to the foot, so the
    // capsule's centre lies halfway along, at -L / 2.
    EXPECT_NEAR(shin->Height(), L + 0.06f, 1e-5f);
    EXPECT_NEAR(shin->Center().y, -L / 2, 1e-5f);
    EXPECT_FLOAT_EQ(rig->head->GetComponent<Rigidbody>()->Mass(), 5);
}

TEST_F(RagdollTest, ABodyThatWouldBeShorterThanItsDiameterIsExactlyAsLong) {
    Node* bone = scene.CreateNode("Stub");
    // The length asked for is 0.05 m with a radius of 0.1 m, so the height must come out as the
    // diameter, 0.2 m.
    Rigidbody* b = Ragdoll::Body(bone, nullptr, 2, 0.1f, 0.05f, glm::vec3(0), 1, 0, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(bone->GetComponent<CapsuleCollider>()->Height(), 0.2f);
}

TEST_F(RagdollTest, FallsToTheFloorPushedByTheBlowAndFreezesAfterItsSettleTime) {
    Floor();
    CharacterRig* rig = Fallen({0, 0, 0}, glm::vec3(0, 0, 34) + glm::vec3(0, 3, 0));
    // Well short of the settle time, so the bodies must still be moving freely under physics when
    // they are checked.
    StepFor(2.5f);
    glm::vec3 hips = rig->hips->Position();
    EXPECT_LT(hips.y, 0.4f) << "the body lies on the floor";
    EXPECT_GT(hips.y, 0.0f) << "and not through it";
    EXPECT_GT(hips.z, 0.2f) << "pushed along the blow";
    for (Rigidbody* b : Bodies(rig)) EXPECT_FALSE(b->IsKinematic());
    // 2.5 s and 2.1 s make 4.6 s, a tenth of a second after the freeze.
    StepFor(2.1f);   // past 4.5 s
    std::vector<glm::vec3> before;
    for (Rigidbody* b : Bodies(rig)) {
        EXPECT_TRUE(b->IsKinematic()) << b->GetNode().Name();
        before.push_back(b->GetNode().Position());
    }
    std::vector<Joint*> joints;
    rig->GetNode().GetComponentsInChildren(joints);
    // Freezing removes the joints and disables the colliders but keeps the bodies, now kinematic,
    // so the corpse holds its pose and nothing can collide with it.
    EXPECT_TRUE(joints.empty());
    std::vector<Collider*> colliders;
    rig->GetNode().GetComponentsInChildren(colliders);
    for (Collider* c : colliders) EXPECT_FALSE(c->Enabled());
    // A blast next to the corpse moves nothing any more.
    for (Rigidbody* b : Bodies(rig)) b->AddForce({0, 400, 300}, ForceMode::Impulse);
    StepFor(1);
    auto bodies = Bodies(rig);
    // The positions were stored in body order, so index i means the same body before and after the
    // blast.
    for (size_t i = 0; i < bodies.size(); ++i)
        EXPECT_LT(glm::length(bodies[i]->GetNode().Position() - before[i]), 1e-5f) << bodies[i]->GetNode().Name();
}

TEST_F(RagdollTest, PassesThroughActorsAndIsNotHitByShots) {
    Floor();
    // An actor's capsule stands where the body falls.
    Node* actor = scene.CreateNode("Actor");
    actor->SetLayer(Layers::Actors);
    actor->SetLocalPosition({0, 0, 0.9f});
    auto* cc = actor->AddComponent<CharacterController>(1.8f, 0.3f, glm::vec3(0, 0.92f, 0));
    CharacterRig* rig = Fallen({0, 0, 0}, {0, 0, 30});
    StepFor(1.5f);
    // The actor's capsule is centred at z = 0.9 with a radius of 0.3, so its near side is at 0.6.
    // A chest beyond that has entered the space the actor fills.
    EXPECT_GT(rig->chest->Position().z, 0.6f) << "the body fell through the actor's capsule";
    EXPECT_LT(glm::length(actor->Position() - glm::vec3(0, 0, 0.9f)), 1e-4f) << "and never pushed it";
    (void)cc;
    // Operator and hostile shots go through the body to the floor.
    RaycastHit hit;
    // The ray starts 1 m above the chest and points straight down, so the body lies between it and
    // the floor. With either shot mask the first thing struck must still be the floor.
    glm::vec3 over = rig->chest->Position() + glm::vec3(0, 1, 0);
    for (uint32_t mask : {Layers::OperatorShotMask, Layers::HostileShotMask}) {
        ASSERT_TRUE(PhysicsWorld::Of(scene).Raycast(over, {0, -1, 0}, hit, 5, mask, QueryTriggers::Ignore));
        EXPECT_EQ(hit.node->Name(), "Floor");
    }
}

TEST_F(RagdollTest, EveryJointHoldsItsLimitsUnderHardBlowsAndTheBodyLiesStillBeforeItFreezes) {
    // A shot, and a blast strong enough to fling the limbs (shrapnel passes longer directions),
    // one figure each, side by side; a wall for the second to be thrown against.
    Floor();
    Node* wall = scene.CreateNode("Wall");
    wall->SetLayer(Layers::Level);
    wall->SetLocalPosition({4, 1, 1.2f});
    wall->AddComponent<BoxCollider>(glm::vec3(0.2f, 2, 4));
    // The second blow is far harder, 85 along x and 30 upwards, and throws its figure at a wall
    // whose face is 0.9 m away. Fallen steps the scene once, so the first figure starts its fall
    // one frame before the second.
    std::vector<CharacterRig*> rigs = {Fallen({0, 0, 0}, glm::vec3(0, 0, 34) + glm::vec3(0, 3, 0)),
                                       Fallen({3, 0, 2}, glm::vec3(34, 0, 0) * 2.5f + glm::vec3(0, 30, 0))};
    std::vector<Joint*> joints;
    for (CharacterRig* rig : rigs) {
        std::vector<Joint*> own;
        rig->GetNode().GetComponentsInChildren(own);
        ASSERT_EQ(own.size(), 10u);
        // Joints 0 to 9 belong to the first figure and 10 to 19 to the second. The checks below
        // depend on this order when they divide by 10 or skip the first ten.
        joints.insert(joints.end(), own.begin(), own.end());
    }
    std::vector<float> worstTwist(joints.size(), 0), worstSwing(joints.size(), 0);
    std::vector<std::string> names;
    for (Joint* j : joints) names.push_back(j->GetNode().Name());
    // Names and limits are copied before the fall so that the checks afterwards do not depend on
    // the joints, which are removed at the freeze.
    std::vector<float> twistLimit, swingLimit;
    for (Joint* j : joints) {
        twistLimit.push_back(j->twistLimit);
        swingLimit.push_back(j->swingLimit1);
    }
    std::vector<glm::vec3> lastPose;
    // The loop ends 0.1 s before the settle time because the joint pointers are read in every
    // frame and the joints go away when the figure freezes.
    for (float t = 0; t < Ragdoll::SettleSeconds - 0.1f; t += 1.0f / 60) {
        Step();
        for (size_t i = 0; i < joints.size(); ++i) {
            // Twist has a sign and can exceed its limit either way, so its size is compared; swing
            // is taken as it comes.
            worstTwist[i] = std::max(worstTwist[i], std::abs(joints[i]->TwistAngle()));
            worstSwing[i] = std::max(worstSwing[i], joints[i]->SwingAngle());
        }
        // how far the bodies moved over the last half second before the freeze
        if (t >= Ragdoll::SettleSeconds - 0.65f && lastPose.empty())
            for (CharacterRig* rig : rigs)
                for (Rigidbody* b : Bodies(rig)) lastPose.push_back(b->GetNode().Position());
    }
    for (size_t i = 0; i < joints.size(); ++i) {
        // The 6 degrees leave room for a joint to overshoot briefly under a hard blow before the
        // solver pulls it back.
        EXPECT_LE(worstTwist[i], twistLimit[i] + 6) << names[i] << " of figure " << i / 10;
        EXPECT_LE(worstSwing[i], swingLimit[i] + 6) << names[i] << " of figure " << i / 10;
    }
    // Only the blasted figure's joints are searched. Without a large swing among them the limit
    // checks above would pass without having tested anything.
    float maxSwing = *std::max_element(worstSwing.begin() + 10, worstSwing.end());
    EXPECT_GT(maxSwing, 25) << "the blast should have bent some joint well away from its rest";
    size_t k = 0;
    float lastMove = 0;
    // The figures and bodies are walked in the same order as when lastPose was filled, so the
    // running index k pairs each body with its own earlier position.
    for (CharacterRig* rig : rigs)
        for (Rigidbody* b : Bodies(rig))
            lastMove = std::max(lastMove, glm::length(b->GetNode().Position() - lastPose[k++]));
    EXPECT_LT(lastMove, 0.02f) << "the bodies have come to rest before they freeze";
    for (CharacterRig* rig : rigs) EXPECT_LT(rig->hips->Position().y, 0.4f) << "and lie on the floor";
    // The loop stopped at about 4.4 s, so this reaches about 4.7 s and both figures are past the
    // freeze.
    StepFor(0.3f);   // past the settle time
    for (CharacterRig* rig : rigs)
        for (Rigidbody* b : Bodies(rig)) EXPECT_TRUE(b->IsKinematic()) << b->GetNode().Name();
}
