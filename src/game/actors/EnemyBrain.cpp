/*
 * Runs one hostile as a state machine that perceives, walks, shoots and gives up. Setup comes
 * first, since it stores the spawn data, binds the motor and picks the starting state. In Update a
 * timed sight test feeds awareness, the handler of the current state then moves and turns the
 * hostile, and the result collected in `body` is written to the motor. Noises, shouts, stuns and
 * hits arrive as separate calls and change the same state and timers. Walking is shared by the
 * handlers: SetGoal plans a path and FollowPath uses it up.
 */
#include "game/actors/EnemyBrain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Random.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Time.h"
#include "game/actors/Ballistics.h"
#include "game/actors/NavGrid.h"
#include "game/actors/PlayerController.h"
#include "game/core/Game.h"
#include "game/core/GameFlow.h"
#include "game/core/Settings.h"
#include "game/core/Trace.h"
#include "game/presentation/AudioDirector.h"
#include "game/presentation/CameraRig.h"
#include "game/presentation/FxSystem.h"
#include "game/presentation/Hud.h"
#include "game/world/AmmoPickup.h"
#include "game/world/DoorController.h"
#include "game/world/RoomTracker.h"
#include "game/world/VisionSystem.h"

namespace {
constexpr glm::vec3 Up{0, 1, 0};

float Now() { return static_cast<float>(Time::time); }
// Drops the height, so distances and sight lines are measured on the floor plan.
glm::vec2 Plan(glm::vec3 p) { return {p.x, p.z}; }
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
/// Degrees of heading of a horizontal vector (0 along +z, growing towards +x).
float Bearing(glm::vec3 v) { return glm::degrees(std::atan2(v.x, v.z)); }
glm::vec3 Facing(float yawDegrees) {
    float r = glm::radians(yawDegrees);
    return {std::sin(r), 0, std::cos(r)};
}
/// b − a wrapped into (−180, 180].
float DeltaAngle(float a, float b) {
    // The result is the shorter way round: from 170 to -170 the remainder is -340, and adding 360
    // gives a turn of +20.
    float d = std::fmod(b - a, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}
Rng& Dice() { return Rng::Shared(); }

struct Weapon {
    int rays;
    float damage;   ///< per ray, before the difficulty scale
    float pitch, volume;
};
// Damage counts per ray, so a shotgun blast that lands all six rays deals 36.3 before scaling.
Weapon WeaponOf(EnemyKind k) {
    switch (k) {
    case EnemyKind::Pistol: return {1, 8.8f, 1.3f, 0.8f};
    case EnemyKind::Shotgun: return {6, 6.05f, 0.8f, 1.15f};
    default: return {1, 11, 1.0f, 1.0f};
    }
}
}   // namespace

const char* EnemyBrain::StateName(State s) {
    switch (s) {
    case State::Idle: return "Idle";
    case State::Patrol: return "Patrol";
    case State::Investigate: return "Investigate";
    case State::Engage: return "Engage";
    case State::Search: return "Search";
    case State::Hold: return "Hold";
    case State::Stunned: return "Stunned";
    case State::Surrendered: return "Surrendered";
    case State::Arrested: return "Arrested";
    case State::Dead: return "Dead";
    }
    return "?";
}

int EnemyBrain::ClipSize() const {
    switch (spawn.kind) {
    case EnemyKind::Pistol: return 12;
    case EnemyKind::Shotgun: return 5;
    default: return 26;
    }
}

int EnemyBrain::Index() const {
    for (size_t i = 0; i < Game::Enemies.size(); ++i)
        if (Game::Enemies[i] == this) return static_cast<int>(i);
    return -1;
}

void EnemyBrain::SetState(State s) {
    // Setting the current state again leaves no trace entry. Beyond the trace this changes nothing
    // but the state itself; timers, goal and pose are up to the caller.
    if (s == state) return;
    Trace::Event("hostile").Add("hostile", Index()).Add("from", StateName(state)).Add("to", StateName(s));
    state = s;
}

// --- set-up -------------------------------------------------------------------------------------

void EnemyBrain::Setup(const EnemySpawn& s) {
    MotorLink::Find(*this, motor, rig);
    if (!controller) controller = GetComponent<CharacterController>();
    spawn = s;
    yaw = s.yaw;
    GetNode().SetRotation(glm::angleAxis(glm::radians(yaw), Up));
    body.aimYaw = yaw;
    // The heading goes in with the bind, because the motor needs its aim before it measures the
    // rig and plants the feet.
    MotorLink::Bind(motor, rig, yaw);
    body.raise = 0.15f;
    magLeft = ClipSize();
    walkSpeed = Dice().Range(1.3f, 1.65f);
    // staggered: hostiles spawned together do not all look in the same frame
    nextThink = Now() + Dice().Range(0.0f, 0.1f);
    path.reserve(PathCapacity);
    switch (s.post) {
    case EnemyPost::Ambush:
        state = State::Hold;
        body.raise = 1;
        break;
    case EnemyPost::Patrol: state = State::Patrol; break;
    case EnemyPost::Sit:
        // The pose must be set before the snap, which seats the figure at once instead of blending
        // down from standing.
        body.pose = BodyPose::Sit;
        MotorLink::Snap(motor, body);
        state = State::Idle;
        break;
    case EnemyPost::Stand: state = State::Idle; break;
    }
    MotorLink::Write(motor, body);
}

// --- per frame ----------------------------------------------------------------------------------

void EnemyBrain::Update() {
    if (!Alive() || !Game::Flow || !Game::Flow->Playing()) return;
    // A surrendered hostile neither looks nor walks; its aim just trembles 1.3 degrees to either
    // side, about 2.7 times a second.
    if (state == State::Surrendered) {
        body.velocity = glm::vec3(0);
        body.aimYaw = yaw + 1.3f * std::sin(17 * Now());
        MotorLink::Write(motor, body);
        return;
    }
    float dt = Time::deltaTime;
    PlayerController* op = Game::Player;
    if (!op) return;
    glm::vec3 playerPos = op->Position();
    glm::vec3 to = playerPos - Position();
    to.y = 0;
    float dist = glm::length(to);

    float now = Now();
    // Sight is tested about eleven times a second and canSee holds its value in between, while
    // awareness still grows by the frame time. The test also runs during a stun, so the result is
    // current when the stun ends.
    if (now >= nextThink) {
        nextThink = now + 0.09f;
        canSee = op->Alive() && CheckSight(to, dist);
        SeenByPlayer = Game::Vision && Game::Vision->CanSee(Position() + Up, false, 2.3f);
    }

    if (state == State::Stunned) {
        stunTimer -= dt;
        body.stunned = true;
        Stop();
        if (stunTimer <= 0) {
            // back on its feet and straight into the fight: no alert, no new reaction time
            body.stunned = false;
            awareness = 1;
            // The player's real position, seen or not, so the chase in Engage has somewhere to go.
            lastKnown = playerPos;
            SetState(State::Engage);
            body.pose = BodyPose::Stand;
        }
        MotorLink::Write(motor, body);
        return;
    }

    // Perception runs before the switch, so an alert raised in this frame is already handled by
    // Engage in the same frame.
    Perceive(dt, dist, playerPos);
    switch (state) {
    case State::Idle: Idle(dt); break;
    case State::Patrol: Patrol(dt); break;
    case State::Investigate: Investigate(dt); break;
    case State::Engage: Engage(dt, to, dist); break;
    case State::Search: Search(dt); break;
    case State::Hold: Hold(dt); break;
    default: break;
    }
    body.aimYaw = yaw;
    MotorLink::Write(motor, body);
}

// Ends the hit flash when its timer crosses zero. It counts unscaled time and does not ask whether
// the hostile is alive, so the flash of a fatal hit ends too.
void EnemyBrain::LateUpdate() {
    if (hitFlash <= 0) return;
    hitFlash -= Time::unscaledDeltaTime;
    if (hitFlash <= 0) SetFlash(false);
}

// --- perception ---------------------------------------------------------------------------------

float EnemyBrain::ConeHalfAngle() const {
    // Half angles: 60 means a cone 120 degrees wide. A fighting hostile sees 240 degrees, so a
    // player slipping sideways is not lost at once.
    switch (state) {
    case State::Idle:
    case State::Patrol: return 60;
    case State::Engage: return 120;
    default: return 85;
    }
}

bool EnemyBrain::CheckSight(glm::vec3 to, float dist) const {
    if (dist > 18) return false;
    // A player in an outdoor room cannot be made out from more than 7 m away, wherever the hostile
    // looks.
    if (dist > 7 && Game::Rooms && Game::Map) {
        int room = Game::Rooms->PlayerRoom();
        const auto& rooms = Game::Map->rooms;
        if (room >= 0 && room < static_cast<int>(rooms.size()) && rooms[static_cast<size_t>(room)].outdoor)
            return false;
    }
    // Within 1.8 m the cone is skipped and a player behind the back is noticed, though a wall in
    // between still hides him.
    if (dist > 1.8f) {
        float off = std::fabs(DeltaAngle(yaw, Bearing(to)));
        if (off > ConeHalfAngle()) return false;
    }
    glm::vec3 at = Position();
    // Without a vision system the line counts as clear.
    return !Game::Vision || Game::Vision->ClearSight(Plan(at), Plan(at + to));
}

void EnemyBrain::Perceive(float dt, float dist, glm::vec3 playerPos) {
    if (canSee) {
        lastKnown = playerPos;
        float d = Clamp01(dist / 18);
        float visibility = Game::Flow ? Game::Flow->Visibility() : 1.0f;
        // Awareness per second falls with the square of nearness. At 9 m, d is 0.5 and the rate
        // 2.6 * 0.25 + 0.55 = 1.2, so with both scales at 1 an idle standing hostile is alerted
        // after about 0.8 s; at 18 m it takes about 1.8 s.
        float rate = Settings::EnemyAwarenessScale() * (2.6f * (1 - d) * (1 - d) + 0.55f) * visibility;
        if (state == State::Investigate || state == State::Search || state == State::Hold) rate *= 1.35f;
        if (body.pose == BodyPose::Sit) rate *= 0.6f;
        awareness += rate * dt;
        if (state != State::Engage && awareness >= 1) EnterEngage();
    } else if (state != State::Engage) {
        // Out of sight, suspicion fades: 0.6 is gone after about 1.7 s. During a fight it does not
        // fade, because Engage itself decides when to give up.
        awareness = std::max(0.0f, awareness - 0.35f * dt);
    }
}

void EnemyBrain::EnterEngage() {
    // A fresh fight starts with the widest spread, no burst under way and no old path, so a patrol
    // or search route is not walked on. Recovery from a stun bypasses this method and keeps those
    // values.
    exposure = 0;
    SetState(State::Engage);
    burstLeft = 0;
    body.raise = 1;
    body.pose = BodyPose::Stand;
    path.clear();
    hasGoal = false;
    strafeTimer = Dice().Range(0.3f, 0.9f);
    nextShot = Now() + Dice().Range(0.4f, 0.7f);   // the reaction before the first shot
    if (Game::Audio) Game::Audio->Play(SoundId::EnemyAlert, Position(), 0.7f);
    if (SeenByPlayer && Game::Hud) Game::Hud->ContactFlash();
}

// --- states -------------------------------------------------------------------------------------

void EnemyBrain::Idle(float dt) {
    Stop();
    body.raise = 0.15f;
    waitTimer -= dt;
    // A seated hostile picks no new directions to look in and keeps to its target heading.
    if (waitTimer <= 0 && body.pose == BodyPose::Stand) {
        waitTimer = Dice().Range(2.5f, 6.0f);
        yawTarget = spawn.yaw + Dice().Range(-35.0f, 35.0f);
    }
    // A target of exactly 0 stands for none chosen, and the heading of the post is used instead.
    TurnTo(yawTarget == 0 ? spawn.yaw : yawTarget, 70, dt);
}

void EnemyBrain::Patrol(float dt) {
    body.raise = 0.25f;
    if (spawn.route.empty()) {
        // Without a route there is nowhere to walk, so the hostile stays at its post as an idle
        // one.
        SetState(State::Idle);
        return;
    }
    if (waitTimer > 0) {
        waitTimer -= dt;
        Stop();
        return;
    }
    if (!hasGoal) {
        // The index moves on before the goal is set and wraps at the end: with three points, 2 is
        // followed by 0.
        routeIndex = (routeIndex + 1) % static_cast<int>(spawn.route.size());
        if (!SetGoal(spawn.route[static_cast<size_t>(routeIndex)])) {
            // that point cannot be walked to from here: wait, then try the next one
            Stop();
            waitTimer = Dice().Range(1.2f, 3.4f);
            return;
        }
    }
    if (FollowPath(walkSpeed, dt, true)) {
        hasGoal = false;
        waitTimer = Dice().Range(1.2f, 3.4f);
    }
}

void EnemyBrain::Investigate(float dt) {
    body.raise = 1;
    // FollowPath also reports true for an empty path, so a lost route leads to the search rather
    // than leaving the hostile stuck here.
    if (FollowPath(2.4f, dt, true)) {
        SetState(State::Search);
        waitTimer = Dice().Range(2.5f, 4.5f);
        hasGoal = false;
    }
}

void EnemyBrain::Search(float dt) {
    body.raise = 1;
    Stop();
    waitTimer -= dt;
    // Sweeps up to 70 degrees to either side of the target heading, one full swing in about 3.9 s.
    // spawn.look shifts the phase, so hostiles with different values do not sweep in step.
    TurnTo(yawTarget + 70 * std::sin(1.6f * Now() + static_cast<float>(spawn.look)), 180, dt);
    if (waitTimer <= 0) {
        SetState(State::Hold);
        // Holds the direction it happens to face; otherwise Hold would turn back to the middle of
        // the sweep.
        yawTarget = yaw;
    }
}

void EnemyBrain::Hold(float dt) {
    body.raise = 1;
    Stop();
    TurnTo(yawTarget == 0 ? spawn.yaw : yawTarget, 150, dt);
}

void EnemyBrain::Engage(float dt, glm::vec3 to, float dist) {
    body.raise = 1;
    if (canSee) {
        losTimer = 0;
        // Time in view sharpens the aim in FireShot. Out of sight it is lost twice as fast: 2 s of
        // exposure is gone after 1 s.
        exposure += dt;
        float bearing = Bearing(to);
        TurnTo(bearing, 420, dt);
        Shoot(dt, bearing);
        strafeTimer -= dt;
        if (strafeTimer <= 0) PickStrafe(to, dist);
        if (hasGoal) {
            // Facing the travel direction is off, since the turn above keeps the weapon on the
            // player while the feet go sideways or back.
            if (FollowPath(2.6f, dt, false)) hasGoal = false;
        } else {
            Stop();
        }
        return;
    }
    exposure = std::max(0.0f, exposure - 2 * dt);
    losTimer += dt;
    if (reloadTimer > 0) {
        // the magazine goes in whether or not he is in sight
        reloadTimer -= dt;
        body.reloadPhase = 1 - reloadTimer / 2.2f;
        if (reloadTimer <= 0) {
            magLeft = ClipSize();
            body.reloadPhase = -1;
        }
    }
    float now = Now();
    // Half a second of lost sight is tolerated before the chase starts, so a player passing behind
    // a post does not trigger it. After that the path is planned at most once in 0.8 s.
    if (losTimer > 0.5f && now >= nextPathAt) {
        nextPathAt = now + 0.8f;
        SetGoal(lastKnown);
    }
    if (!hasGoal) {
        Stop();
        return;
    }
    // Arriving without seeing the player ends the fight. Awareness drops to 0.6 rather than 0, so
    // a new sighting alerts quickly: at 9 m the missing 0.4 takes about a quarter of a second at a
    // rate of 1.2 * 1.35, with both scales at 1.
    if (FollowPath(3.0f, dt, true)) {
        hasGoal = false;
        yawTarget = yaw;
        SetState(State::Search);
        waitTimer = Dice().Range(3.0f, 5.0f);
        awareness = 0.6f;
    }
}

// --- shooting -----------------------------------------------------------------------------------

void EnemyBrain::Shoot(float dt, float wantYaw) {
    // Called while the player is in view; Engage runs the same countdown when he is not, so the
    // timer goes down once per frame either way. The phase climbs from 0 to 1 and halfway, with
    // 1.1 s left, is 0.5; -1 tells the motor that no reload is running.
    if (reloadTimer > 0) {
        reloadTimer -= dt;
        body.reloadPhase = 1 - reloadTimer / 2.2f;
        if (reloadTimer <= 0) {
            magLeft = ClipSize();
            body.reloadPhase = -1;
        }
        return;
    }
    float now = Now();
    // Holds fire until the turn has brought the weapon within 7 degrees of the player.
    if (std::fabs(DeltaAngle(yaw, wantYaw)) > 7 || now < nextShot) return;
    // The empty magazine is noticed at the next attempt to shoot. A burst cut short this way keeps
    // its remaining count and goes on after the reload.
    if (magLeft <= 0) {
        reloadTimer = 2.2f;
        body.reloadPhase = 0;
        return;
    }
    if (burstLeft <= 0) burstLeft = spawn.kind == EnemyKind::Rifle ? Dice().Range(2, 4) : 1;
    // Must come before the magazine is counted down, because the trace in FireShot writes magLeft
    // - 1 as the rounds left.
    FireShot();
    --burstLeft;
    --magLeft;
    // Shots within a burst follow after 0.11 s; the long pause comes after its last shot.
    nextShot = now + (burstLeft <= 0 ? Dice().Range(0.6f, 1.2f) : 0.11f);
}

void EnemyBrain::FireShot() {
    Weapon w = WeaponOf(spawn.kind);
    // Except for the shotgun's fixed 7, the spread narrows with the square of exposure, so it
    // stays wide at first. At scale 1 it is 18 at once, about 14.4 after 1.2 s and 3.5 from 2.4 s
    // on.
    float e = Clamp01(exposure / 2.4f);
    float spread = spawn.kind == EnemyKind::Shotgun ? 7.0f : Settings::EnemySpreadScale() * (18 - 14.5f * e * e);
    float damage = w.damage * Settings::EnemyDamageScale();
    glm::vec3 eye = Position() + Up * 1.25f;
    glm::vec3 muzzle = MotorLink::Muzzle(rig, eye + Facing(yaw) * 0.5f);
    glm::vec3 facing = Facing(yaw);
    for (int i = 0; i < w.rays; ++i) {
        RaycastHit hit;
        Ballistics::Fire(GetScene(), eye, muzzle, Ballistics::Spread(facing, spread), damage, false, hit);
    }
    MotorLink::Kick(motor, 1.2f);
    if (Game::Fx) Game::Fx->MuzzleFlash(MotorLink::MuzzleNode(rig), false, false);
    if (Game::Audio) Game::Audio->PlayShot(false, muzzle, reinterpret_cast<uintptr_t>(this), w.pitch, w.volume, false);
    Trace::Event("shot").Add("by", "hostile").Add("hostile", Index()).Add("rays", w.rays).Add("mag", magLeft - 1);
    Game::Noise(Position(), 16, NoiseKind::Gunshot);
}

void EnemyBrain::PickStrafe(glm::vec3 to, float dist) {
    strafeTimer = Dice().Range(0.9f, 2.2f);
    float side = Dice().Value() < 0.5f ? -1.0f : 1.0f;
    // Standing on the same spot gives no direction to divide by, so the hostile's own heading is
    // used.
    glm::vec3 unit = dist > 1e-4f ? to / dist : Facing(yaw);
    glm::vec3 perp{unit.z, 0, -unit.x};
    // Closer than 3 m it backs off, beyond 9 m it closes in, and in between it moves purely
    // sideways. With the player 10 m away along +z, the target lies 2 m ahead and 0.8 to 1.8 m to
    // one side.
    float offset = dist < 3 ? -1.6f : dist > 9 ? 2.0f : 0.0f;
    glm::vec3 target = Position() + unit * offset + perp * (side * Dice().Range(0.8f, 1.8f));
    bool walkable = false;
    if (Game::Map) {
        GridCell c = Game::Map->CellOf(target);
        walkable = Game::Map->Walkable(c.x, c.z);
    }
    // One time in four it stands although the target is walkable. If no path is found, SetGoal
    // clears hasGoal, which also leaves it standing.
    if (walkable && Dice().Value() < 0.75f)
        SetGoal(target);
    else
        hasGoal = false;   // stand and fire
}

// --- hearing, orders, reactions -----------------------------------------------------------------

void EnemyBrain::HearNoise(glm::vec3 pos, float radius, NoiseKind kind) {
    if (state == State::Engage || state == State::Stunned || !Threat()) return;
    glm::vec3 at = Position();
    bool los = !Game::Vision || Game::Vision->LineOfSight(Plan(at), Plan(pos));
    float d = glm::distance(at, pos);
    // A gunshot of radius 16 carries 16 m in the open but just 9.92 m without a line of sight.
    if (d > (los ? radius : 0.62f * radius)) return;   // walls muffle
    body.pose = BodyPose::Stand;
    yawTarget = Bearing(pos - at);
    // Going to look takes a near noise that is not a footstep, a post other than an ambush, and
    // luck of 55 in 100. The others stay and turn towards it.
    if (d < 7 && kind != NoiseKind::Footstep && spawn.post != EnemyPost::Ambush && Dice().Value() < 0.55f) {
        // The goal is scattered by up to 1.2 m, so several hostiles drawn by one noise do not head
        // for the same point.
        if (SetGoal(pos + Dice().InsideUnitSphere() * 1.2f)) {
            SetState(State::Investigate);
            return;
        }
        SetState(State::Hold);   // nowhere to walk to: hold towards it
        return;
    }
    // Those already alert keep their state, but the new heading set above still applies to their
    // search or hold.
    if (state == State::Investigate || state == State::Search || state == State::Hold) return;
    SetState(State::Hold);
}

void EnemyBrain::Reinforce(glm::vec3 target) {
    body.raise = 1;
    body.pose = BodyPose::Stand;
    if (SetGoal(target)) {
        SetState(State::Investigate);
    } else {
        // With no way to the target, it searches from where it stands, sweeping around the
        // target's direction.
        SetState(State::Search);
        waitTimer = Dice().Range(2.5f, 4.5f);
        yawTarget = Bearing(target - Position());
    }
}

void EnemyBrain::Stun(float seconds, glm::vec3 from) {
    if (!Threat()) return;
    SetState(State::Stunned);
    // A second stun replaces the time left instead of adding to it.
    stunTimer = seconds;
    body.pose = BodyPose::Stand;
    Stop();
    glm::vec3 away = Position() - from;
    float len = glm::length(away);
    // A source at the hostile's own position has no direction; zero is passed on, which the motor
    // ignores.
    MotorLink::HitReact(motor, len > 1e-5f ? away / len : glm::vec3(0), 1.2f);
}

float EnemyBrain::ShoutChance() const {
    // An engaged pistol hostile at 50 health, shouted at for the second time, has 0.1 + 0.3 + 0.08
    // + 0.12 = 0.6; that becomes 0.75 at difficulty 0 and 0.42 at difficulty 2.
    float chance = state == State::Engage ? 0.1f : state == State::Stunned ? 0.85f : awareness < 0.6f ? 0.5f : 0.3f;
    if (health <= 60) chance += 0.3f;
    if (spawn.kind == EnemyKind::Pistol) chance += 0.08f;
    chance += 0.12f * static_cast<float>(shoutedAt);
    int d = Settings::Difficulty();
    return chance * (d == 0 ? 1.25f : d == 2 ? 0.7f : 1.0f);
}

void EnemyBrain::Shouted(glm::vec3 from) {
    if (!Threat()) return;
    // The chance is taken before the count goes up, so the first shout carries no bonus for
    // repetition.
    float chance = ShoutChance();
    ++shoutedAt;
    if (Dice().Value() < chance) {
        Surrender();
        return;
    }
    // A stunned hostile that refuses stays stunned. Any other now knows where the shout came from
    // and fights at once, so shouting at an unaware one has a price.
    if (state == State::Stunned) return;
    lastKnown = from;
    awareness = 1;
    if (state != State::Engage) EnterEngage();
}

void EnemyBrain::Surrender() {
    if (!Threat()) return;
    // Update returns before the sight test once the state is Surrendered, so an old sighting would
    // otherwise remain set.
    canSee = false;
    SetState(State::Surrendered);
    hasGoal = false;
    path.clear();
    body.stunned = false;
    Stop();
    body.raise = 0;
    body.pose = BodyPose::Kneel;
    body.handsUp = true;
    body.reloadPhase = -1;
    MotorLink::Write(motor, body);
    MotorLink::DropWeapon(rig, GetNode().Forward() * 0.9f + Up * 0.4f);
    if (Game::Audio) Game::Audio->Play(SoundId::Effort, Position(), 0.6f);
    // Reported last, when state, pose and weapon have already changed.
    if (Game::Flow) Game::Flow->OnEnemySurrendered(this);
}

void EnemyBrain::Arrest() {
    // Arrest follows a surrender and is ignored in other states. The kneeling pose stays; just the
    // hands come down.
    if (state != State::Surrendered) return;
    SetState(State::Arrested);
    body.handsUp = false;
    MotorLink::Write(motor, body);
    if (Game::Audio) Game::Audio->Play(SoundId::Secure, Position(), 0.9f);
    if (Game::Flow) Game::Flow->OnEnemyArrested(this);
}

void EnemyBrain::TakeHit(HitInfo& hit) {
    if (!Alive()) return;
    // The flag makes excessive force count once per hostile, however many shots follow. The damage
    // below applies all the same.
    if (state == State::Surrendered && hit.fromPlayer && !shotAfterSurrender) {
        shotAfterSurrender = true;
        Trace::Event("hostile").Add("hostile", Index()).Add("event", "excessive force");
        if (Game::Flow) Game::Flow->OnExcessiveForce(this);
    }
    health -= hit.damage;
    MotorLink::HitReact(motor, hit.direction, 1.6f);
    hitFlash = 0.07f;
    SetFlash(true);
    if (Game::Fx) Game::Fx->BloodHit(hit.point, hit.normal, hit.direction);
    if (Game::Audio) Game::Audio->Play(SoundId::BodyHit, hit.point, 0.8f);
    if (health <= 0) {
        Die(hit);
        return;
    }
    // A surviving hostile that has surrendered does not fight back, and a hit from someone other
    // than the player hurts without raising an alert. A stunned one becomes aware but stays
    // stunned.
    if (state != State::Surrendered && hit.fromPlayer) {
        awareness = 1;
        if (Game::Player) lastKnown = Game::Player->Position();
        if (state != State::Engage && state != State::Stunned) EnterEngage();
        // Being hit spoils the aim: exposure of 2.4 s drops to 1.2 s, which widens the spread from
        // 3.5 to about 14.4 at scale 1.
        exposure *= 0.5f;
        nextShot = std::max(nextShot, Now() + 0.26f);   // the flinch delays the next shot
    }
}

void EnemyBrain::Die(const HitInfo& hit) {
    SetState(State::Dead);
    Trace::Event("death").Add("hostile", Index()).Add("byPlayer", hit.fromPlayer).Add("at", Position());
    body.stunned = false;
    Stop();
    path.clear();
    hasGoal = false;
    // The motor and controller are switched off before the ragdoll starts, so they do not go on
    // posing or moving the body.
    MotorLink::Disable(motor);
    if (controller) controller->SetEnabled(false);
    MotorLink::DropWeapon(rig, hit.direction * 2.4f + Up * 1.6f);
    MotorLink::Ragdoll(rig, hit.direction * 34.0f + Up * 3.0f, hit.point, this);
    if (Game::Fx) {
        Game::Fx->BloodKill(hit.point, hit.direction);
        Game::Fx->BloodPool(Position(), 0.9f);
    }
    if (hit.fromPlayer && Game::Cam) Game::Cam->Shake(0.12f);
    // the magazine lands beside him, to the left or right of the shot
    glm::vec3 flat{hit.direction.x, 0, hit.direction.z};
    float len = glm::length(flat);
    // The shot's horizontal direction turned by 90 degrees. A vertical shot has none, so the
    // figure's right side is used, flattened so the drop stays level.
    glm::vec3 across = len > 1e-4f ? glm::vec3(flat.z, 0, -flat.x) / len : GetNode().Right();
    across.y = 0;
    float side = Dice().Value() < 0.5f ? -1.0f : 1.0f;
    AmmoPickup::Drop(Position() + across * (0.45f * side), Game::Assets);
    if (Game::Flow) Game::Flow->OnEnemyDown(this);
}

void EnemyBrain::Spot() {
    // Stores the place as it is now; it does not follow the hostile during the 4 s.
    SpottedAt = Position();
    SpottedUntil = Now() + 4;
}

void EnemyBrain::SetFlash(bool on) { MotorLink::Flash(rig, on); }

// --- walking ------------------------------------------------------------------------------------

bool EnemyBrain::SetGoal(glm::vec3 p) {
    goal = p;
    // The old path is given up even if the search fails, and the caller learns of it from the
    // result.
    hasGoal = Game::Map && NavGrid::FindPath(*Game::Map, Position(), p, path);
    if (!hasGoal) path.clear();
    pathIndex = 0;
    return hasGoal;
}

bool EnemyBrain::FollowPath(float speed, float dt, bool faceTravel) {
    // True means there is nothing left to walk. The path is cleared here on arrival, but hasGoal
    // is left for the caller to reset.
    if (path.empty()) {
        Stop();
        return true;
    }
    glm::vec3 at = Position();
    // Passes over all leading waypoints within 0.18 m, so closely spaced ones do not cost a frame
    // each.
    while (pathIndex < static_cast<int>(path.size()) &&
           glm::length(Plan(path[static_cast<size_t>(pathIndex)]) - Plan(at)) <= 0.18f)
        ++pathIndex;
    if (pathIndex >= static_cast<int>(path.size())) {
        Stop();
        path.clear();
        return true;
    }
    OpenDoorsAhead();
    glm::vec3 wp = path[static_cast<size_t>(pathIndex)];
    glm::vec3 dir{wp.x - at.x, 0, wp.z - at.z};
    float len = glm::length(dir);
    glm::vec3 want = len > 1e-5f ? dir / len * speed : glm::vec3(0);
    glm::vec3 change = want - velocity;
    // Speed changes by at most 14 m/s per second: 0.28 m/s in a frame of 0.02 s, so 1.4 m/s is
    // reached from rest in 0.1 s. The test against 1e-6 avoids dividing by a zero change.
    float step = 14 * dt, c = glm::length(change);
    velocity = c <= step || c < 1e-6f ? want : velocity + change / c * step;
    Step(velocity * dt);
    if (faceTravel && len > 1e-5f) TurnTo(Bearing(dir), 300, dt);
    return false;
}

void EnemyBrain::OpenDoorsAhead() {
    if (!Game::Map) return;
    glm::vec3 at = Position();
    for (DoorController* d : Game::Map->doors) {
        if (!d || !d->IsClosed()) continue;
        // Distance alone decides, not direction, and one call opens at most one door.
        if (glm::distance(d->Center(), at) > 1.35f) continue;
        d->Open(at, false);
        return;
    }
}

void EnemyBrain::Step(glm::vec3 motion) {
    if (controller && controller->ActiveAndEnabled()) {
        controller->Move(motion);
        glm::vec3 p = Position();
        // Puts the root back on the floor at y = 0, the height the motor assumes, if the move has
        // changed it.
        if (p.y != 0) GetNode().SetPosition({p.x, 0, p.z});
        body.velocity = controller->Velocity();
    } else {
        glm::vec3 p = Position() + motion;
        GetNode().SetPosition({p.x, 0, p.z});
        // Without an active controller the speed is worked out from the motion; a zero time step
        // gives zero instead of a division by zero.
        body.velocity = Time::deltaTime > 0 ? motion / Time::deltaTime : glm::vec3(0);
    }
    body.velocity.y = 0;
}

void EnemyBrain::Stop() {
    // Clears both speeds: this one so the next walk accelerates from rest, the one in `body` so
    // the motor stops stepping.
    velocity = glm::vec3(0);
    body.velocity = glm::vec3(0);
}

void EnemyBrain::TurnTo(float target, float rate, float dt) {
    float d = DeltaAngle(yaw, target);
    float most = rate * dt;
    // Lands exactly on the target once it is within reach, so the heading does not swing past it.
    // At 300 degrees per second and 0.02 s, a turn from 170 to -170 goes to 176 first. The heading
    // may pass 180, as DeltaAngle wraps the difference.
    yaw = std::fabs(d) <= most ? target : yaw + std::copysign(most, d);
    GetNode().SetRotation(glm::angleAxis(glm::radians(yaw), Up));
}
