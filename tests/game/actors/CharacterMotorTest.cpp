// The character motor: stepping, hips, poses, frame capping, the recoil spring, the arms with
// and without a weapon, and the two-bone solve at and past its reach.
#include "game/actors/CharacterMotor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <vector>

#include "CharacterFixture.h"
#include "game/actors/WeaponModel.h"

namespace {
// Signed shortest turn from a to b in degrees, in the range above -180 up to 180. fmod keeps the
// sign of b - a, so d lies within a turn of zero and one correction is enough: from 350 to 10 it
// gives -340, then +20. Exactly -180 becomes 180.
float DeltaAngle(float a, float b) {
    float d = std::fmod(b - a, 360.0f);
    if (d <= -180) d += 360;
    if (d > 180) d -= 360;
    return d;
}
// Unit vector on the floor plane for a yaw in degrees: 0 gives +z and 90 gives +x, the same sense
// in which the fixture turns a figure about the y axis.
glm::vec3 Along(float yaw) { return {std::sin(glm::radians(yaw)), 0, std::cos(glm::radians(yaw))}; }
bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(glm::quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Records what the motor does over many frames. The three fields gather over each Walk in a test,
// so a test that judges one stretch alone must clear the field it reads first.
class MotorTest : public CharacterFixture {
protected:
    /// Walks the motor's root along `velocity` for `seconds` of 60 Hz frames, counting footfalls
    /// and checking that the feet never swing together.
    void Walk(CharacterMotor* m, glm::vec3 velocity, float seconds) {
        // Each call adds a listener, so the test that counts landings walks its motor once; those
        // that walk again look only at whether falls is empty or at its first entry.
        m->Footfall.Add([this](glm::vec3 at) { falls.push_back(at); });
        const float dt = 1.0f / 60;
        for (float t = 0; t < seconds; t += dt) {
            Node& root = m->GetNode();
            // The root is moved and the velocity set before Solve, so the motor places the feet
            // for where the body stands in this frame, not in the last one.
            root.SetPosition(root.Position() + velocity * dt);
            m->Velocity = velocity;
            m->Solve(dt);
            both |= m->LeftFoot().swinging && m->RightFoot().swinging;
            // Sampled after every solve, so an overshoot in the middle of a turn counts even when
            // the hips settle correctly at the end.
            maxHipOff = std::max(maxHipOff, std::abs(DeltaAngle(m->AimYaw, m->HipYaw())));
        }
    }
    std::vector<glm::vec3> falls;
    bool both = false;
    float maxHipOff = 0;
};
}   // namespace

TEST_F(MotorTest, StandingStillRaisesNoFootfallUntilTheRootDriftsPastTheTrigger) {
    CharacterMotor* m = Motor({1, 0, 2}, 30);
    Walk(m, glm::vec3(0), 3);
    EXPECT_TRUE(falls.empty());
    EXPECT_FALSE(m->LeftFoot().swinging || m->RightFoot().swinging);
    // Nudged by less than 0.26 the feet stay; further, one foot steps and lands once.
    m->GetNode().SetPosition(m->GetNode().Position() + glm::vec3(0.2f, 0, 0));
    // Both nudges are shorter than the trigger on their own, 0.2 and 0.15. The step after the
    // second shows that drift is measured from where the feet were planted: 0.35 in total.
    Walk(m, glm::vec3(0), 1);
    EXPECT_TRUE(falls.empty());
    m->GetNode().SetPosition(m->GetNode().Position() + glm::vec3(0.15f, 0, 0));
    Walk(m, glm::vec3(0), 1);
    // Must be an ASSERT: the next line reads falls[0], which an empty list does not have.
    ASSERT_FALSE(falls.empty());
    EXPECT_FLOAT_EQ(falls[0].y, 0) << "a foot lands on the floor";
}

TEST_F(MotorTest, WalkingStepsOneFootAtATimeAndEachLandingIsAFootfall) {
    CharacterMotor* m = Motor({0, 0, 0}, 0);
    Walk(m, {0, 0, 1.6f}, 4);
    EXPECT_FALSE(both) << "both feet were in the air at once";
    // 6.4 m at a trigger of about 0.28 m: a dozen steps or more, alternating sides.
    ASSERT_GE(falls.size(), 12u);
    // The sign of x tells which foot landed. Measuring both landings from the root's final
    // position is sound because the walk runs along z, which leaves the root's x unchanged.
    int sameSide = 0;
    for (size_t i = 1; i < falls.size(); ++i) {
        glm::vec3 side = falls[i] - m->GetNode().Position();
        glm::vec3 prev = falls[i - 1] - m->GetNode().Position();
        sameSide += (side.x > 0) == (prev.x > 0);
    }
    EXPECT_LE(sameSide, 1) << "steps alternate between the feet";
    EXPECT_NEAR(m->FootPos(m->LeftFoot()).y, 0, 0.13f);
}

// Checks where the hips settle for a given walking direction, and that they keep to the 48 degree
// limit on the way there.
TEST_F(MotorTest, WalkingBackwardsTurnsTheHipsBackTowardTheAimNeverMoreThan48Off) {
    struct Case {
        float heading;   // of the velocity, degrees from the aim
        float hips;      // where the hips settle, degrees from the aim
    };
    // For a backward heading the hips take the opposite direction, then the limit applies: 150 -
    // 180 = -30 is kept, while 110 - 180 = -70 is held at -48. A heading of 100 still counts as
    // forward and is held at +48, so the switch lies between 100 and 110.
    const Case cases[] = {{180, 0}, {150, -30}, {-150, 30}, {110, -48}, {100, 48}, {60, 48}, {30, 30}};
    for (const Case& c : cases) {
        const float aim = 40;
        CharacterMotor* m = Motor({0, 0, 0}, aim);
        // Without this reset a breach of the limit in one case would be reported against each
        // later case as well.
        maxHipOff = 0;
        Walk(m, Along(aim + c.heading) * 1.4f, 1.5f);
        EXPECT_NEAR(DeltaAngle(aim, m->HipYaw()), c.hips, 0.5f) << "heading " << c.heading;
        EXPECT_LE(maxHipOff, 48.001f) << "heading " << c.heading;
    }
}

// SnapPose has to skip the blend entirely, so that a figure placed in a chair is seated in its
// first drawn frame instead of sinking into it.
TEST_F(MotorTest, SeatedSnapPoseSitsInTheFirstFrameAndNeverSteps) {
    CharacterMotor* m = Motor({0, 0, 0}, 90);
    m->Pose = BodyPose::Sit;
    m->SnapPose();
    m->Solve(1.0f / 60);
    EXPECT_FLOAT_EQ(m->SitBlend(), 1);
    EXPECT_NEAR(m->rig->hips->Position().y, 0.52f, 0.006f);
    // Without the snap the same pose only begins to blend.
    CharacterMotor* blended = Motor({3, 0, 0}, 90);
    blended->Pose = BodyPose::Sit;
    blended->Solve(1.0f / 60);
    // The blend grows by 3.2 a second, about 0.053 in this one frame; sitting down fully would
    // take some 0.31 s.
    EXPECT_NEAR(blended->SitBlend(), 3.2f / 60, 1e-5f);
    EXPECT_GT(blended->rig->hips->Position().y, 0.8f);
    // A seated or kneeling figure pulled along does not step.
    for (BodyPose pose : {BodyPose::Sit, BodyPose::Kneel}) {
        // Pulled one metre sideways, a standing figure would pass the step trigger several times
        // over, so an empty list shows that the pose is what holds the feet.
        CharacterMotor* s = Motor({0, 0, 5}, 0);
        s->Pose = pose;
        s->SnapPose();
        falls.clear();
        Walk(s, {1, 0, 0}, 1);
        EXPECT_TRUE(falls.empty());
    }
}

// Two motors get the same start, shift and kick; one is then solved with half a second and the
// other with the cap. The 0.6 m shift is past the step trigger, so the compared swing times come
// from a foot in motion.
TEST_F(MotorTest, AFrameLongerThanTheCapIsSolvedAsTheCap) {
    CharacterMotor* a = Motor({0, 0, 0}, 0);
    CharacterMotor* b = Motor({0, 0, 0}, 0);
    for (CharacterMotor* m : {a, b}) {
        m->Velocity = {0, 0, 2};
        m->GetNode().SetPosition({0, 0, 0.6f});
        m->Kick(1);
    }
    a->Solve(0.5f);
    b->Solve(CharacterMotor::MaxStep);
    // Exact equality is meant here: once the long frame is cut to the cap, both motors do the same
    // arithmetic on the same numbers. A tolerance could hide a part that still used the uncut
    // time.
    EXPECT_EQ(a->RightFoot().t, b->RightFoot().t);
    EXPECT_EQ(a->LeftFoot().t, b->LeftFoot().t);
    EXPECT_EQ(a->Recoil(), b->Recoil());
    EXPECT_EQ(a->rig->hips->Position(), b->rig->hips->Position());
    EXPECT_EQ(a->rig->handL->Position(), b->rig->handL->Position());
    // Nothing happens on an empty frame, or before Bind.
    glm::vec3 hips = a->rig->hips->Position();
    a->Solve(0);
    EXPECT_EQ(a->rig->hips->Position(), hips);
    // Figure gives a rig without a motor, so the motor added here has not been bound and Solve
    // must leave the skeleton as it was.
    CharacterRig* unbound = Figure({5, 0, 0});
    auto* idle = unbound->GetNode().AddComponent<CharacterMotor>();
    glm::vec3 rest = unbound->hips->Position();
    idle->Solve(0.02f);
    EXPECT_EQ(unbound->hips->Position(), rest);
}

TEST_F(MotorTest, WithoutAWeaponTheHandsHangAtTheSidesAndTheRecoilSpringStillRuns) {
    CharacterMotor* m = Motor({0, 0, 0}, 0);
    ASSERT_EQ(m->rig->weapon, nullptr);
    m->Kick(1);
    m->Solve(1.0f / 60);
    float first = m->Recoil();
    EXPECT_GT(first, 0.2f);
    // 120 frames are two seconds, long enough for the spring to come to rest from a kick of 1.
    for (int i = 0; i < 120; ++i) m->Solve(1.0f / 60);
    EXPECT_LT(std::abs(m->Recoil()), 0.01f) << "the spring settles";
    glm::vec3 chest = m->rig->chest->Position();
    for (Node* hand : {m->rig->handL, m->rig->handR}) {
        glm::vec3 h = hand->Position();
        EXPECT_TRUE(Finite(h));
        EXPECT_LT(h.y, chest.y - 0.3f) << hand->Name() << " hangs down";
        EXPECT_GT(std::abs(h.x - chest.x), 0.15f) << hand->Name() << " beside the body";
        EXPECT_LT(std::abs(h.z - chest.z), 0.15f);
    }
    // Left at lower x and right at higher x holds because the figure faces +z with an aim of 0;
    // another aim would need these offsets turned with it.
    EXPECT_LT(m->rig->handL->Position().x, chest.x);
    EXPECT_GT(m->rig->handR->Position().x, chest.x);
}

TEST_F(MotorTest, WithAWeaponTheHandsTakeItsGripsAndRotation) {
    CharacterMotor* m = Motor({0, 0, 0}, 25);
    // A bare node stands in for the gun. The grips are points in its local space, so
    // TransformPoint gives the world positions the hands must reach wherever the motor has put the
    // gun.
    Node* gun = scene.CreateNode("Gun", &m->GetNode());
    m->rig->weapon = gun;
    m->rig->gripR = {0.008f, 0, -0.045f};
    m->rig->gripL = {-0.032f, 0.045f, 0.28f};
    for (int i = 0; i < 30; ++i) m->Solve(1.0f / 60);
    EXPECT_LT(glm::length(m->rig->handR->Position() - gun->TransformPoint(m->rig->gripR)), 1e-3f);
    EXPECT_LT(glm::length(m->rig->handL->Position() - gun->TransformPoint(m->rig->gripL)), 1e-3f);
    EXPECT_LT(glm::length(gun->Forward() - Along(25)), 0.02f) << "shouldered along the aim";
    // A quaternion and its negative are the same rotation, hence the absolute value. The dot is
    // the cosine of half the angle between the two, so 1e-4 allows about 1.6 degrees.
    float dot = std::abs(glm::dot(m->rig->handR->Rotation(), gun->Rotation()));
    EXPECT_NEAR(dot, 1, 1e-4f);
}

// The limb is two nodes and an end, each the child of the one before, so turning the upper two
// carries the end along. With lengths of 0.3 and 0.27 it can reach from 0.03 to 0.57 from the
// shoulder.
TEST_F(MotorTest, ALimbTargetOutOfReachLeavesTheLimbStraightAndFinite) {
    Node* upper = scene.CreateNode("Upper");
    upper->SetPosition({0, 1.4f, 0});
    Node* lower = scene.CreateNode("Lower", upper);
    lower->SetLocalPosition({0, -0.3f, 0});
    Node* end = scene.CreateNode("End", lower);
    end->SetLocalPosition({0, -0.27f, 0});
    const glm::vec3 pole{1, 0, 0}, front{0, 0, 1};
    struct Case {
        glm::vec3 target;
        bool straight;
    };
    const Case cases[] = {
        {{0.3f, 0.6f, 1.5f}, true},           // far out of reach
        {{0, 1.4f, 0}, false},                // at the shoulder itself
        {{0, 1.4f - 0.03f, 0}, false},        // closer than the limbs can fold
        {{0.0f, 1.4f - 0.3f, 0.2f}, false},   // within reach
        {{0.0f, 1.4f + 0.57f, 0.0f}, true},   // straight up along the pole's normal
        {{1.0f, 1.4f, 0.0f}, true},           // along the pole itself
    };
    // The nodes are not reset between cases, so each solve starts from the pose the last one left
    // and must not depend on it.
    for (const Case& c : cases) {
        SolveLimb(upper, lower, 0.3f, 0.27f, c.target, pole, front);
        glm::vec3 e = end->Position();
        EXPECT_TRUE(Finite(e) && Finite(upper->Rotation()) && Finite(lower->Rotation()));
        glm::vec3 a = glm::normalize(lower->Position() - upper->Position());
        glm::vec3 b = glm::normalize(e - lower->Position());
        if (c.straight) {
            // held 2 mm short of full reach: a bend of ten degrees at most
            EXPECT_GT(glm::dot(a, b), 0.98f) << "the limb is straight";
            glm::vec3 toward = glm::normalize(c.target - upper->Position());
            EXPECT_GT(glm::dot(a, toward), 0.99f) << "and points at the target";
        } else if (glm::length(c.target - upper->Position()) > 0.1f) {
            EXPECT_LT(glm::length(e - c.target), 1e-3f) << "a reachable target is reached";
        }
        EXPECT_NEAR(glm::length(lower->Position() - upper->Position()), 0.3f, 1e-4f);
    }
}

// Motor a is the control: its zero push must change nothing, and normalising that direction
// unguarded would give NaN. Both are solved alike, so the difference between the chests is the
// push on b alone.
TEST_F(MotorTest, HitReactFlinchesAwayAndAZeroDirectionDoesNothing) {
    CharacterMotor* a = Motor({0, 0, 0}, 0);
    CharacterMotor* b = Motor({0, 0, 0}, 0);
    a->Solve(1.0f / 60);
    b->Solve(1.0f / 60);
    a->HitReact({0, 0, 0}, 3);
    b->HitReact({0, 0, 4}, 1);   // a push along +z
    for (int i = 0; i < 6; ++i) {
        a->Solve(1.0f / 60);
        b->Solve(1.0f / 60);
    }
    glm::vec3 upA = a->rig->chest->Up(), upB = b->rig->chest->Up();
    EXPECT_TRUE(Finite(upA));
    // Up vectors have length one, so 0.05 along z is a tilt of roughly three degrees.
    EXPECT_GT(glm::dot(upB - upA, glm::vec3(0, 0, 1)), 0.05f) << "the pushed chest tips along the push";
}
