#include "game/presentation/PostFx.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Time.h"
#include "game/actors/PlayerController.h"
#include "game/core/Game.h"
#include "game/core/GameFlow.h"

namespace {
float Toward(float v, float target, float step) {
    return v < target ? std::min(v + step, target) : std::max(v - step, target);
}
}  // namespace

void PostFx::Init(PostProfile* profile) { source = profile; }

void PostFx::Hurt(float amount, glm::vec3 /*dir*/) { hurt = std::min(hurt + amount, 1.0f); }

void PostFx::Whiteout(float amount) { white = std::max(white, std::clamp(amount, 0.0f, 1.0f)); }

void PostFx::Update() {
    float dt = Time::unscaledDeltaTime;
    hurt = Toward(hurt, 0, 1.5f * dt);
    white = Toward(white, 0, 0.42f * dt);
    slow = Toward(slow, Game::Flow && Game::Flow->BulletTime() ? 1.0f : 0.0f, 5 * dt);
    lowHealth = 0;
    if (Game::Player) {
        float h = Game::Player->Health / 100;
        if (h < 0.4f) {
            float pulse = 0.65f + 0.35f * (0.5f + 0.5f * std::sin(6 * static_cast<float>(Time::unscaledTime)));
            lowHealth = (0.4f - h) / 0.4f * pulse;
        }
    }
}
