#pragma once
// The procedural body every figure uses. No animation clips: each frame, after the owners have
// written their inputs, the motor steps the feet, sets the hips' height, lean and heading,
// twists spine, chest, neck and head toward the aim, holds the weapon in front of the chest,
// and bends arms and legs with a two-bone solve. It never moves the character's root (the
// owner does, through its capsule); it only poses the bones around it. The floor is y = 0.
//
//     motor->AimYaw = yaw;              // before Bind
//     motor->Bind(rig);
//     motor->Velocity = v;              // every frame, from the owner
//     motor->Footfall.Add([](glm::vec3 at) { ... });
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "game/actors/BodyPose.h"

class CharacterRig;

class CharacterMotor final : public Component {
public:
    /// One foot: where it rests, and its current step.
    struct Foot {
        glm::vec3 plant{0};         ///< where the foot rests
        glm::vec3 from{0}, to{0};   ///< start and target of the current step
        float t = 0;                ///< step progress 0..1
        bool swinging = false;
        float yaw = 0;   ///< degrees, heading of the current or last step
    };

    static constexpr float StanceWide = 1.45f;   ///< feet stand this many hip offsets apart at rest
    static constexpr float MaxStep = 0.05f;      ///< s: a longer frame is solved as this long

    int LateExecutionOrder() const override { return 100; }
    void LateUpdate() override;   ///< Solve with this frame's game time step

    /// Measures the rig from its bind pose and plants both feet under it. Set AimYaw first.
    void Bind(CharacterRig* r);
    /// Jumps to the seated or kneeling pose of `Pose` without a blend (a character placed seated).
    void SnapPose();
    /// Weapon recoil impulse.
    void Kick(float strength);
    /// Flinch away along `worldDir` (a zero direction does nothing).
    void HitReact(glm::vec3 worldDir, float strength);
    /// One frame of the solve for a frame of `frameDelta` seconds (capped at MaxStep); nothing
    /// before Bind, without a rig, or for a step ≤ 0.
    void Solve(float frameDelta);

    /// Raised with the landing position each time a swinging foot completes its step.
    Event<glm::vec3> Footfall;

    // inputs, written by the owner every frame or on events
    CharacterRig* rig = nullptr;
    glm::vec3 Velocity{0};   ///< m/s, world
    float AimYaw = 0;        ///< degrees about the vertical, 0 = +Z
    float Raise = 1;         ///< 0 weapon at low ready, 1 shouldered
    BodyPose Pose = BodyPose::Stand;
    bool Stunned = false;
    bool HandsUp = false;
    float ReloadPhase = -1;   ///< 0..1 while reloading; < 0 not running
    float ThrowPhase = -1;    ///< 0..1 while throwing; < 0 not running
    float KickPhase = -1;     ///< 0..1 while kicking a door; < 0 not running

    // read-outs of the solve (tests, debug views)
    const Foot& LeftFoot() const { return left; }
    const Foot& RightFoot() const { return right; }
    float HipYaw() const { return hipYaw; }
    float Recoil() const { return recoil; }
    float SitBlend() const { return sit; }
    float KneelBlend() const { return kneel; }
    bool Ready() const { return ready; }
    /// A foot's position now: its plant, or along its step with the lift.
    glm::vec3 FootPos(const Foot& f) const;

private:
    void UpdateHips(float dt, float speed);
    void UpdateFeet(float dt, float speed);
    void Advance(Foot& f, glm::vec3 wanted, float dt, float stepTime);
    glm::vec3 Wanted(bool leftFoot, float stepTime, float speed) const;
    float SolveBody(float dt, float speed);   ///< returns the swing (−1, 0, +1)
    void SolveWeapon(float dt, float swing);
    void SolveArms();
    void SolveLegs(float speed);
    glm::vec3 ReloadHand(float t, glm::vec3 rest) const;
    glm::vec3 ThrowHand(float t, glm::vec3 rest) const;

    // state
    Foot left, right;
    bool stepLeftNext = false;
    float hipYaw = 0;
    glm::vec3 leanVel{0}, lean{0}, hitLean{0}, hitLeanVel{0};
    float recoil = 0, recoilVel = 0, raiseSmooth = 1;
    float crouch = 0, sit = 0, kneel = 0, stunBlend = 0, handsBlend = 0, breathing = 0;
    // bind-pose measures
    float upperLenL = 0, lowerLenL = 0, upperLenR = 0, lowerLenR = 0, thighLen = 0, shinLen = 0;
    float hipBindY = 0, ankleBindY = 0;
    glm::vec3 hipOffsetL{0}, hipOffsetR{0};
    bool ready = false;
    // this frame's weapon pose, world (valid while the rig holds a weapon)
    glm::vec3 weaponPos{0};
    glm::quat weaponRot{1, 0, 0, 0};
};

/// The two-bone solve: bends `upper` and `lower` (lengths l1, l2) so that the end of `lower`
/// reaches `target`, the middle joint toward `pole`; `front` is the fallback hint and the
/// bones' +Z direction. A target out of reach leaves the limb straight toward it.
void SolveLimb(Node* upper, Node* lower, float l1, float l2, glm::vec3 target, glm::vec3 pole, glm::vec3 front);
