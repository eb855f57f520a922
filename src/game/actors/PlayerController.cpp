#include "game/actors/PlayerController.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Time.h"
#include "game/core/Game.h"
#include "game/core/GameFlow.h"
#include "game/presentation/AndroidHaptics.h"
#include "game/presentation/AudioDirector.h"
#include "game/presentation/CameraRig.h"
#include "game/presentation/Hud.h"
#include "game/presentation/InputHub.h"
#include "game/presentation/PostFx.h"
#include "game/world/VisionSystem.h"

void PlayerController::Init(float yaw) {
    aimYaw = yaw;
    if (Game::Vision) Game::Vision->SetView(EyePos(), AimDir());
}

void PlayerController::Update() {
    if (Game::Vision) Game::Vision->SetView(EyePos(), AimDir());
    reviveShield = std::max(0.0f, reviveShield - Time::deltaTime);
}

glm::vec3 PlayerController::AimDir() const {
    float r = glm::radians(aimYaw);
    return {std::sin(r), 0, std::cos(r)};
}

glm::vec3 PlayerController::EyePos() const {
    // Nothing to probe against without a physics world: the eye sits 0.22 m ahead of the root.
    return Position() + AimDir() * 0.22f;
}

void PlayerController::TakeHit(HitInfo& hit) {
    if (!Alive() || !ControlsEnabled || reviveShield > 0) return;
    Health = std::max(0.0f, Health - hit.damage);
    DamageTaken += hit.damage;
    if (Game::Audio) Game::Audio->Play(SoundId::BodyHit, Position(), 0.9f);
    if (Game::Cam) Game::Cam->Shake(0.22f);
    if (Game::Post) Game::Post->Hurt(hit.damage / 45, hit.direction);
    if (Game::Input) Game::Input->Haptic(HapticKind::Heavy);
    if (Game::Hud) Game::Hud->DamageFrom(-hit.direction);
    if (Health > 0) return;
    if (Game::Flow && Game::Flow->OffersRevive())
        GoDown(hit);
    else
        Die(hit);
}

void PlayerController::GoDown(const HitInfo& hit) {
    downHit = hit;
    Downed = true;
    ControlsEnabled = false;
    if (Game::Flow) Game::Flow->OnOperatorDowned();
}

void PlayerController::Revive(float health) {
    Downed = false;
    Health = health;
    ControlsEnabled = true;
    reviveShield = 2;
}

void PlayerController::FinishDown() {
    Downed = false;
    Die(downHit);
}

void PlayerController::Die(const HitInfo& /*hit*/) {
    ControlsEnabled = false;
    if (Game::Flow) Game::Flow->OnPlayerDown();
}
