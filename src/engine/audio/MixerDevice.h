#pragma once
// engine/audio/MixerDevice.h — the engine's own mixer behind the AudioDevice interface, for
// platforms without OpenAL Soft (the browser build). It keeps the OpenAL device's promises:
// listener-frame panning with spread, pitch by resampling, sample-exact delayed starts, the
// same low-pass filter (a high shelf at 5 kHz whose gain there is gainHF, gainHF² above, with
// the same LowPassGainHF), master gain and pause. On the web its output goes to SDL's audio
// device; everywhere it can also mix into memory like the loopback device.
#include <memory>

#include "engine/audio/AudioDevice.h"

/// Mixes into memory when rendered (Loopback or, with `settings.silent`, Silent).
std::unique_ptr<AudioDevice> CreateMixerDevice(const LoopbackSettings& settings = {});
/// Plays through SDL's audio output (browser build only); null where there is none.
std::unique_ptr<AudioDevice> CreateMixerOutputDevice(int voices = 64);
