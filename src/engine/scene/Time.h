#pragma once
// Frame time, written by the frame loop once per frame and read by everyone.
// The scaled step is capped at `maximumDeltaTime` before scaling, so a hitch never teleports
// actors; the unscaled step is the true elapsed time.
#include <cstdint>

struct Time {
    // written by the game
    static inline float timeScale = 1.0f;                 ///< 0 pauses, 0.3 bullet time
    static inline float fixedDeltaTime = 0.02f;           ///< s per physics step (game time)
    static inline float maximumDeltaTime = 1.0f / 3.0f;   ///< cap on one frame's step before scaling, s

    // written by the frame loop
    static inline float deltaTime = 0;              ///< s of game time this frame
    static inline float unscaledDeltaTime = 0;      ///< s of real time this frame
    static inline double time = 0;                  ///< game time since start, s
    static inline double unscaledTime = 0;          ///< real time since start, s
    static inline int64_t frameCount = 0;           ///< frames begun since start
    static inline float fixedTimeAccumulator = 0;   ///< game time owed to physics, s

    /// Starts a frame that took `realSeconds` of real time.
    static void Advance(float realSeconds);
    /// Back to the state at start-up (tests, and the app before its first frame).
    static void Reset();
};
