/*
 * Turns a duration and a strength into one pulse, sent to Android's vibrator when a Java side is
 * installed and to a gamepad otherwise. Vibrate fetches the service and the effect class on first
 * use and keeps both for later pulses. The first failure on either route silences all later pulses
 * until Reset.
 */
#include "game/presentation/AndroidHaptics.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/input/Input.h"

void AndroidHaptics::Pulse(HapticKind kind, int64_t& ms, int32_t& amplitude) {
    switch (kind) {
    case HapticKind::Light: ms = 18, amplitude = 110; break;
    case HapticKind::Heavy: ms = 60, amplitude = 230; break;
    default: ms = 14, amplitude = 96; break;
    }
}

void AndroidHaptics::Install(AndroidJava* side) {
    // Must come before the pointer changes: the cached references have to be released through the
    // side that supplied them.
    Reset();
    java = side;
}

void AndroidHaptics::Reset() {
    if (java) {
        if (vibrator) java->Release(vibrator);
        if (effectClass) java->Release(effectClass);
    }
    vibrator = effectClass = 0;
    failed = false;
}

void AndroidHaptics::Play(int64_t ms, int32_t amplitude) {
    if (failed) return;
    std::string error;
    if (java ? Vibrate(ms, amplitude, error) : Rumble(ms, amplitude, error)) return;
    failed = true;
    QB_WARN("Haptics", "off: {}", error.empty() ? "unknown error" : error);
}

bool AndroidHaptics::Vibrate(int64_t ms, int32_t amplitude, std::string& error) {
    // The vibrator alone marks the setup as done. If finding the class fails after it was fetched,
    // the failure flag blocks further pulses until Reset clears both.
    if (!vibrator) {
        // First pulse: the vibrator service from the current activity, and the effect class.
        JavaRef activity = 0;
        if (!java->CurrentActivity(activity, error)) return false;
        const JavaArg name[] = {std::string("vibrator")};
        bool got =
            java->Call(activity, "getSystemService", "(Ljava/lang/String;)Ljava/lang/Object;", name, vibrator, error);
        java->Release(activity);
        if (!got) return false;
        if (!vibrator) {
            error = "no vibrator service";
            return false;
        }
        if (!java->FindClass("android/os/VibrationEffect", effectClass, error)) return false;
    }
    const JavaArg shot[] = {ms, amplitude};
    JavaRef effect = 0;
    if (!java->CallStatic(effectClass, "createOneShot", "(JI)Landroid/os/VibrationEffect;", shot, effect, error))
        return false;
    const JavaArg play[] = {effect};
    JavaRef none = 0;
    bool ok = java->Call(vibrator, "vibrate", "(Landroid/os/VibrationEffect;)V", play, none, error);
    java->Release(effect);
    return ok;
}

bool AndroidHaptics::Rumble(int64_t ms, int32_t amplitude, std::string& error) {
    // The device's strength on both motors, the heavy one a little under the light one so that
    // short pulses read as taps and long strong ones as thumps.
    float strength = std::clamp(amplitude, 0, 255) / 255.0f;
    // Amplitude 110 gives 0.43 and 0.47; from 232 up the second value is capped at 1. The duration
    // is limited before it is narrowed to int.
    return Input::Rumble(strength, std::min(1.0f, strength * 1.1f), static_cast<int>(std::clamp<int64_t>(ms, 0, 5000)),
                         error);
}
