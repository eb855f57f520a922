#pragma once
// A low-pass filter on the sound of the AudioSource on the same node or, on the listener's
// node, on everything heard. Disable the component to let the sound through unfiltered.
//
// The mixer's filter is a gentle shelf: the cut-off is where it is 3 dB down; an octave above
// it falls by roughly another 9 dB, two octaves by 20, and it bottoms out 60 dB down.
// Cut-offs of 20 kHz and more let everything through.
#include <cstdint>

#include "engine/scene/Component.h"

class AudioDevice;

class AudioLowPassFilter final : public Component {
public:
    float cutoffFrequency = 5000;   ///< Hz
    float gain = 1;                 ///< broadband gain, 0..1

    /// The device's high-frequency gain for the cut-off (cached until either changes).
    float GainHF(const AudioDevice& device) const;

private:
    mutable float cachedCutoff_ = -1;
    mutable uint32_t cachedSerial_ = 0;
    mutable float cachedGainHF_ = 1;
};
