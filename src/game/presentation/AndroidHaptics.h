#pragma once
// Short vibration pulses. On Android they go to the vibrator service as one-shot vibration
// effects, through the Android side that the platform layer installs (`java`); on a desktop
// the same pulses rumble a connected gamepad through the engine's input. Where neither works
// the first pulse fails, logs one warning ("[Haptics] off: …"), and haptics stay off for the
// rest of the run.
#include <cstdint>
#include <span>
#include <string>
#include <variant>

enum class HapticKind : int32_t { Shot = 0, Light = 1, Heavy = 2 };

/// A Java object held by the native side; 0 is none. Whoever receives one releases it.
using JavaRef = uint64_t;
/// One argument of a Java call: a long, an int, a string or an object.
using JavaArg = std::variant<int64_t, int32_t, std::string, JavaRef>;

/// The Android side, called the way the native bridge calls it: every call either succeeds or
/// returns false with the Java error's message in `error`, and never throws into the game.
class AndroidJava {
public:
    virtual ~AndroidJava() = default;
    /// The app's current activity, from the runtime's player class.
    virtual bool CurrentActivity(JavaRef& activity, std::string& error) = 0;
    virtual bool FindClass(const std::string& name, JavaRef& cls, std::string& error) = 0;
    /// `target.method(args)` with its JNI signature, returning an object (0 for void methods).
    virtual bool Call(JavaRef target, const std::string& method, const std::string& signature,
                      std::span<const JavaArg> args, JavaRef& result, std::string& error) = 0;
    /// The static `cls.method(args)`, returning an object.
    virtual bool CallStatic(JavaRef cls, const std::string& method, const std::string& signature,
                            std::span<const JavaArg> args, JavaRef& result, std::string& error) = 0;
    virtual void Release(JavaRef ref) = 0;
};

class AndroidHaptics {
public:
    AndroidHaptics() = delete;

    /// One vibration of `ms` milliseconds at `amplitude` (1–255).
    static void Play(int64_t ms, int32_t amplitude);
    /// The pulse of a kind: Light and Heavy their own, anything else the Shot pulse.
    static void Pulse(HapticKind kind, int64_t& ms, int32_t& amplitude);
    /// Haptics failed once and are off for this run.
    static bool Failed() { return failed; }

    /// The Android side; null on a desktop, where pulses rumble a gamepad instead.
    static void Install(AndroidJava* side);
    /// Forgets a failure and the services fetched (a new platform layer was installed; tests).
    static void Reset();

private:
    static bool Vibrate(int64_t ms, int32_t amplitude, std::string& error);
    static bool Rumble(int64_t ms, int32_t amplitude, std::string& error);

    static inline AndroidJava* java = nullptr;
    static inline JavaRef vibrator = 0;      ///< the vibrator service, fetched once
    static inline JavaRef effectClass = 0;   ///< android.os.VibrationEffect, fetched once
    static inline bool failed = false;
};
