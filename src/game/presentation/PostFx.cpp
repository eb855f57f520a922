/*
 * Turns four levels into vignette, colour fringing, exposure and saturation. Hurt and Whiteout
 * raise a level at once; Update lets it fall back, works out bullet time and low health, then
 * writes each effect as an offset from the base values that Init read out of the profile copy.
 * Starting from those bases every frame keeps the effects from piling up, and until Init has run
 * Update moves the levels but drives nothing.
 */
#include "game/presentation/PostFx.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/PostProfile.h"
#include "engine/scene/Time.h"
#include "game/actors/PlayerController.h"
#include "game/core/Game.h"
#include "game/core/GameFlow.h"

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Toward(float v, float target, float step) {
    return v < target ? std::min(v + step, target) : std::max(v - step, target);
}
}   // namespace

void PostFx::Init(const PostProfile* source) {
    profile = std::make_unique<PostProfile>(source ? *source : PostProfile{});
    auto* v = GetNode().AddComponent<PostVolume>();
    v->profile = profile.get();
    v->priority = 10;
    volume = v;
    baseVignette = profile->vignette ? profile->vignette->intensity : 0;
    baseExposure = profile->colorAdjustments ? profile->colorAdjustments->postExposure : 0;
    baseSaturation = profile->colorAdjustments ? profile->colorAdjustments->saturation : 0;
    QB_INFO("Post", "base saturation={} vignette={} exposure={}", baseSaturation, baseVignette, baseExposure);
}

void PostFx::OnDestroy() {
    // The volume holds a bare pointer into the profile copy, which dies with this component, so
    // the link is cut first.
    if (PostVolume* v = volume.Get()) v->profile = nullptr;
}

void PostFx::Hurt(float amount, glm::vec3 /*dir*/) { hurt = std::min(hurt + amount, 1.0f); }

void PostFx::Whiteout(float amount) { white = std::max(white, Clamp01(amount)); }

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
            // At 20 health the fraction is 0.5, and the pulse swings the level between 0.325 and
            // 0.5.
            lowHealth = (0.4f - h) / 0.4f * pulse;
        }
    }
    if (!profile) return;
    if (auto& v = profile->vignette) {
        float e = Clamp01(hurt + 0.7f * lowHealth);
        v->intensity = baseVignette + (0.56f - baseVignette) * e + 0.16f * slow;
        v->color = {0.3f * e, 0.01f * e, 0.015f * e, 1};
    }
    if (auto& ca = profile->chromaticAberration) ca->intensity = Clamp01(0.75f * hurt + 0.8f * white + 0.35f * slow);
    if (auto& c = profile->colorAdjustments) {
        // Squaring makes the glare drop quickly and leave a faint tail: white at 0.5 adds 1.75
        // rather than 3.5.
        c->postExposure = baseExposure + 7 * white * white;
        c->saturation = baseSaturation - (35 * slow + 70 * white + 50 * lowHealth + 30 * hurt);
    }
}
