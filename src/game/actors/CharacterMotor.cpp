/*
 * Poses a character by calculation each frame, from its aim, velocity, body pose and action
 * phases. Bind measures the rig and plants the feet; until it succeeds, Solve does nothing. Solve
 * eases the blend weights and then places hips, feet, trunk, weapon, arms and legs in that order,
 * because later steps read positions that earlier ones have set. Planted feet are kept in world
 * space, so they stay put while the body moves over them, and SolveLimb bends the arms and legs to
 * reach their targets.
 */
#include "game/actors/CharacterMotor.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <numbers>

#include "engine/scene/Time.h"
#include "game/actors/CharacterRig.h"

namespace {
constexpr glm::vec3 Up{0, 1, 0};
constexpr float Pi = std::numbers::pi_v<float>;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Eases in and out with zero slope at both ends: 0.25 gives about 0.16, 0.5 gives 0.5.
float Smooth(float u) {
    u = Clamp01(u);
    return u * u * (3 - 2 * u);
}
// Lands exactly on `b` instead of creeping towards it, so a blend really reaches 0 and tests such
// as `sit <= 0` become true again.
float MoveTowards(float a, float b, float d) { return std::abs(b - a) <= d ? b : a + (b > a ? d : -d); }
/// b − a wrapped into (−180, 180].
float DeltaAngle(float a, float b) {
    // From 170 to −170 the remainder is −340, which wraps to 20: the short way round.
    float d = std::fmod(b - a, 360.0f);
    if (d <= -180) d += 360;
    if (d > 180) d -= 360;
    return d;
}
glm::quat Yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), Up); }
/// Roll about z first, then pitch about x, then yaw about y; degrees.
glm::quat Euler(float x, float y, float z) {
    return glm::angleAxis(glm::radians(y), Up) * glm::angleAxis(glm::radians(x), glm::vec3(1, 0, 0)) *
           glm::angleAxis(glm::radians(z), glm::vec3(0, 0, 1));
}
// Rises over 0.12 from `a` and falls over the last 0.12 before `b`. With 0.06 and 0.94 it is fully
// on from 0.18 to 0.82.
float Bell(float t, float a, float b) { return Smooth((t - a) / 0.12f) * (1 - Smooth((t - (b - 0.12f)) / 0.12f)); }
glm::vec3 Flat(glm::vec3 v) { return {v.x, 0, v.z}; }
float FlatLength(glm::vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }
void SpringVec(glm::vec3& x, glm::vec3& v, glm::vec3 target, float k, float c, float dt) {
    // Velocity is updated first and the position then moves by the new value, which keeps the
    // spring steadier than the other order. The exponential damping shrinks the velocity without
    // ever reversing it, however large c × dt is.
    v = std::exp(-c * dt) * (v + (target - x) * k * dt);
    x += v * dt;
}

/// `v` made perpendicular to the unit `axis`, unit length; zero when it degenerates.
glm::vec3 Perpendicular(glm::vec3 v, glm::vec3 axis) {
    glm::vec3 p = v - axis * glm::dot(v, axis);
    float len = glm::length(p);
    return len < 1e-5f ? glm::vec3(0) : p / len;
}

/// Turns `bone` so that its +Y runs along −along and its +Z toward `frontHint`.
void Point(Node* bone, glm::vec3 along, glm::vec3 frontHint) {
    float len = glm::length(along);
    // Written as a negation so that a NaN length is also turned away; the bone then keeps its
    // rotation.
    if (!(len > 1e-6f)) return;
    glm::vec3 y = -along / len;
    glm::vec3 z = Perpendicular(frontHint, y);
    // A hint parallel to the bone gives no direction, so fixed axes step in. The bone cannot be
    // parallel to both z and x, so one of them works.
    if (z == glm::vec3(0)) z = Perpendicular(glm::vec3(0, 0, 1), y);
    if (z == glm::vec3(0)) z = Perpendicular(glm::vec3(1, 0, 0), y);
    glm::vec3 x = glm::cross(y, z);
    bone->SetRotation(glm::normalize(glm::quat_cast(glm::mat3(x, y, z))));
}
}   // namespace

// Two-bone reach: the middle joint is placed by triangle geometry on the side that `pole` points
// to, and both bones are then aimed. The upper bone goes first because turning it carries the
// lower one along.
void SolveLimb(Node* upper, Node* lower, float l1, float l2, glm::vec3 target, glm::vec3 pole, glm::vec3 front) {
    if (!upper || !lower) return;
    glm::vec3 origin = upper->Position();
    glm::vec3 toward = target - origin;
    float dist = glm::length(toward);
    glm::vec3 dir = dist > 1e-6f ? toward / dist : glm::vec3(0, -1, 0);
    // Keeps the reach within what the bones can span. Lengths 0.30 and 0.25 allow 0.052 to 0.548,
    // so the limb stays slightly bent and the division by d below cannot hit zero. The outer max
    // keeps the bounds in order for std::clamp.
    float lo = std::abs(l1 - l2) + 0.002f, hi = std::max(l1 + l2 - 0.002f, lo);
    float d = std::clamp(dist, lo, hi);
    glm::vec3 p = Perpendicular(pole, dir);
    if (p == glm::vec3(0)) p = Perpendicular(front, dir);
    if (p == glm::vec3(0)) p = Perpendicular(glm::vec3(0, 0, 1), dir);
    if (p == glm::vec3(0)) p = Perpendicular(glm::vec3(1, 0, 0), dir);
    // `a` is how far along the line to the target the joint lies, `h` how far off it. Two bones of
    // 0.5 and d = 0.6 give a = 0.3 and h = 0.4.
    float a = (l1 * l1 - l2 * l2 + d * d) / (2 * d);
    float h = std::sqrt(std::max(l1 * l1 - a * a, 0.0f));
    glm::vec3 elbow = origin + dir * a + p * h;
    Point(upper, elbow - origin, front);
    // Aims at the clamped end point, so an out-of-reach target leaves the limb stretched towards
    // it.
    Point(lower, origin + dir * d - elbow, front);
}

// ---- inputs ------------------------------------------------------------------------------

void CharacterMotor::Bind(CharacterRig* r) {
    rig = r;
    ready = false;
    if (!rig || !rig->Complete()) return;
    // Each bone length is read from the local offset of the next joint. The left leg is measured
    // for both legs.
    upperLenL = glm::length(rig->foreL->LocalPosition());
    lowerLenL = glm::length(rig->handL->LocalPosition());
    upperLenR = glm::length(rig->foreR->LocalPosition());
    lowerLenR = glm::length(rig->handR->LocalPosition());
    thighLen = glm::length(rig->shinL->LocalPosition());
    shinLen = glm::length(rig->footL->LocalPosition());
    hipBindY = rig->hips->LocalPosition().y;
    // Height of the ankle above the root with the legs hanging straight: hips at 0.95, a thigh
    // offset of −0.05 and lengths 0.42 and 0.40 leave 0.08. SolveLegs adds it to the foot targets,
    // which lie at ground level.
    ankleBindY = hipBindY + rig->thighL->LocalPosition().y - thighLen - shinLen;
    hipOffsetL = rig->thighL->LocalPosition();
    hipOffsetR = rig->thighR->LocalPosition();

    hipYaw = AimYaw;
    glm::vec3 root = rig->GetNode().Position();
    glm::quat aim = Yaw(AimYaw);
    left = Foot{};
    right = Foot{};
    // The feet start slightly staggered, the left a little ahead and the right a little behind, as
    // in Wanted, so an idle character has no reason to step at once.
    left.plant = root + aim * glm::vec3(hipOffsetL.x * StanceWide, 0, 0.02f);
    right.plant = root + aim * glm::vec3(hipOffsetR.x * StanceWide, 0, -0.03f);
    left.from = left.to = left.plant;
    right.from = right.to = right.plant;
    left.yaw = right.yaw = AimYaw;
    ready = true;
}

// Sets the blends to their end values, skipping the roughly 0.3 seconds that Solve takes to ease
// them. The bones follow at the next Solve.
void CharacterMotor::SnapPose() {
    sit = Pose == BodyPose::Sit ? 1.0f : 0.0f;
    kneel = Pose == BodyPose::Kneel ? 1.0f : 0.0f;
}

// Adds to the recoil velocity, not the offset, so quick shots build on one another and the spring
// in SolveWeapon brings the weapon back.
void CharacterMotor::Kick(float strength) { recoilVel += 26 * strength; }

void CharacterMotor::HitReact(glm::vec3 worldDir, float strength) {
    float len = glm::length(worldDir);
    if (!(len > 1e-6f)) return;
    // Only the direction of `worldDir` counts; its length is divided out and `strength` sets the
    // push.
    hitLeanVel += worldDir / len * strength * 5.5f;
}

// ---- the solve ---------------------------------------------------------------------------

void CharacterMotor::LateUpdate() { Solve(Time::deltaTime); }

void CharacterMotor::Solve(float frameDelta) {
    if (!ready || !rig) return;
    // A long frame is cut to MaxStep so that the springs and steps are not pushed too far at once.
    // A zero or negative step leaves the pose as it was.
    float dt = std::min(frameDelta, MaxStep);
    if (!(dt > 0)) return;
    float speed = FlatLength(Velocity);

    sit = MoveTowards(sit, Pose == BodyPose::Sit ? 1.0f : 0.0f, 3.2f * dt);
    kneel = MoveTowards(kneel, Pose == BodyPose::Kneel ? 1.0f : 0.0f, 3.2f * dt);
    stunBlend = MoveTowards(stunBlend, Stunned ? 1.0f : 0.0f, 7 * dt);
    handsBlend = MoveTowards(handsBlend, HandsUp ? 1.0f : 0.0f, 6 * dt);
    raiseSmooth = MoveTowards(raiseSmooth, Raise, 7 * dt);
    breathing += dt * (0.3f * speed + 1.7f);
    // The knees bend more at rest: the goal is 0.6 standing still, 0.425 at speed 2 and 0.25 from
    // speed 4 up. The exponential factor makes the easing nearly independent of the frame rate.
    crouch += (Clamp01(1 - 0.25f * speed) * 0.35f + 0.25f - crouch) * Clamp01(1 - std::exp(-7 * dt));

    UpdateHips(dt, speed);
    UpdateFeet(dt, speed);
    float swing = SolveBody(dt, speed);
    SolveWeapon(dt, swing);
    SolveArms();
    SolveLegs(speed);
}

void CharacterMotor::UpdateHips(float dt, float speed) {
    float target = AimYaw;
    if (speed > 0.3f && sit <= 0) {
        float heading = glm::degrees(std::atan2(Velocity.x, Velocity.z));
        float off = DeltaAngle(AimYaw, heading);
        // Walking backwards must not twist the hips round: a heading 170 degrees off the aim
        // becomes −10, and the legs step in reverse. A sidestep at 90 is limited to 48.
        if (std::abs(off) > 105) off -= off > 0 ? 180.0f : -180.0f;   // backwards: the hips turn back
        off = std::clamp(off, -48.0f, 48.0f);
        target = AimYaw + off;
    }
    // Eases along the wrapped difference, so the hips turn the short way across ±180.
    hipYaw += DeltaAngle(hipYaw, target) * Clamp01(1 - std::exp(-11 * dt));
}

glm::vec3 CharacterMotor::Wanted(bool leftFoot, float stepTime, float speed) const {
    glm::vec3 root = rig->GetNode().Position();
    // The stance narrows with speed, by 0.2 at speed 0.4 and by 0.4 from 0.8 up.
    float n = Clamp01(speed / 0.8f) * 0.4f;
    glm::vec3 offset = leftFoot ? glm::vec3(hipOffsetL.x * (StanceWide - n), 0, 0.02f)
                                : glm::vec3(hipOffsetR.x * (StanceWide - n), 0, -0.03f);
    // Leads the body by most of a step's travel, so the foot comes down about where the body will
    // be by then.
    glm::vec3 w = root + Yaw(hipYaw) * offset + Velocity * stepTime * 0.92f;
    w.y = root.y;
    return w;
}

void CharacterMotor::UpdateFeet(float dt, float speed) {
    if (sit > 0.01f || kneel > 0.01f) {
        // Drops any step in progress. The plants are kept, and SolveLegs blends from them to the
        // seated or kneeling positions.
        left.swinging = right.swinging = false;
        return;
    }
    float s = Clamp01(speed / 4.5f);
    float stepTime = 0.34f - 0.15f * s;
    // How far a planted foot may lag before it steps. At speed 4.5 a step takes 0.19 and starts at
    // 0.5; at rest the limit is 0.26, so small shifts do not make the character shuffle.
    float trigger = speed > 0.15f ? 0.16f + 0.34f * s : 0.26f;
    glm::vec3 wantL = Wanted(true, stepTime, speed), wantR = Wanted(false, stepTime, speed);
    // A step starts only while both feet are planted, so the two are not in the air together.
    if (!left.swinging && !right.swinging) {
        float dL = FlatLength(left.plant - wantL), dR = FlatLength(right.plant - wantR);
        if (std::max(dL, dR) > trigger) {
            // Favours alternating feet without forcing it. With dL = 0.3 and dR = 0.4, the left
            // steps on its turn (0.3 > 0.22) and the right otherwise (0.3 < 0.64); a left foot
            // lagging far enough may still step twice running.
            float weighted = dR * (stepLeftNext ? 0.55f : 1.6f);
            Foot& f = dL > weighted ? left : right;
            f.from = f.plant;
            f.to = &f == &left ? wantL : wantR;
            f.t = 0;
            f.swinging = true;
            f.yaw = hipYaw;
            stepLeftNext = &f == &right;
        }
    }
    if (left.swinging) Advance(left, wantL, dt, stepTime);
    if (right.swinging) Advance(right, wantR, dt, stepTime);
}

void CharacterMotor::Advance(Foot& f, glm::vec3 wanted, float dt, float stepTime) {
    f.t += dt / stepTime;
    // The landing point keeps following the wanted one in mid-step, so a change of speed or
    // direction still counts.
    f.to += (wanted - f.to) * Clamp01(1 - std::exp(-16 * dt));
    if (f.t >= 1) {
        f.t = 1;
        f.plant = f.to;
        f.swinging = false;
        // Raised once per completed step, after the foot is already marked as planted; a step
        // dropped by sitting or kneeling raises nothing.
        Footfall.Invoke(f.plant);
    }
}

glm::vec3 CharacterMotor::FootPos(const Foot& f) const {
    if (!f.swinging) return f.plant;
    float e = Smooth(f.t);
    glm::vec3 p = f.from + (f.to - f.from) * e;
    float speed = FlatLength(Velocity);
    // The height follows a half sine wave, zero at both ends and highest at mid-step: 0.07 when
    // slow, 0.12 from speed 4.5 up.
    p.y = f.from.y + std::sin(Pi * f.t) * (0.07f + 0.05f * std::min(speed / 4.5f, 1.0f));
    return p;
}

float CharacterMotor::SolveBody(float dt, float speed) {
    // 1 while the right foot is in the air, −1 for the left and 0 with both down. The chest and
    // the weapon sway by it.
    float swing = (right.swinging ? 1.0f : 0.0f) - (left.swinging ? 1.0f : 0.0f);
    glm::vec3 root = rig->GetNode().Position();
    glm::vec3 footL = FootPos(left), footR = FootPos(right);
    float lift = std::max(footL.y, footR.y) - root.y;
    glm::quat aim = Yaw(AimYaw);
    glm::vec3 fwd = aim * glm::vec3(0, 0, 1);
    glm::vec3 base = root;
    if (sit <= 0.01f && kneel <= 0.01f) {
        glm::vec3 mid = (footL + footR) * 0.5f;
        // Shifts the hips a third of the way towards the point between the feet, so the weight
        // follows the steps.
        base += Flat(mid - root) * 0.35f;
    }
    if (sit > 0) base -= fwd * sit * 0.06f;

    float s = Clamp01(speed / 4.5f);
    // Crouch lowers the hips, by 0.088 at 0.6. The last term dips them further with both feet down
    // and fades as a foot rises, so the body bobs with the steps.
    float h = hipBindY - 0.055f * (crouch + 1) - (1 - 6 * lift) * (0.016f + 0.03f * s);
    // Sitting and kneeling pull the hips to fixed heights above the root, whatever the stance
    // gave.
    h += (0.52f - h) * Clamp01(sit);
    h += (0.5f - h) * Clamp01(kneel);
    h += std::sin(breathing) * 0.004f;
    rig->hips->SetPosition(base + Up * h);

    SpringVec(lean, leanVel, Velocity * 0.032f, 70, 12, dt);
    SpringVec(hitLean, hitLeanVel, glm::vec3(0), 90, 10, dt);
    glm::vec3 L = lean + hitLean;
    // Tilts the body towards L in world axes: z becomes pitch and x becomes roll. It is multiplied
    // in from the left, so the tilt does not turn with the yaw.
    glm::quat leanRot = Euler(34 * L.z, 0, -34 * L.x);

    rig->hips->SetRotation(leanRot * Yaw(hipYaw));
    float bend = crouch * 16 + 6 + sit * 8 + stunBlend * 14;
    float twist = DeltaAngle(hipYaw, AimYaw);
    // The turn from hips to aim is spread up the trunk: the spine takes 55 percent of it and the
    // chest the rest. Neck and head leave out leanRot, so the gaze stays level while the body
    // leans.
    rig->spine->SetRotation(leanRot * Yaw(hipYaw + 0.55f * twist) * Euler(0.5f * bend, 0, 0));
    float shake = stunBlend * std::sin(7 * static_cast<float>(Time::time)) * 9;
    rig->chest->SetRotation(leanRot * Yaw(AimYaw + shake) * Euler(bend - 3 * recoil, 0, 2.2f * swing));
    rig->neck->SetRotation(Yaw(AimYaw) * Euler(-4, 0, 0));
    rig->head->SetRotation(Yaw(AimYaw + 1.5f * shake) * Euler(4 + 18 * stunBlend, 0, 0));
    return swing;
}

void CharacterMotor::SolveWeapon(float dt, float swing) {
    // Runs before the weapon check because the chest pitches with `recoil` too. SolveBody has
    // already run by now, so the chest shows the value from the step before.
    recoilVel = std::exp(-20 * dt) * (recoilVel - 190 * recoil * dt);
    recoil += recoilVel * dt;
    if (!rig->weapon) return;
    glm::vec3 C = rig->chest->Position();
    glm::quat aim = Yaw(AimYaw);
    glm::vec3 fwd = aim * glm::vec3(0, 0, 1), right = aim * glm::vec3(1, 0, 0);
    // Stun lowers the weapon entirely and sitting limits it to a quarter: raised fully while
    // seated, r is 0.25.
    float r = Clamp01(raiseSmooth * (1 - stunBlend) * (1 - 0.75f * sit));
    glm::vec3 readyPoint = C + aim * glm::vec3(0.10f, 0.11f, 0.20f);
    glm::vec3 lowPoint = C + aim * glm::vec3(0.14f, -0.13f, 0.17f);
    float bob = std::abs(swing) * 0.006f + std::sin(0.9f * breathing) * 0.004f;
    float sway = swing * 0.01f + std::cos(0.6f * breathing) * 0.003f;
    glm::vec3 pos = lowPoint + (readyPoint - lowPoint) * r + Up * bob + right * sway - fwd * 0.055f * recoil;
    glm::quat rot = glm::slerp(aim * Euler(27, -30, 0), aim, r) * Euler(-2.6f * recoil, 0, 0);
    if (ReloadPhase >= 0) {
        // A negative phase means no reload. During one, the weapon tilts and moves 80 percent of
        // the way to a point nearer the chest, then returns before the phase ends.
        float b = Bell(ReloadPhase, 0.06f, 0.94f);
        rot = glm::slerp(rot, rot * Euler(-16, -12, 34), b);
        glm::vec3 held = C + aim * glm::vec3(0.06f, -0.04f, 0.20f);
        pos += (held - pos) * Clamp01(0.8f * b);
    }
    // Kept for SolveArms and ReloadHand, which put the hands on the weapon where it stands this
    // frame.
    weaponPos = pos;
    weaponRot = glm::normalize(rot);
    rig->weapon->SetPositionAndRotation(weaponPos, weaponRot);
}

glm::vec3 CharacterMotor::ReloadHand(float t, glm::vec3 rest) const {
    glm::vec3 C = rig->chest->Position();
    glm::vec3 M = weaponPos + weaponRot * rig->magWell;
    glm::vec3 out = M - Up * 0.16f;
    glm::vec3 P = C + Yaw(AimYaw) * glm::vec3(-0.05f, -0.12f, 0.14f);
    auto mix = [](glm::vec3 a, glm::vec3 b, float u) { return a + (b - a) * Smooth(u); };
    // The hand goes from its grip to the magazine well, 0.16 below it, to a point at the body,
    // back to the well, waits there and returns. Each stretch starts where the one before ended
    // and is divided by its own duration, so the path has no jumps.
    if (t < 0.18f) return mix(rest, M, t / 0.18f);
    if (t < 0.34f) return mix(M, out, (t - 0.18f) / 0.16f);
    if (t < 0.52f) return mix(out, P, (t - 0.34f) / 0.18f);
    if (t < 0.74f) return mix(P, M, (t - 0.52f) / 0.22f);
    if (t < 0.84f) return M;
    return mix(M, rest, (t - 0.84f) / 0.16f);
}

glm::vec3 CharacterMotor::ThrowHand(float t, glm::vec3 rest) const {
    glm::vec3 C = rig->chest->Position();
    glm::quat aim = Yaw(AimYaw);
    glm::vec3 B = C + aim * glm::vec3(-0.3f, 0.12f, -0.2f);
    glm::vec3 R = C + aim * glm::vec3(-0.1f, 0.2f, 0.56f);
    if (t < 0.35f) return rest + (B - rest) * Smooth(t / 0.35f);
    // The forward swing is linear, unlike the eased wind-up and return, so the hand does not slow
    // down at either end of it.
    if (t < 0.55f) return B + (R - B) * Clamp01((t - 0.35f) / 0.2f);
    return R + (rest - R) * Smooth((t - 0.55f) / 0.45f);
}

void CharacterMotor::SolveArms() {
    glm::vec3 C = rig->chest->Position();
    glm::quat aim = Yaw(AimYaw);
    glm::vec3 fwd = aim * glm::vec3(0, 0, 1), right = aim * glm::vec3(1, 0, 0);
    glm::vec3 handR, handL;
    glm::quat rotR = aim, rotL = aim;
    if (rig->weapon) {
        handR = weaponPos + weaponRot * rig->gripR;
        handL = weaponPos + weaponRot * rig->gripL;
        rotR = rotL = weaponRot;
        if (ReloadPhase >= 0) handL = ReloadHand(std::min(ReloadPhase, 1.0f), handL);
    } else {
        handR = C + aim * glm::vec3(0.24f, -0.46f, 0.05f);
        handL = C + aim * glm::vec3(-0.24f, -0.46f, 0.05f);
    }
    // Applied after the reload, whose hand position becomes the rest point, so a throw overrides a
    // reload in progress.
    if (ThrowPhase >= 0) handL = ThrowHand(std::min(ThrowPhase, 1.0f), handL);
    glm::vec3 headPos = rig->head->Position();
    // Covering the face and raising the hands turn the fingers up.
    glm::quat upR = aim * glm::angleAxis(glm::radians(179.0f), glm::vec3(0, 0, 1));
    // The signs differ so that slerp turns the two hands in opposite directions. At exactly 180
    // degrees both ways round would be equally short and the side undefined.
    glm::quat upL = aim * glm::angleAxis(glm::radians(-179.0f), glm::vec3(0, 0, 1));
    if (stunBlend > 0) {
        glm::vec3 face = headPos + aim * glm::vec3(0, -0.02f, 0.11f);
        handR += (face + right * 0.05f - handR) * stunBlend;
        handL += (face - right * 0.05f - handL) * stunBlend;
        rotR = glm::slerp(rotR, upR, stunBlend);
        rotL = glm::slerp(rotL, upL, stunBlend);
    }
    // Comes after the stun blend, so fully raised hands win over covering the face.
    if (handsBlend > 0) {
        glm::vec3 top = headPos + Up * 0.1f;
        handR += (top + right * 0.1f - handR) * handsBlend;
        handL += (top - right * 0.1f - handL) * handsBlend;
        rotR = glm::slerp(rotR, upR, handsBlend);
        rotL = glm::slerp(rotL, upL, handsBlend);
    }
    glm::vec3 chestUp = rig->chest->Up();
    // The poles send the elbows outwards, down and a little back, following the chest's tilt
    // through chestUp.
    SolveLimb(rig->armR, rig->foreR, upperLenR, lowerLenR, handR, right * 0.9f - chestUp * 0.75f - fwd * 0.2f, fwd);
    SolveLimb(rig->armL, rig->foreL, upperLenL, lowerLenL, handL, -right * 0.75f - chestUp * 0.9f - fwd * 0.2f, fwd);
    // Set after the limbs are solved, because turning an arm carries its hand along.
    rig->handR->SetRotation(rotR);
    rig->handL->SetRotation(rotL);
}

void CharacterMotor::SolveLegs(float speed) {
    glm::vec3 root = rig->GetNode().Position();
    glm::quat aim = Yaw(AimYaw);
    glm::vec3 targetL = FootPos(left), targetR = FootPos(right);
    float yawL = left.yaw, yawR = right.yaw;
    auto toward = [](glm::vec3& p, glm::vec3 goal, float u) { p += (goal - p) * Clamp01(u); };
    auto turn = [](float& yaw, float goal, float u) { yaw += DeltaAngle(yaw, goal) * Clamp01(u); };
    // Blends the local targets and not the stored plants, so a character that stands up returns to
    // where its feet were planted.
    if (sit > 0) {
        toward(targetL, root + aim * glm::vec3(hipOffsetL.x * 1.3f, 0, 0.42f), sit);
        toward(targetR, root + aim * glm::vec3(hipOffsetR.x * 1.3f, 0, 0.46f), sit);
        turn(yawL, AimYaw, sit);
        turn(yawR, AimYaw, sit);
    }
    if (kneel > 0) {
        toward(targetL, root + aim * glm::vec3(hipOffsetL.x * 1.4f, 0, -0.34f), kneel);
        toward(targetR, root + aim * glm::vec3(hipOffsetR.x * 1.4f, 0, -0.34f), kneel);
        turn(yawL, AimYaw, kneel);
        turn(yawR, AimYaw, kneel);
    }
    // Only the right foot kicks, towards a point 0.62 up and 0.72 ahead of the root. It is held
    // there from phase 0.17 to 0.80 and then comes back.
    if (KickPhase >= 0) toward(targetR, root + aim * glm::vec3(0.05f, 0.62f, 0.72f), Bell(KickPhase, 0.05f, 0.92f));

    glm::quat hipsRot = rig->hips->Rotation();
    glm::vec3 hipsFwd = hipsRot * glm::vec3(0, 0, 1), hipsRight = hipsRot * glm::vec3(1, 0, 0);
    // The pole points ahead of the hips and slightly outwards, so the knees bend forwards and do
    // not knock together.
    SolveLimb(rig->thighL, rig->shinL, thighLen, shinLen, targetL + Up * ankleBindY, hipsFwd - hipsRight * 0.1f,
              hipsFwd);
    SolveLimb(rig->thighR, rig->shinR, thighLen, shinLen, targetR + Up * ankleBindY, hipsFwd + hipsRight * 0.1f,
              hipsFwd);
    // Turns the toes out by 8 degrees at rest, fading to none at speed 0.6 and when seated or
    // kneeling.
    float splay = Clamp01(1 - speed / 0.6f) * 8 * (1 - sit) * (1 - kneel);
    // One full sine wave per step: the toes point down by up to 34 degrees in the first half and
    // up in the second, and the foot is level again when it lands.
    float pitchL = left.swinging ? 34 * std::sin(2 * Pi * left.t) : 0.0f;
    float pitchR = right.swinging ? 34 * std::sin(2 * Pi * right.t) : 0.0f;
    rig->footL->SetRotation(Yaw(yawL - splay) * Euler(pitchL, 0, 0));
    rig->footR->SetRotation(Yaw(yawR + splay) * Euler(pitchR, 0, 0));
}
