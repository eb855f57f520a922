/*
 * Tests a clip's sample count, channels and rate, and logs a warning on refusal.
 */
#include "engine/audio/AudioDevice.h"

#include "engine/core/Log.h"

bool AudioDevice::CheckClip(size_t samples, int channels, int rate) {
    // Checking the channels first keeps the modulo from dividing by zero.
    bool ok = (channels == 1 || channels == 2) && samples >= static_cast<size_t>(channels) && samples % channels == 0 &&
              rate >= 1000 && rate <= 384000 && samples / channels <= 0x7fffffffu / 8;
    if (!ok)
        QB_WARN("Audio", "a clip of {} samples, {} channels at {} Hz is not playable; ignored", samples, channels,
                rate);
    return ok;
}
