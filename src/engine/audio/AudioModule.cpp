/*
 * Picks the device at start, then drives AudioSystem once per frame and tears it down at the end.
 * With a WAV path, the blocks mixed by Advance reach a sink that writes them and tracks their
 * peak. If the loopback device or the file cannot be opened, the sound card is used instead.
 */
#include "engine/audio/AudioModule.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/scene/Time.h"

namespace {
constexpr int kWavRate = 48000;

const char* KindName(AudioDeviceKind kind) {
    switch (kind) {
    case AudioDeviceKind::Output: return "output";
    case AudioDeviceKind::Loopback: return "loopback";
    case AudioDeviceKind::Silent: return "silent";
    }
    return "none";
}
}   // namespace

AudioModule::AudioModule(const std::string& audioOut) {
    if (audioOut.empty()) {
        AudioSystem::OpenOutput();
        return;
    }
    LoopbackSettings settings;
    settings.sampleRate = kWavRate;
    settings.channels = 2;
    settings.limiter = true;
    auto device = CreateLoopbackDevice(settings);
    // The file takes its format from the device that was made, not from the settings asked for.
    if (device && wav_.Open(audioOut, device->Channels(), device->SampleRate())) {
        wavPath_ = audioOut;
        AudioSystem::UseDevice(std::move(device));
        // The callback holds this module's address, so it has to be cleared before the module
        // goes; Shutdown does that first.
        AudioSystem::SetSink([this](std::span<const float> mix, int) {
            wav_.Write(mix);
            for (float v : mix) wavPeak_ = std::max(wavPeak_, std::fabs(v));
        });
        QB_INFO("Audio", "the mix goes to {}", audioOut);
        return;
    }
    QB_WARN("Audio", "cannot write the mix to {}; playing to the sound card instead", audioOut);
    AudioSystem::OpenOutput();
}

void AudioModule::EndFrame() {
    AudioSystem::Update();   // also when no scene holds a source or listener (sounds played at points)
    // Mixing comes after Update so the block is rendered with this frame's positions and gains.
    AudioSystem::Advance(Time::unscaledDeltaTime);
}

void AudioModule::OnPause(bool paused) {
    if (AudioDevice* device = AudioSystem::Device()) device->SetDevicePaused(paused);
}

void AudioModule::AddStats(nlohmann::json& stats) {
    AudioDevice* device = AudioSystem::Device();
    AudioStats s = AudioSystem::Stats();
    stats["audio"] = {
        {"device", device ? KindName(device->Kind()) : "none"},
        {"voices", s.voices},
        {"peak_voices", s.peak},
        {"stolen", s.stolen},
        {"dropped", s.dropped},
    };
    if (wav_.IsOpen()) {
        stats["audio"]["wav_seconds"] = static_cast<double>(wav_.Frames()) / wav_.Rate();
        // Three decimals: a peak of 0.70794 is reported as 0.708.
        stats["audio"]["wav_peak"] = std::round(static_cast<double>(wavPeak_) * 1000) / 1000;
    }
}

void AudioModule::Shutdown() {
    AudioSystem::SetSink(nullptr);
    AudioSystem::Close();
    if (wav_.IsOpen()) {
        // Read while the writer is still open; 96000 frames at 48000 Hz make 2.00 s.
        double seconds = static_cast<double>(wav_.Frames()) / wav_.Rate();
        if (wav_.Close()) QB_INFO("Audio", "wrote {:.2f} s of sound to {}", seconds, wavPath_);
    }
}
