/*
 * Picks a filter's high-frequency gain: an explicit gainHF of 0 or more is capped at 1, otherwise
 * the device's answer is reused until the cut-off or device serial changes.
 */
#include "engine/audio/AudioLowPassFilter.h"

#include <algorithm>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"

float AudioLowPassFilter::GainHF(const AudioDevice& device) const {
    if (gainHF >= 0) return std::min(gainHF, 1.0f);
    uint32_t serial = AudioSystem::DeviceSerial();
    if (cutoffFrequency != cachedCutoff_ || serial != cachedSerial_) {
        cachedCutoff_ = cutoffFrequency;
        cachedSerial_ = serial;
        cachedGainHF_ = device.LowPassGainHF(cutoffFrequency);
    }
    return cachedGainHF_;
}
