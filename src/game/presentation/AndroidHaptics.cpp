#include "game/presentation/AndroidHaptics.h"

#include "engine/core/Log.h"

void AndroidHaptics::Play(int64_t ms, int32_t amplitude) {
    if (failed) return;
    std::string error = "no vibrator service on this platform";
    if (vibrate && vibrate(ms, amplitude, error)) return;
    failed = true;
    QB_WARN("Haptics", "off: {}", error);
}
