/*
 * Turns stick and trigger input into walking, turning, shots and reloads, and turns hits into
 * damage, a downed state or death. Update depends on its order: Move sets the velocity that Aim
 * and Weapon read, and Aim refreshes lastAimInput before Weapon tests it. The phases reloadT,
 * throwT and kickT go back to -1 when they end, and a value of 0 or more slows or blocks other
 * steps. At zero health those steps stop, while view and flashlight still update. A fatal hit
 * leads to Die at once, or to GoDown and then Revive or FinishDown.
 */
#include "game/actors/PlayerController.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Smoothing.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Light.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "game/actors/Ballistics.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/CharacterRig.h"
#include "game/actors/EnemyBrain.h"
#include "game/actors/HostageBrain.h"
#include "game/actors/Ragdoll.h"
#include "game/core/Game.h"
#include "game/core/GameFlow.h"
#include "game/core/Layers.h"
#include "game/core/Settings.h"
#include "game/core/Spawner.h"
#include "game/core/Trace.h"
#include "game/presentation/AndroidHaptics.h"
#include "game/presentation/AudioDirector.h"
#include "game/presentation/CameraRig.h"
#include "game/presentation/FxSystem.h"
#include "game/presentation/Hud.h"
#include "game/presentation/InputHub.h"
#include "game/presentation/PostFx.h"
#include "game/progression/Profile.h"
#include "game/world/DoorController.h"
#include "game/world/VisionSystem.h"

namespace {
float Now() { return static_cast<float>(Time::time); }
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Yaw 0 faces +z and yaw 90 faces +x. YawOf is the inverse, which is why its arctangent takes x
// before z.
glm::vec3 FromYaw(float yaw) {
    float r = glm::radians(yaw);
    return {std::sin(r), 0, std::cos(r)};
}
float YawOf(glm::vec3 v) { return glm::degrees(std::atan2(v.x, v.z)); }
// Keeps the stored yaw within half a turn of zero, so 190 becomes -170 and the angle does not grow
// with repeated turns.
float Wrap(float yaw) { return Smooth::DeltaAngle(0, yaw); }

glm::vec3 Flat(glm::vec3 v) { return {v.x, 0, v.z}; }

/// The horizontal angle in degrees between two directions.
float FlatAngle(glm::vec3 a, glm::vec3 b) { return std::fabs(Smooth::DeltaAngle(YawOf(a), YawOf(b))); }

glm::vec3 MoveTowards(glm::vec3 from, glm::vec3 to, float maxStep) {
    glm::vec3 d = to - from;
    float len = glm::length(d);
    // Landing exactly on the target once it is within one step prevents overshoot, and the
    // tiny-length test prevents a division by zero when maxStep is 0.
    if (len <= maxStep || len < 1e-9f) return to;
    return from + d / len * maxStep;
}

glm::vec3 CamForward() { return Game::Cam ? Game::Cam->ForwardFlat() : CameraRig::FixedForwardFlat(); }
glm::vec3 CamRight() {
    glm::vec3 f = CamForward();
    return {f.z, 0, -f.x};
}
/// A stick in screen axes as a world direction on the ground plane.
glm::vec3 ScreenToWorld(glm::vec2 stick) { return CamForward() * stick.y + CamRight() * stick.x; }
}   // namespace

void PlayerController::Init(float yaw) {
    controller = GetComponent<CharacterController>();
    Gun = &Catalog::Gun(Profile::Data().weapon);
    Suppressed = Spawner::OperatorSuppressed();
    Mag = Gun->mag;
    Reserve = Gun->reserve;
    aimYaw = yaw;
    // A time well before the start makes the 0.55 s and 1.2 s windows after aiming count as long
    // over at spawn.
    lastAimInput = -10;
    if (motor) {
        motor->AimYaw = yaw;
        if (!motor->Ready()) motor->Bind(rig);
        // The handle guards against subscribing twice, which would double each footstep's sound
        // and noise if Init ran again.
        if (!footfallHandle) footfallHandle = motor->Footfall.Add(this, &PlayerController::OnFootfall);
    }
    if (Game::Vision) Game::Vision->SetView(EyePos(), AimDir());
    TraceState("spawn");
}

void PlayerController::Update() {
    float dt = Time::deltaTime;
    if (Health > 0) {
        bool live = ControlsEnabled;
        InputHub* in = Game::Input;
        // With the controls off the stick reads as zero and Move still runs, so the operator
        // brakes at the normal rate instead of sliding on.
        glm::vec2 stick = live && in ? in->Move : glm::vec2(0);
        bool aiming = live && in && in->AimActive;
        Move(stick, aiming, dt);
        // In bullet time the aim turns on unscaled time, so it stays as quick as usual while
        // walking and weapon follow the slowed clock.
        bool slow = Game::Flow && Game::Flow->BulletTime();
        Aim(live, slow ? Time::unscaledDeltaTime : dt);
        Weapon(live, dt);
        Actions(live, dt);
    }
    if (Game::Vision) Game::Vision->SetView(EyePos(), AimDir());
    // The protection after a revive runs down in scaled time.
    reviveShield = std::max(0.0f, reviveShield - dt);
    TrimFlashlight(dt);
    // the operator's state every 30 frames of play
    if (Trace::On() && Game::Flow && Game::Flow->Playing() && Time::frameCount % 30 == 0) TraceState("tick");
}

// --- movement -------------------------------------------------------------------------------------

float PlayerController::SpeedCurve(float m) {
    m = Clamp01(m);
    // Two pieces meet at 1.2 for a deflection of 0.85. Below that the power curve gives fine
    // control, about 0.51 at half stick; the last 0.15 climbs steeply to 1.75.
    if (m < 0.85f) return 1.2f * std::pow(m / 0.85f, 1.6f);
    return 1.2f + (m - 0.85f) / 0.15f * 0.55f;
}

void PlayerController::Move(glm::vec2 stick, bool aiming, float dt) {
    // Deflection is capped at 1, so a diagonal stick longer than that is no faster. Direction and
    // amount are handled apart.
    float m = std::min(glm::length(stick), 1.0f);
    glm::vec3 dir = ScreenToWorld(stick);
    float d2 = glm::dot(dir, dir);
    if (d2 > 1e-6f) dir /= std::sqrt(d2);

    float speed = SpeedCurve(m) * Gun->speed;
    if (aiming || Reloading()) speed *= 0.82f;
    // The slowdowns multiply: aiming during a kick leaves 0.82 times 0.15, about 12 percent.
    if (kickT >= 0) speed *= 0.15f;
    if (Peeking() || Disarming()) speed = 0;

    glm::vec3 target = dir * speed;
    // Slowing down is quicker than speeding up. From rest, 12 per second squared reaches 1.2 in a
    // tenth of a second.
    float accel = glm::length(target) > glm::length(velocity) ? 12.0f : 17.0f;
    velocity = MoveTowards(velocity, target, accel * dt);

    glm::vec3 actual{0};
    if (glm::dot(velocity, velocity) > 1e-4f && dt > 0) {
        if (controller && controller->ActiveAndEnabled()) {
            controller->Move(velocity * dt);
            // The controller's own velocity is what was really covered. Against a wall it falls
            // although the wanted velocity does not, so the legs and the step noise follow the
            // real movement.
            actual = Flat(controller->Velocity());
        } else {
            GetNode().SetPosition(Position() + velocity * dt);
            actual = velocity;
        }
        glm::vec3 p = Position();
        // The operator is kept on the plane y = 0; any height the collision response added is
        // removed.
        if (p.y != 0) GetNode().SetPosition({p.x, 0, p.z});
    }
    if (motor) motor->Velocity = actual;
    float s = glm::length(actual);
    // Steps are heard from 1.4 at a slow walk to 6.2 at 1.75 and above, linearly between: a speed
    // of 1.25 gives 3.8.
    stepNoiseRadius = s <= 0.75f ? 1.4f : s >= 1.75f ? 6.2f : 1.4f + 4.8f * (s - 0.75f);
}

// --- aim --------------------------------------------------------------------------------------------

void PlayerController::Aim(bool live, float dt) {
    InputHub* in = Game::Input;
    bool stickActive = live && in && in->AimActive;
    float wanted = aimYaw;
    DoorController* door = Peeking() ? peekDoor : Disarming() ? disarmDoor : nullptr;
    // The first case that holds decides the facing: a throw, then the door being worked on, then
    // the stick, then walking. Throw and door count as aim input, so the yaw does not swing to the
    // walking direction right after them.
    if (throwT >= 0) {
        wanted = YawOf(throwDir);
        lastAimInput = Now();
    } else if (door) {
        wanted = YawOf(door->Doorway() - Position());
        lastAimInput = Now();
    } else if (stickActive) {
        wanted = ApplyAssist(YawOf(ScreenToWorld(in->Aim)));
        lastAimInput = Now();
    } else if (live && in) {
        // Firing without the stick holds the present yaw by refreshing the timer. Otherwise, after
        // 0.55 s without aiming, a walking operator turns to where he goes.
        if (in->Fire)
            lastAimInput = Now();
        else if (Now() - lastAimInput > 0.55f && glm::dot(velocity, velocity) > 0.6f)
            wanted = YawOf(velocity);
    }
    // The short smoothing of 0.045 keeps the stick crisp, while other turns take the softer 0.3.
    // aimYawVel carries the turning speed between frames.
    aimYaw = Wrap(Smooth::DampAngle(aimYaw, wanted, aimYawVel, stickActive ? 0.045f : 0.3f, dt, 1600));
    GetNode().SetRotation(glm::angleAxis(glm::radians(aimYaw), glm::vec3(0, 1, 0)));
    if (motor) {
        motor->AimYaw = aimYaw;
        // The weapon stays raised for 1.2 s after the last aim input, so it does not drop between
        // short aims.
        motor->Raise = stickActive || Now() - lastAimInput < 1.2f ? 1.0f : 0.3f;
    }
}

float PlayerController::ApplyAssist(float yaw) const {
    glm::vec3 from = Position();
    const EnemyBrain* best = nullptr;
    float bestDelta = 0;
    for (const EnemyBrain* e : Game::Enemies) {
        if (!e || !e->Threat() || !e->SeenByPlayer) continue;
        glm::vec3 to = e->Position() - from;
        float d = glm::length(to);
        // Very near targets are left out because their direction changes wildly with small steps,
        // and beyond 16 there is no help.
        if (d < 0.4f || d > 16) continue;
        float delta = Smooth::DeltaAngle(yaw, YawOf(to));
        if (std::fabs(delta) >= 17) continue;
        // The smallest turn wins, not the nearest enemy.
        if (!best || std::fabs(delta) < std::fabs(bestDelta)) {
            best = e;
            bestDelta = delta;
        }
    }
    // Only 70 percent of the gap is closed: a stick at 10 degrees with an enemy at 20 gives 17, so
    // the player still has to aim.
    return best ? yaw + 0.7f * bestDelta : yaw;
}

bool PlayerController::HostileUnderAim() const {
    glm::vec3 from = Position();
    glm::vec3 aim = AimDir();
    float nearest = -1;
    for (const EnemyBrain* e : Game::Enemies) {
        if (!e || !e->Threat() || !e->SeenByPlayer) continue;
        glm::vec3 to = Flat(e->Position() - from);
        float d = glm::length(to);
        if (d < 0.3f || d > 16) continue;
        // The cone is the angle that 0.32 to the side takes up at this distance, but at least 3.5
        // degrees: about 9.1 at 2 m, while the 2.3 at 8 m is raised to 3.5.
        float cone = std::max(glm::degrees(std::atan(0.32f / d)), 3.5f);
        if (FlatAngle(aim, to) > cone) continue;
        if (nearest < 0 || d < nearest) nearest = d;
    }
    if (nearest < 0) return false;
    for (const HostageBrain* h : Game::Hostages) {
        if (!h || !h->Alive()) continue;
        glm::vec3 to = Flat(h->Position() - from);
        float d = glm::length(to);
        // A hostage holds fire when within 12 degrees of the aim and less than 2 beyond the
        // nearest enemy, since a shot could pass through to them. One standing further behind does
        // not.
        if (d >= nearest + 2) continue;
        if (d < 1e-6f || FlatAngle(aim, to) < 12) return false;
    }
    return true;
}

glm::vec3 PlayerController::AimDir() const { return FromYaw(aimYaw); }

glm::vec3 PlayerController::EyePos() const {
    glm::vec3 root = Position();
    glm::vec3 aim = AimDir();
    float d = 0.22f;
    if (Scene* scene = GetNode().GetScene()) {
        RaycastHit hit;
        // The ray runs at chest height, but the returned point lies at the height of the root. A
        // wall 0.15 ahead moves the eye back to 0.05, so the view does not start beyond it.
        if (PhysicsWorld::Of(*scene).Raycast(root + glm::vec3(0, 1.3f, 0), aim, hit, 0.32f, Layers::WorldProbeMask,
                                             QueryTriggers::Ignore))
            d = std::max(hit.distance - 0.1f, 0.0f);
    }
    return root + aim * d;
}

// --- weapon -------------------------------------------------------------------------------------

void PlayerController::Weapon(bool live, float dt) {
    // Bloom fades even while reloading; a full 1.6 is gone in about 0.3 s.
    bloom = std::max(0.0f, bloom - 5.5f * dt);
    if (Reloading()) {
        float before = reloadT;
        reloadT += dt / std::max(Gun->reload, 0.01f);
        if (motor) motor->ReloadPhase = reloadT;
        // True only on the frame that passes the mark, so each sound plays once, and a long frame
        // that passes several marks plays them all.
        auto crossed = [&](float at) { return before < at && reloadT >= at; };
        if (Game::Audio) {
            if (crossed(0.2f)) Game::Audio->Play(SoundId::MagOut, Position(), 0.8f);
            if (crossed(0.72f)) Game::Audio->Play(SoundId::MagIn, Position(), 0.9f);
            if (crossed(0.88f)) Game::Audio->Play(SoundId::BoltRack, Position(), 0.8f);
        }
        if (reloadT >= 1) {
            // Rounds are moved only at the end, so the magazine count does not change before that.
            // With 12 of 30 loaded and 10 in reserve, 10 move and the reserve is empty.
            int moved = std::min(Gun->mag - Mag, Reserve);
            Mag += moved;
            Reserve -= moved;
            reloadT = -1;
            if (motor) motor->ReloadPhase = -1;
            TraceState("reloaded");
        }
        return;
    }
    if (!live) return;
    InputHub* in = Game::Input;
    if (!in) return;
    float now = Now();

    if (in->ReloadPressed && Mag < Gun->mag && Reserve > 0) {
        StartReload();
        return;
    }
    // Automatic fire needs a settled weapon: the stick in use, a speed below about 0.77, or aim
    // input within the last 1.2 s.
    bool ready = in->AimActive || glm::dot(velocity, velocity) < 0.6f || now - lastAimInput < 1.2f;
    // onTargetSince holds the time the aim came onto a hostile, or -1. Losing the target for one
    // frame restarts the 0.12 s wait before automatic fire.
    if (!ready || !Settings::AutoFire() || !HostileUnderAim())
        onTargetSince = -1;
    else if (onTargetSince < 0)
        onTargetSince = now;
    // A tap loads a whole burst, which keeps the trigger pulled over later frames until the shots
    // are used up or a reload clears them.
    if (in->TapFire) tapBurst = Gun->burst;

    bool pulled = in->Fire || (onTargetSince >= 0 && now - onTargetSince >= 0.12f) || tapBurst > 0;
    if (!pulled) return;
    // A burst waiting behind a throw or kick is not lost, as only the shot is held back here.
    if (now < nextShot || throwT >= 0 || kickT >= 0) return;
    if (Mag > 0) {
        FireShot();
    } else if (Reserve <= 0) {
        tapBurst = 0;
        // The dry click and its trace repeat at most once every 0.3 s while the trigger is held.
        nextShot = now + 0.3f;
        if (Game::Audio) Game::Audio->Play(SoundId::DryFire, Position(), 0.7f);
        Trace::Event("dry").Add("by", "operator");
    } else {
        StartReload();
    }
}

void PlayerController::StartReload() {
    reloadT = 0;
    if (motor) motor->ReloadPhase = 0;
    tapBurst = 0;
    Game::Noise(Position(), 4, NoiseKind::Footstep);
    TraceState("reload");
}

bool PlayerController::AddAmmo(int rounds) {
    int cap = Gun->MaxReserve();
    if (Reserve >= cap) return false;
    // Anything over the cap is lost, though a partly accepted pickup still returns true. A
    // negative count adds nothing.
    Reserve = std::min(cap, Reserve + std::max(rounds, 0));
    return true;
}

void PlayerController::FireShot() {
    float now = Now();
    nextShot = now + Gun->interval;
    // A shot ends a peek or a disarm before anything else about it is worked out.
    StandUp();
    Mag -= 1;
    ShotsFired += 1;
    if (tapBurst > 0) tapBurst -= 1;

    // Walking at 1.75 or more adds the full moveSpread. Bloom is read before this shot raises it,
    // so the first shot after a pause has no penalty from its own kick.
    float spread = Gun->spread + std::min(glm::length(velocity) / 1.75f, 1.0f) * Gun->moveSpread + 1.7f * bloom;
    bloom = std::min(bloom + 0.32f * Gun->kick, 1.6f);

    glm::vec3 root = Position();
    glm::vec3 aim = AimDir();
    glm::vec3 eye = root + glm::vec3(0, 1.25f, 0);
    Node* muzzleNode = nullptr;
    if (rig) muzzleNode = rig->muzzle;
    // without a weapon model the shot leaves from where the muzzle would be
    glm::vec3 muzzle = muzzleNode ? muzzleNode->Position() : eye + aim * 0.62f;
    float damage = Gun->damage * (Suppressed ? 0.9f : 1.0f);

    int hits = 0, kills = 0;
    // Each pellet gets its own direction and carries the full damage value; the spread is the same
    // for all of them.
    for (int i = 0; i < Gun->pellets; ++i) {
        glm::vec3 dir = Ballistics::Spread(aim, spread);
        RaycastHit hit;
        if (!Ballistics::Fire(GetScene(), eye, muzzle, dir, damage, true, hit)) continue;
        ++hits;
        IDamageable* target = Ballistics::TargetOf(hit.collider);
        // The target is asked after the damage has been dealt, so the marker can show the kill.
        bool kill = target && !target->Alive();
        if (kill) ++kills;
        if (Game::Hud) Game::Hud->HitMarker(hit.point, kill);
    }
    // One trigger shot counts as at most one hit however many pellets land, which keeps ShotsHit
    // from exceeding ShotsFired.
    if (hits > 0) ShotsHit += 1;

    if (motor) motor->Kick(Gun->kick);
    if (Game::Fx) {
        Game::Fx->MuzzleFlash(muzzleNode, true, Suppressed);
        glm::vec3 right{aim.z, 0, -aim.x}, fwd = aim, up{0, 1, 0};
        glm::vec3 casingAt = muzzle - aim * 0.3f;
        if (rig && rig->weapon) {
            Node& w = *rig->weapon;
            // With a weapon model the casing leaves from a point fixed on the weapon and along its
            // own axes, so it follows the weapon's tilt; the values before are the fallback.
            casingAt = w.TransformPoint({0.03f, 0.03f, 0.06f});
            right = w.Rotation() * glm::vec3(1, 0, 0);
            fwd = w.Rotation() * glm::vec3(0, 0, 1);
        }
        Game::Fx->Casing(casingAt, right + up * 0.7f - fwd * 0.25f);
    }
    if (Game::Audio)
        Game::Audio->PlayShot(true, muzzle, reinterpret_cast<uintptr_t>(this), Gun->pitch, Gun->volume, Suppressed);
    Trace::Event("shot")
        .Add("by", "operator")
        .Add("gun", Gun->id)
        .Add("at", root)
        .Add("yaw", aimYaw)
        .Add("spread", spread)
        .Add("pellets", Gun->pellets)
        .Add("hits", hits)
        .Add("kills", kills)
        .Add("mag", Mag);
    Game::Noise(root, Gun->noise * (Suppressed ? 0.3f : 1.0f), NoiseKind::Gunshot);
    if (Game::Cam) Game::Cam->Recoil(aim, 0.05f * Gun->kick);
    if (Game::Input) Game::Input->Haptic(HapticKind::Shot);
    Shot.Invoke();
}

// --- footfalls and the weapon light ------------------------------------------------------------

void PlayerController::OnFootfall(glm::vec3 at) {
    float speed = glm::length(velocity);
    if (speed < 0.75f) return;
    // Volume fades in from nothing at 0.75 to its full share at 1.15, so steps do not pop in at
    // the limit. At 1.75 it reaches 0.75.
    float volume = (0.25f + 0.5f * std::min(speed / 1.75f, 1.0f)) * Clamp01((speed - 0.75f) / 0.4f);
    if (Game::Audio) Game::Audio->Footstep(at, volume);
    // The radius comes from the speed really covered in Move, while the volume follows the wanted
    // velocity.
    Game::Noise(Position(), stepNoiseRadius, NoiseKind::Footstep);
}

void PlayerController::TrimFlashlight(float dt) {
    if (!flashlight || !flashlight->Enabled()) return;
    float distance = 12;
    RaycastHit hit;
    if (PhysicsWorld::Of(GetScene())
            .Raycast(Position() + glm::vec3(0, 1.3f, 0), AimDir(), hit, 12, Layers::WorldProbeMask,
                     QueryTriggers::Ignore))
        distance = hit.distance;
    // The light is dimmed near walls: 0.16 at 0.6 or less, full from 8 on, and 0.58 halfway at
    // 4.3.
    float u = (distance - 0.6f) / 7.4f;
    float target = u < 0 ? 0.16f : u > 1 ? 1.0f : 0.16f + 0.84f * u;
    // The exponential share makes the fade independent of the frame rate; at 60 frames a second
    // about 18 percent of the gap closes per frame.
    lightTrim += (target - lightTrim) * Clamp01(1 - std::exp(-12 * dt));
    flashlight->intensity = lightTrim * FlashlightPower;
}

void PlayerController::TraceState(const char* why) const {
    if (!Trace::On()) return;
    Trace::Event("operator")
        .Add("why", why)
        .Add("at", Position())
        .Add("yaw", aimYaw)
        .Add("health", Health)
        .Add("mag", Mag)
        .Add("reserve", Reserve)
        .Add("reloading", Reloading());
}

// --- damage -------------------------------------------------------------------------------------

void PlayerController::TakeHit(HitInfo& hit) {
    // Controls that are off also mean no damage. GoDown and Die switch them off, so one fatal hit
    // is not followed by a second.
    if (!Alive() || !ControlsEnabled || reviveShield > 0) return;
    Health = std::max(0.0f, Health - hit.damage);
    DamageTaken += hit.damage;
    if (motor) motor->HitReact(hit.direction, 1);
    if (Game::Fx) Game::Fx->BloodHit(hit.point, hit.normal, hit.direction);
    if (Game::Audio) Game::Audio->Play(SoundId::BodyHit, Position(), 0.9f);
    if (Game::Cam) Game::Cam->Shake(0.22f);
    if (Game::Post) Game::Post->Hurt(hit.damage / 45, hit.direction);
    if (Game::Input) Game::Input->Haptic(HapticKind::Heavy);
    if (Game::Hud) Game::Hud->DamageFrom(-hit.direction);
    Trace::Event("damage")
        .Add("target", "operator")
        .Add("damage", hit.damage)
        .Add("health", Health)
        .Add("fromPlayer", hit.fromPlayer);
    if (Health > 0) return;
    if (Game::Flow && Game::Flow->OffersRevive())
        GoDown(hit);
    else
        Die(hit);
}

void PlayerController::GoDown(const HitInfo& hit) {
    // This must come before the kneel below, because ending a peek or disarm sets the standing
    // pose.
    StandUp();
    // The hit is copied so that FinishDown can later push the body as the original hit would have.
    downHit = hit;
    Downed = true;
    ControlsEnabled = false;
    velocity = glm::vec3(0);
    if (motor) {
        motor->Velocity = glm::vec3(0);
        motor->Pose = BodyPose::Kneel;
    }
    ShowLaser(false);
    TraceState("down");
    if (Game::Flow) Game::Flow->OnOperatorDowned();
}

void PlayerController::Revive(float health) {
    Downed = false;
    Health = health;
    ControlsEnabled = true;
    // Two seconds without damage, as the operator gets up where he fell.
    reviveShield = 2;
    if (motor) motor->Pose = BodyPose::Stand;
    ShowLaser(true);
    TraceState("revived");
}

void PlayerController::FinishDown() {
    Downed = false;
    Die(downHit);
}

void PlayerController::Die(const HitInfo& hit) {
    ControlsEnabled = false;
    velocity = glm::vec3(0);
    // Motor and controller are switched off before the ragdoll takes over, so that they do not go
    // on posing or moving the same body.
    if (motor) motor->SetEnabled(false);
    if (controller) controller->SetEnabled(false);
    if (flashlight) flashlight->SetEnabled(false);
    if (beam) beam->SetActive(false);
    ShowLaser(false);
    if (rig) Ragdoll::Activate(rig, hit.direction * 26.0f, hit.point, this);
    TraceState("dead");
    if (Game::Flow) Game::Flow->OnPlayerDown();
}
