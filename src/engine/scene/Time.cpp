#include "engine/scene/Time.h"

#include <algorithm>

void Time::Advance(float realSeconds) {
    realSeconds = std::max(0.0f, realSeconds);
    unscaledDeltaTime = realSeconds;
    deltaTime = std::min(realSeconds, maximumDeltaTime) * std::max(0.0f, timeScale);
    time += deltaTime;
    unscaledTime += realSeconds;
    fixedTimeAccumulator += deltaTime;
    ++frameCount;
}

void Time::Reset() {
    timeScale = 1.0f;
    fixedDeltaTime = 0.02f;
    maximumDeltaTime = 1.0f / 3.0f;
    deltaTime = unscaledDeltaTime = 0;
    time = unscaledTime = 0;
    frameCount = 0;
    fixedTimeAccumulator = 0;
}
