#pragma once
// Critically damped smoothing: a value approaches a moving target in about `smoothTime`
// seconds without oscillating, never faster than `maxSpeed`, and never past the target.
// The caller keeps `velocity` between frames.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <limits>

namespace Smooth {
constexpr float kNoLimit = std::numeric_limits<float>::infinity();

float Damp(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed = kNoLimit);
glm::vec2 Damp(glm::vec2 current, glm::vec2 target, glm::vec2& velocity, float smoothTime, float dt,
               float maxSpeed = kNoLimit);
glm::vec3 Damp(glm::vec3 current, glm::vec3 target, glm::vec3& velocity, float smoothTime, float dt,
               float maxSpeed = kNoLimit);
/// Like Damp for an angle in degrees, taking the shorter way round.
float DampAngle(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed = kNoLimit);

float DeltaAngle(float from, float to);   ///< degrees in (-180, 180]
}   // namespace Smooth
