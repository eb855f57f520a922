#pragma once
// Short vibration pulses. The platform layer that owns a vibrator installs `vibrate`; where
// there is none (a desktop build) the first pulse fails, logs one warning, and haptics stay
// off for the rest of the run.
#include <cstdint>
#include <functional>
#include <string>

enum class HapticKind : int32_t { Shot = 0, Light = 1, Heavy = 2 };

class AndroidHaptics {
public:
    AndroidHaptics() = delete;

    /// One vibration of `ms` milliseconds at `amplitude` (1–255).
    static void Play(int64_t ms, int32_t amplitude);
    /// Haptics failed once and are off for this run.
    static bool Failed() { return failed; }

    /// The device's one-shot vibration: true when played, else false with the reason in `error`.
    static inline std::function<bool(int64_t ms, int32_t amplitude, std::string& error)> vibrate;
    /// Forgets a failure (a new platform layer was installed).
    static void ResetFailure() { failed = false; }

private:
    static inline bool failed = false;
};
