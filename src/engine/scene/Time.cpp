/*
 * Keeps the game clock and the real clock, and derives the fixed physics step from the time scale.
 */
#include "engine/scene/Time.h"

#include <algorithm>

void Time::SetTimeScale(float scale) {
    timeScale_ = scale;
    fixedDeltaTime_ = fixedStepAtNormalSpeed_ * std::max(0.0f, scale);
}

void Time::SetFixedStepAtNormalSpeed(float seconds) {
    fixedStepAtNormalSpeed_ = std::max(0.0f, seconds);
    SetTimeScale(timeScale_);
}

void Time::Advance(float realSeconds) {
    realSeconds = std::max(0.0f, realSeconds);
    unscaledDeltaTime = realSeconds;
    // With the default cap, a 0.5 s frame at scale 0.3 adds 0.1 s of game time, while the real
    // clock gains the full 0.5 s.
    deltaTime = std::min(realSeconds, maximumDeltaTime) * std::max(0.0f, timeScale);
    time += deltaTime;
    unscaledTime += realSeconds;
    fixedTimeAccumulator += deltaTime;
    ++frameCount;
}

void Time::Reset() {
    // Set before SetTimeScale, which multiplies by it.
    fixedStepAtNormalSpeed_ = DefaultFixedStep;
    SetTimeScale(1.0f);
    maximumDeltaTime = 1.0f / 3.0f;
    deltaTime = unscaledDeltaTime = 0;
    time = unscaledTime = 0;
    frameCount = 0;
    fixedTimeAccumulator = 0;
}
