/*
 * Moves a value towards a target like a critically damped spring, one step per call, while the
 * caller keeps the velocity between calls. The scalar and vector forms take the same steps but
 * test for overshoot differently. Angles are first unwrapped to the shorter way round, then damped
 * as plain numbers.
 */
#include "engine/core/Smoothing.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace {
// The spring's decay over dt as a rational approximation of exp(-omega·dt).
float Decay(float omega, float dt) {
    float x = omega * dt;
    // At x = 1 this is 1 / 2.715, about 0.3683, where exp(-1) is about 0.3679.
    return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
}

template <typename V, typename Len>
V DampVector(V current, V target, V& velocity, float smoothTime, float dt, float maxSpeed, Len length) {
    if (dt <= 0) return current;
    // The floor keeps omega finite when smoothTime is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    maxSpeed = std::max(0.0f, maxSpeed);   // a negative limit would flip the step's direction
    float omega = 2.0f / smoothTime;
    float e = Decay(omega, dt);
    V change = current - target;
    V originalTarget = target;
    // The speed limit works by capping the gap the spring sees: at speed 10 and time 0.5, a gap of
    // 20 is treated as 5.
    float maxChange = maxSpeed * smoothTime;
    float len = length(change);
    if (len > maxChange && len > 0) change *= maxChange / len;
    // After a cut the spring aims at this nearer point; the true target is kept for the overshoot
    // test.
    target = current - change;
    V temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    V result = target + (change + temp) * e;
    // Arriving past the target means the step overshot it: stop there.
    if (glm::dot(originalTarget - current, result - originalTarget) > 0) {
        result = originalTarget;
        // result already equals the target here, so the velocity becomes zero.
        velocity = (result - originalTarget) / dt;
    }
    return result;
}
}   // namespace

float Smooth::Damp(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed) {
    if (dt <= 0) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    maxSpeed = std::max(0.0f, maxSpeed);   // std::clamp needs lo <= hi
    float omega = 2.0f / smoothTime;
    float e = Decay(omega, dt);
    float change = current - target;
    float originalTarget = target;
    float maxChange = maxSpeed * smoothTime;
    change = std::clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float result = target + (change + temp) * e;
    // Both sides true is an overshoot while rising, both false an overshoot or exact arrival while
    // falling. From 0 to 10, a result of 10.2 is set back to 10 and the motion stops.
    if ((originalTarget - current > 0) == (result > originalTarget)) {
        result = originalTarget;
        velocity = 0;
    }
    return result;
}

glm::vec2 Smooth::Damp(glm::vec2 current, glm::vec2 target, glm::vec2& velocity, float smoothTime, float dt,
                       float maxSpeed) {
    return DampVector(current, target, velocity, smoothTime, dt, maxSpeed, [](glm::vec2 v) { return glm::length(v); });
}

glm::vec3 Smooth::Damp(glm::vec3 current, glm::vec3 target, glm::vec3& velocity, float smoothTime, float dt,
                       float maxSpeed) {
    return DampVector(current, target, velocity, smoothTime, dt, maxSpeed, [](glm::vec3 v) { return glm::length(v); });
}

float Smooth::DeltaAngle(float from, float to) {
    // fmod keeps the sign of the difference, so a negative remainder is shifted up first: 350 to
    // 10 gives -340, then 20. 10 to 350 gives 340, then -20.
    float d = std::fmod(to - from, 360.0f);
    if (d < 0) d += 360.0f;
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float Smooth::DampAngle(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed) {
    // Places the target beside current, so the result is not wrapped: from 350 towards 10 it aims
    // at 370.
    target = current + DeltaAngle(current, target);
    return Damp(current, target, velocity, smoothTime, dt, maxSpeed);
}
