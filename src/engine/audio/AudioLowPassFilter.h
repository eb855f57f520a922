#pragma once
// A low-pass filter on the sound of the AudioSource on the same node or, on the listener's
// node, on everything heard. Disable the component to let the sound through unfiltered.
//
// For cut-offs up to about 3 kHz the sound is 3 dB down at the cut-off, 12 dB an octave above
// it and 24 dB two octaves above, like a second-order low-pass. Higher cut-offs are gentler
// (the mixer's filter is a shelf at 5 kHz): they only shave the top. Cut-offs of 20 kHz and
// more let everything through.
#include <cstdint>

#include "engine/scene/Component.h"

class AudioDevice;

class AudioLowPassFilter final : public Component {
public:
    float cutoffFrequency = 5000;   ///< Hz
    float gain = 1;                 ///< broadband gain, 0..1
    float gainHF = -1;              ///< 0..1 sets the mixer's high-frequency gain itself; < 0 follows the cut-off

    /// The high-frequency gain the mixer applies: `gainHF`, or the device's for the cut-off
    /// (cached until either changes).
    float GainHF(const AudioDevice& device) const;

private:
    mutable float cachedCutoff_ = -1;
    mutable uint32_t cachedSerial_ = 0;
    mutable float cachedGainHF_ = 1;
};
