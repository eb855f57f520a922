#pragma once
// Frame time, written by the frame loop once per frame and read by everyone.
// The scaled step is capped at `maximumDeltaTime` before scaling, so a hitch never teleports
// actors; the unscaled step is the true elapsed time.
//
// The time scale and the fixed physics step are read-only fields: `SetTimeScale` is their one
// writer, and the fixed step always follows the scale (`fixedStepAtNormalSpeed` × scale, so 0
// while the game is paused, when physics owes nothing either).
#include <cstdint>

struct Time {
private:
    static inline float timeScale_ = 1.0f;
    static inline float fixedStepAtNormalSpeed_ = 0.02f;
    static inline float fixedDeltaTime_ = 0.02f;

public:
    static constexpr float DefaultFixedStep = 0.02f;   ///< s per physics step at scale 1

    static inline const float& timeScale = timeScale_;                             ///< 0 pauses, 0.3 bullet time
    static inline const float& fixedDeltaTime = fixedDeltaTime_;                   ///< s per physics step (game time)
    static inline const float& fixedStepAtNormalSpeed = fixedStepAtNormalSpeed_;   ///< s at scale 1
    static inline float maximumDeltaTime = 1.0f / 3.0f;   ///< cap on one frame's step before scaling, s

    // written by the frame loop
    static inline float deltaTime = 0;              ///< s of game time this frame
    static inline float unscaledDeltaTime = 0;      ///< s of real time this frame
    static inline double time = 0;                  ///< game time since start, s
    static inline double unscaledTime = 0;          ///< real time since start, s
    static inline int64_t frameCount = 0;           ///< frames begun since start
    static inline float fixedTimeAccumulator = 0;   ///< game time owed to physics, s

    /// Sets the game's time scale and, with it, the fixed physics step.
    static void SetTimeScale(float scale);
    /// Sets the physics step at scale 1 (tests, benchmarks); the current step follows the scale.
    static void SetFixedStepAtNormalSpeed(float seconds);

    /// Starts a frame that took `realSeconds` of real time.
    static void Advance(float realSeconds);
    /// Back to the state at start-up (tests, and the app before its first frame).
    static void Reset();
};
