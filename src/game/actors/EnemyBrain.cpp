#include "game/actors/EnemyBrain.h"

#include <cmath>
#include <glm/geometric.hpp>

#include "engine/core/Random.h"
#include "engine/scene/Time.h"
#include "game/actors/PlayerController.h"
#include "game/core/Game.h"
#include "game/core/GameFlow.h"
#include "game/core/Settings.h"
#include "game/presentation/AudioDirector.h"
#include "game/presentation/CameraRig.h"
#include "game/world/VisionSystem.h"

namespace {
float Now() { return static_cast<float>(Time::time); }
glm::vec2 Plan(glm::vec3 p) { return {p.x, p.z}; }
}   // namespace

int EnemyBrain::ClipSize() const {
    switch (spawn.kind) {
    case EnemyKind::Pistol: return 12;
    case EnemyKind::Shotgun: return 5;
    default: return 26;
    }
}

void EnemyBrain::Setup(const EnemySpawn& s) {
    spawn = s;
    yaw = s.yaw;
    magLeft = ClipSize();
    auto& rng = Rng::Shared();
    walkSpeed = rng.Range(1.3f, 1.65f);
    nextThink = rng.Range(0.0f, 0.1f);
    switch (s.post) {
    case EnemyPost::Ambush: state = State::Hold; break;
    case EnemyPost::Patrol: state = State::Patrol; break;
    default: state = State::Idle; break;
    }
}

void EnemyBrain::Update() {
    if (!Alive() || !Game::Flow || !Game::Flow->Playing()) return;
    if (state == State::Surrendered) return;
    float dt = Time::deltaTime;
    PlayerController* op = Game::Player;
    if (!op) return;
    if (state == State::Stunned) {
        stunTimer -= dt;
        if (stunTimer <= 0) {
            awareness = 1;
            lastKnown = op->Position();
            state = State::Engage;
        }
    }
}

void EnemyBrain::HearNoise(glm::vec3 pos, float radius, NoiseKind kind) {
    if (state == State::Engage || state == State::Stunned || !Threat()) return;
    glm::vec3 at = Position();
    bool los = !Game::Vision || Game::Vision->LineOfSight(Plan(at), Plan(pos));
    float d = glm::distance(at, pos);
    if (d > (los ? radius : 0.62f * radius)) return;
    yawTarget = glm::degrees(std::atan2(pos.x - at.x, pos.z - at.z));
    if (d < 7 && kind != NoiseKind::Footstep && spawn.post != EnemyPost::Ambush && Rng::Shared().Value() < 0.55f) {
        state = State::Investigate;
        if (!SetGoal(pos + Rng::Shared().InsideUnitSphere() * 1.2f)) state = State::Hold;
        return;
    }
    if (state == State::Investigate || state == State::Search || state == State::Hold) return;
    state = State::Hold;
}

void EnemyBrain::Reinforce(glm::vec3 target) {
    state = State::Investigate;
    if (!SetGoal(target)) state = State::Search;
}

void EnemyBrain::Stun(float seconds, glm::vec3 /*from*/) {
    if (!Threat()) return;
    state = State::Stunned;
    stunTimer = seconds;
}

void EnemyBrain::Shouted(glm::vec3 from) {
    if (!Threat()) return;
    float chance = state == State::Engage ? 0.1f : state == State::Stunned ? 0.85f : awareness < 0.6f ? 0.5f : 0.3f;
    if (health <= 60) chance += 0.3f;
    if (spawn.kind == EnemyKind::Pistol) chance += 0.08f;
    chance += 0.12f * shoutedAt;
    int d = Settings::Difficulty();
    chance *= d == 0 ? 1.25f : d == 2 ? 0.7f : 1.0f;
    ++shoutedAt;
    if (Rng::Shared().Value() < chance) {
        Surrender();
        return;
    }
    if (state == State::Stunned) return;
    lastKnown = from;
    awareness = 1;
    if (state != State::Engage) EnterEngage();
}

void EnemyBrain::Surrender() {
    canSee = false;
    state = State::Surrendered;
    hasGoal = false;
    if (Game::Audio) Game::Audio->Play(SoundId::Effort, Position(), 0.6f);
    if (Game::Flow) Game::Flow->OnEnemySurrendered(this);
}

void EnemyBrain::Arrest() {
    if (state != State::Surrendered) return;
    state = State::Arrested;
    if (Game::Audio) Game::Audio->Play(SoundId::Secure, Position(), 0.9f);
    if (Game::Flow) Game::Flow->OnEnemyArrested(this);
}

void EnemyBrain::TakeHit(HitInfo& hit) {
    if (!Alive()) return;
    if (state == State::Surrendered && hit.fromPlayer && !shotAfterSurrender) {
        shotAfterSurrender = true;
        if (Game::Flow) Game::Flow->OnExcessiveForce(this);
    }
    health -= hit.damage;
    if (Game::Audio) Game::Audio->Play(SoundId::BodyHit, hit.point, 0.8f);
    if (health <= 0) {
        Die(hit);
        return;
    }
    if (state != State::Surrendered && hit.fromPlayer) {
        awareness = 1;
        if (Game::Player) lastKnown = Game::Player->Position();
        if (state != State::Engage && state != State::Stunned) EnterEngage();
        exposure *= 0.5f;
        nextShot = std::max(nextShot, Now() + 0.26f);
    }
}

void EnemyBrain::Spot() {
    SpottedAt = Position();
    SpottedUntil = Now() + 4;
}

void EnemyBrain::Die(const HitInfo& hit) {
    state = State::Dead;
    if (hit.fromPlayer && Game::Cam) Game::Cam->Shake(0.12f);
    if (Game::Flow) Game::Flow->OnEnemyDown(this);
}

void EnemyBrain::EnterEngage() { state = State::Engage; }

bool EnemyBrain::SetGoal(glm::vec3 goal) {
    hasGoal = false;
    (void)goal;
    return false;
}
