#pragma once
// RIFF/WAVE files. Reading takes PCM of 8, 16, 24 or 32 bits and IEEE float of 32 or 64 bits,
// mono or stereo, plain or WAVE_FORMAT_EXTENSIBLE; 8- and 16-bit data stays 16-bit, the rest
// becomes float. Writing is 16-bit PCM.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct WavData {
    int channels = 0;
    int rate = 0;                  ///< Hz
    bool isFloat = false;          ///< samples are in `floats`, else in `shorts`
    std::vector<int16_t> shorts;   ///< interleaved
    std::vector<float> floats;     ///< interleaved, full scale ±1
    int Frames() const { return channels ? static_cast<int>((isFloat ? floats.size() : shorts.size()) / channels) : 0; }
};

namespace Wav {
/// Decodes a whole file. On failure returns nothing and says why in `error`; a data chunk
/// that runs past the end of the file is cut to the frames that are there (and said in `error`).
std::optional<WavData> Parse(std::string_view bytes, std::string& error);
/// A whole 16-bit file for interleaved float samples (clamped to ±1).
std::string Encode16(std::span<const float> interleaved, int channels, int rate);
}   // namespace Wav

/// Streams 16-bit PCM into `path` + ".part" and moves it over `path` on Close, so the file at
/// `path` is always whole. Samples are float, clamped to ±1 and rounded.
class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter() { Close(); }
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool Open(const std::string& path, int channels, int rate);   ///< false (logged) if it cannot
    void Write(std::span<const float> interleaved);
    bool Close();   ///< finishes the header and moves the file into place
    bool IsOpen() const { return file_ != nullptr; }
    int64_t Frames() const { return frames_; }
    int Rate() const { return rate_; }

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    int channels_ = 0, rate_ = 0;
    int64_t frames_ = 0;
    bool failed_ = false;
    std::vector<int16_t> scratch_;
};
