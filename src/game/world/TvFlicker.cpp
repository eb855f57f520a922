/*
 * Each step eases colour and brightness towards randomly drawn targets, then writes the shimmering
 * result to whichever of light and screen is set.
 */
#include "game/world/TvFlicker.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Noise.h"
#include "engine/core/Random.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Time.h"

void TvFlicker::Update() { Step(static_cast<float>(Time::time), Time::deltaTime); }

void TvFlicker::Step(float t, float dt) {
    Rng& rng = Rng::Shared();
    if (t >= nextCut) {
        nextCut = t + rng.Range(0.25f, 2.6f);
        // The product of two draws favours small v, so blue-grey comes up more often.
        float v = std::clamp(rng.Value() * rng.Value(), 0.0f, 1.0f);
        target = {0.3f + 0.7f * v, 0.5f + 0.32f * v, 1 - 0.32f * v, 1};   // blue-grey towards warm white
        targetBrightness = rng.Range(0.35f, 1.0f);
    }
    // Exponential easing keeps the pace independent of frame rate: dt = 1/60 gives k ≈ 0.23, and
    // long frames cannot overshoot.
    float k = std::clamp(1 - std::exp(-16 * dt), 0.0f, 1.0f);
    current += (target - current) * k;
    brightness += (targetBrightness - brightness) * k;
    float n = 0.88f + 0.12f * Noise::Perlin(t * 9, 3.1f);
    if (glow) {
        glow->color = current;
        glow->intensity = n * brightness * 2.2f;
    }
    if (screen) {
        block.SetColor("_BaseColor", current * (n * brightness * 0.9f));
        screen->SetPropertyBlock(block);
    }
}
