/*
 * Builds clips from raw samples or WAV bytes and lends them to the current audio device. Loading
 * runs from file to bytes to parsed samples, and every route ends in FromFloat or FromInt16, where
 * the format is checked. A clip fills just one of its two sample vectors, and which one decides
 * how it is read and uploaded. The device copy is made lazily and tagged with the device's serial,
 * so a handle is never used on another device.
 */
#include "engine/audio/AudioClip.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Log.h"

namespace {
bool Playable(const std::string& name, size_t samples, int channels, int rate) {
    // The channel test comes first, so the modulo and division cannot meet a zero.
    bool ok = (channels == 1 || channels == 2) && rate >= 1000 && rate <= 384000 && samples > 0 &&
              samples % channels == 0 && samples / channels < (1u << 30);
    if (!ok)
        QB_WARN("Audio", "clip \"{}\": {} samples, {} channels at {} Hz cannot play; no clip", name, samples, channels,
                rate);
    return ok;
}
}   // namespace

AudioClip::AudioClip(std::string name, int channels, int rate)
    : name_(std::move(name)), channels_(channels), rate_(rate) {}

AudioClip::~AudioClip() { Release(); }

std::unique_ptr<AudioClip> AudioClip::FromFloat(std::string name, std::vector<float> pcm, int channels, int rate) {
    if (!Playable(name, pcm.size(), channels, rate)) return nullptr;
    std::unique_ptr<AudioClip> clip(new AudioClip(std::move(name), channels, rate));
    // NaN and infinities become silence, so they cannot spread through the mix.
    for (float& v : pcm)
        if (!std::isfinite(v)) v = 0;
    // Counted before the samples are moved away; 6 stereo samples make 3 frames.
    clip->frames_ = static_cast<int>(pcm.size() / channels);
    clip->floats_ = std::move(pcm);
    return clip;
}

std::unique_ptr<AudioClip> AudioClip::FromInt16(std::string name, std::vector<int16_t> pcm, int channels, int rate) {
    if (!Playable(name, pcm.size(), channels, rate)) return nullptr;
    std::unique_ptr<AudioClip> clip(new AudioClip(std::move(name), channels, rate));
    clip->frames_ = static_cast<int>(pcm.size() / channels);
    clip->shorts_ = std::move(pcm);
    return clip;
}

std::unique_ptr<AudioClip> AudioClip::LoadWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    // An empty file passes this test and is left to the WAV parser.
    if (!in || in.bad()) {
        QB_WARN("Audio", "cannot read sound {}; no clip", path);
        return nullptr;
    }
    return FromWav(path, bytes.str());
}

std::unique_ptr<AudioClip> AudioClip::FromWav(std::string name, std::string_view bytes) {
    std::string error;
    auto wav = Wav::Parse(bytes, error);
    if (!wav) {
        QB_WARN("Audio", "sound {}: {}; no clip", name, error);
        return nullptr;
    }
    // Parsing can succeed and still leave a message; the clip is then kept.
    if (!error.empty()) QB_WARN("Audio", "sound {}: {}", name, error);
    if (wav->isFloat) return FromFloat(std::move(name), std::move(wav->floats), wav->channels, wav->rate);
    return FromInt16(std::move(name), std::move(wav->shorts), wav->channels, wav->rate);
}

float AudioClip::Sample(int frame, int channel) const {
    if (frame < 0 || frame >= frames_ || channel < 0 || channel >= channels_) return 0;
    // Channels are interleaved: frame 2, channel 1 of a stereo clip is sample 5.
    size_t i = static_cast<size_t>(frame) * channels_ + channel;
    return IsFloat() ? floats_[i] : shorts_[i] / 32768.0f;
}

ClipHandle AudioClip::Handle() {
    AudioDevice* device = AudioSystem::Device();
    if (!device) return {};
    // Uploads again after a device change, and also retries when the last upload was refused.
    if (deviceSerial_ != AudioSystem::DeviceSerial() || !handle_.Valid()) {
        handle_ = IsFloat() ? device->CreateClip(std::span<const float>(floats_), channels_, rate_)
                            : device->CreateClip(std::span<const int16_t>(shorts_), channels_, rate_);
        deviceSerial_ = AudioSystem::DeviceSerial();
    }
    return handle_;
}

void AudioClip::Release() {
    // A handle from an earlier device is only forgotten, since the same numbers could name a
    // different clip on the present one.
    if (handle_.Valid() && deviceSerial_ == AudioSystem::DeviceSerial())
        if (AudioDevice* device = AudioSystem::Device()) device->DestroyClip(handle_);
    handle_ = {};
}
