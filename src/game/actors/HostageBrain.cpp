#include "game/actors/HostageBrain.h"

#include <glm/gtc/quaternion.hpp>

#include "game/core/Game.h"
#include "game/core/GameFlow.h"
#include "game/presentation/AudioDirector.h"

void HostageBrain::Setup(const HostageSpawn& s) { yaw = s.yaw; }

void HostageBrain::Secure() {
    if (secured || !Alive()) return;
    secured = true;
    if (Game::Audio) Game::Audio->Play(SoundId::Secure, Position(), 0.9f);
    if (Game::Flow) Game::Flow->OnHostageSecured(this);
}

void HostageBrain::Execute() {
    if (!Alive() || secured) return;
    executed = true;
    glm::vec3 chest = Position() + glm::vec3(0, 0.8f, 0);
    if (Game::Audio) Game::Audio->PlayShot(false, chest, reinterpret_cast<uintptr_t>(this), 1, 1, false);
    Game::Noise(chest, 16, NoiseKind::Gunshot);
    HitInfo hit;
    hit.point = chest;
    hit.normal = {0, 1, 0};
    hit.direction = -GetNode().Forward();
    hit.damage = health + 1;
    hit.fromPlayer = false;
    TakeHit(hit);
}

void HostageBrain::TakeHit(HitInfo& hit) {
    if (!Alive()) return;
    health -= hit.damage;
    if (Game::Audio) Game::Audio->Play(SoundId::BodyHit, hit.point, 0.9f);
    if (health > 0) return;
    if (Game::Flow) Game::Flow->OnHostageLost(this, hit.fromPlayer, executed);
}
