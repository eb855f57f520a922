#pragma once
// A sound: interleaved PCM (mono or stereo, 16-bit or float) at a sample rate. The clip keeps
// its samples and hands them to the audio device the first time it is played there (again
// after the device changes). Whoever owns clips (the asset record) keeps them alive while
// sources refer to them; destroying a clip stops the voices that play it.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioDevice.h"

class AudioClip {
public:
    /// Null (warned) unless `channels` is 1 or 2, `rate` is 1000..384000 Hz and there are whole frames.
    static std::unique_ptr<AudioClip> FromFloat(std::string name, std::vector<float> pcm, int channels, int rate);
    static std::unique_ptr<AudioClip> FromInt16(std::string name, std::vector<int16_t> pcm, int channels, int rate);
    /// A WAV file; null with one warning naming the file when it cannot be read or played.
    static std::unique_ptr<AudioClip> LoadWav(const std::string& path);
    /// WAV bytes already in memory; `name` is used in the warning.
    static std::unique_ptr<AudioClip> FromWav(std::string name, std::string_view bytes);

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& Name() const { return name_; }
    int Channels() const { return channels_; }
    int Frequency() const { return rate_; }                                ///< Hz
    int Samples() const { return frames_; }                                ///< frames (one sample per channel)
    float Length() const { return static_cast<float>(frames_) / rate_; }   ///< s
    bool IsFloat() const { return !floats_.empty(); }
    std::span<const float> FloatData() const { return floats_; }
    std::span<const int16_t> Int16Data() const { return shorts_; }
    float Sample(int frame, int channel = 0) const;   ///< full scale ±1

    /// The clip on the current device, uploaded on first use; none when there is no device.
    ClipHandle Handle();

private:
    AudioClip(std::string name, int channels, int rate);
    void Release();

    std::string name_;
    int channels_ = 1, rate_ = 48000, frames_ = 0;
    std::vector<float> floats_;
    std::vector<int16_t> shorts_;
    ClipHandle handle_;
    uint32_t deviceSerial_ = 0;   // which device `handle_` belongs to
};
