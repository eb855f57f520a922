#include "game/core/QualityGovernor.h"

#include <algorithm>

#include "engine/core/Device.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/scene/Time.h"
#include "game/actors/PlayerController.h"
#include "game/core/Game.h"

void QualityGovernor::Init() {
    level = 0;
    if (Device::isMobilePlatform) {
        int m = std::max(Screen::width, Screen::height);
        level = m > 2600 ? 2 : m > 2000 ? 1 : 0;
    }
    baseLevel = level;
    Apply();
}

void QualityGovernor::Apply() {
    Graphics::renderScale = Scale();
    if (Game::Player && Game::Player->flashlight)
        Game::Player->flashlight->shadows = SoftShadows() ? LightShadows::Soft : LightShadows::Hard;
}

void QualityGovernor::Update() {
    float dt = Time::unscaledDeltaTime;
    if (dt <= 0 || dt > 0.25f) return;
    average += (dt - average) * 0.04f;
    timer += dt;
    if (timer < 2) return;
    timer = 0;
    if (average > 0.02f && level < 3) {
        ++level;
        calm = 0;
        Apply();
    } else if (average < 1 / 58.5f) {
        calm += 2;
        if (calm >= 24 && level > baseLevel) {
            --level;
            calm = 0;
            Apply();
        }
    } else {
        calm = 0;
    }
}

void QualityGovernor::OnDestroy() { Graphics::renderScale = 1; }
