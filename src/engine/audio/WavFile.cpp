/*
 * Converts between WAV bytes and interleaved samples, both in memory and as a stream to disk.
 * Parse walks the chunks, checks the format and fills either 16-bit or float samples. Encode16 and
 * WavWriter share Header and ToShort, so both produce 16-bit PCM. A WavWriter goes through Open,
 * any number of Write calls and Close; it works on a ".part" file that takes the final name only
 * when Close succeeds, and the header gets its real sizes at that point.
 */
#include "engine/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"

namespace {
constexpr uint16_t kFormatPcm = 1, kFormatFloat = 3, kFormatExtensible = 0xFFFE;
// The margin of 64 leaves room for the 36 bytes that Header adds to the data size.
constexpr int64_t kMaxDataBytes = 0xFFFFFFFFll - 64;   // the RIFF size field is 32 bits

// Built byte by byte, so neither the host's byte order nor the alignment of `p` matters. The top
// byte is cast first to keep its shift out of the sign bit of an int.
uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Put16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}

std::string Header(int channels, int rate, uint32_t dataBytes) {
    std::string h;
    h.reserve(44);
    h += "RIFF";
    // Counts what follows this field: 4 bytes for WAVE, 24 for the format chunk, 8 for the data
    // chunk's head, then the samples.
    Put32(h, 36 + dataBytes);
    h += "WAVEfmt ";
    Put32(h, 16);
    Put16(h, kFormatPcm);
    Put16(h, static_cast<uint16_t>(channels));
    Put32(h, static_cast<uint32_t>(rate));
    // Bytes per second, then bytes per frame: stereo at 48000 Hz gives 192000 and 4.
    Put32(h, static_cast<uint32_t>(rate * channels * 2));
    Put16(h, static_cast<uint16_t>(channels * 2));
    Put16(h, 16);
    h += "data";
    Put32(h, dataBytes);
    return h;
}

int16_t ToShort(float v) {
    // NaN would pass through the clamp, and lround has no defined result for it.
    if (!(v == v)) return 0;   // NaN
    return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}
}   // namespace

// A result can come with a non-empty `error`, as when the data chunk is cut short, so callers must
// test the optional to tell failure from a warning.
std::optional<WavData> Wav::Parse(std::string_view bytes, std::string& error) {
    error.clear();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t size = bytes.size();
    if (size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return std::nullopt;
    }
    uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    uint32_t rate = 0;
    bool haveFormat = false;
    const unsigned char* data = nullptr;
    size_t dataBytes = 0;
    for (size_t at = 12; at + 8 <= size;) {
        const unsigned char* chunk = p + at;
        uint32_t length = U32(chunk + 4);
        size_t body = at + 8;
        // Cannot wrap below 0, because the loop condition guarantees the 8 bytes of the chunk
        // head.
        size_t available = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16 || available < 16) {
                error = "the format chunk is too short";
                return std::nullopt;
            }
            format = U16(chunk + 8);
            channels = U16(chunk + 10);
            rate = U32(chunk + 12);
            blockAlign = U16(chunk + 20);
            bits = U16(chunk + 22);
            if (format == kFormatExtensible) {
                if (length < 40 || available < 40) {
                    error = "the extensible format chunk is too short";
                    return std::nullopt;
                }
                format = U16(chunk + 32);   // the sub-format GUID begins with the plain tag
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = p + body;
            dataBytes = length;
            if (dataBytes > available) {
                dataBytes = available;
                error = "the data chunk runs past the end of the file; cut short";
            }
            // The walk ends at the samples, so a format chunk counts only if it comes before them.
            break;
        }
        // Checked before moving on, so a bogus length cannot carry `at` beyond the bytes.
        if (length > available) break;
        // Chunks are padded to an even size: a chunk at 36 with length 5 is followed by one at 50.
        at = body + length + (length & 1);
    }
    if (!haveFormat) {
        error = "no format chunk";
        return std::nullopt;
    }
    if (!data) {
        error = "no data chunk";
        return std::nullopt;
    }
    if (channels != 1 && channels != 2) {
        error = fmt::format("{} channels (only mono and stereo play)", channels);
        return std::nullopt;
    }
    if (rate < 1000 || rate > 384000) {
        error = fmt::format("a sample rate of {} Hz", rate);
        return std::nullopt;
    }
    bool pcm = format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    bool flt = format == kFormatFloat && (bits == 32 || bits == 64);
    if (!pcm && !flt) {
        error = fmt::format("sample format {} with {} bits", format, bits);
        return std::nullopt;
    }
    int bytesPerSample = bits / 8;
    // This also ensures a non-zero divisor below and that each frame holds exactly the samples
    // read from it.
    if (blockAlign != channels * bytesPerSample) {
        error = fmt::format("a block size of {} bytes for {} channels of {} bits", blockAlign, channels, bits);
        return std::nullopt;
    }
    // Rounds down, so a partial last frame is dropped: 10 bytes of 16-bit stereo make 2 frames.
    size_t frames = dataBytes / blockAlign;
    if (frames == 0) {
        error = "no samples";
        return std::nullopt;
    }
    WavData out;
    out.channels = channels;
    out.rate = static_cast<int>(rate);
    size_t n = frames * channels;
    // 8-bit samples are unsigned with silence at 128, so 0 becomes -32768 and 255 becomes 32512.
    if (pcm && bits <= 16) {
        out.shorts.resize(n);
        for (size_t i = 0; i < n; ++i)
            out.shorts[i] =
                bits == 8 ? static_cast<int16_t>((data[i] - 128) * 256) : static_cast<int16_t>(U16(data + 2 * i));
    } else {
        out.isFloat = true;
        out.floats.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const unsigned char* s = data + i * bytesPerSample;
            float v = 0;
            if (pcm && bits == 24) {
                // The three bytes go into the top of the word, and the signed shift back down
                // extends the sign: 00 00 80 becomes -8388608, which scales to -1.
                int32_t x = static_cast<int32_t>(static_cast<uint32_t>(s[0] << 8 | s[1] << 16 | s[2] << 24)) >> 8;
                v = static_cast<float>(x / 8388608.0);
            } else if (pcm) {
                v = static_cast<float>(static_cast<int32_t>(U32(s)) / 2147483648.0);
            } else if (bits == 32) {
                uint32_t u = U32(s);
                std::memcpy(&v, &u, 4);
            } else {
                uint64_t u = U32(s) | (static_cast<uint64_t>(U32(s + 4)) << 32);
                double d;
                std::memcpy(&d, &u, 8);
                v = static_cast<float>(d);
            }
            // NaN and infinity become silence, so they cannot spread through later mixing.
            out.floats[i] = std::isfinite(v) ? v : 0.0f;
        }
    }
    return out;
}

std::string Wav::Encode16(std::span<const float> interleaved, int channels, int rate) {
    // Samples that do not fill a last frame are left out, and a channel count of 0 or less gives a
    // header alone.
    size_t frames = channels > 0 ? interleaved.size() / channels : 0;
    std::string out = Header(channels, rate, static_cast<uint32_t>(frames * channels * 2));
    out.reserve(out.size() + frames * channels * 2);
    for (size_t i = 0; i < frames * channels; ++i) Put16(out, static_cast<uint16_t>(ToShort(interleaved[i])));
    return out;
}

bool WavWriter::Open(const std::string& path, int channels, int rate) {
    // Finishes any earlier file first, while path_, channels_, rate_ and frames_ still describe
    // it.
    Close();
    if (channels < 1 || channels > 2 || rate <= 0) return false;
    std::string part = path + ".part";
    file_ = std::fopen(part.c_str(), "wb");
    if (!file_) {
        QB_WARN("Audio", "cannot write {}: {}", part, std::strerror(errno));
        return false;
    }
    path_ = path;
    channels_ = channels;
    rate_ = rate;
    frames_ = 0;
    failed_ = false;
    // Sizes of 0 hold the place; Close overwrites them with a header of the same length, so the
    // samples need not move.
    std::string header = Header(channels, rate, 0);
    if (std::fwrite(header.data(), 1, header.size(), file_) != header.size()) failed_ = true;
    return true;
}

void WavWriter::Write(std::span<const float> interleaved) {
    if (!file_ || failed_) return;
    size_t frames = interleaved.size() / channels_;
    // A block that would pass the limit is refused whole, and `failed_` then stops later blocks
    // from being added after the gap. Close can therefore cast the data size to 32 bits.
    if ((frames_ + static_cast<int64_t>(frames)) * channels_ * 2 > kMaxDataBytes) {
        QB_WARN("Audio", "{} has reached the largest size a WAV file holds; the rest is not written", path_);
        failed_ = true;
        return;
    }
    scratch_.resize(frames * channels_);
    for (size_t i = 0; i < scratch_.size(); ++i) {
        int16_t s = ToShort(interleaved[i]);
        // Low byte first whatever the host's order, as the format requires.
        unsigned char le[2] = {static_cast<unsigned char>(s & 0xFF), static_cast<unsigned char>((s >> 8) & 0xFF)};
        std::memcpy(&scratch_[i], le, 2);
    }
    if (std::fwrite(scratch_.data(), 2, scratch_.size(), file_) != scratch_.size()) {
        QB_WARN("Audio", "cannot write to {}", path_);
        failed_ = true;
        return;
    }
    // Counted only after the whole block was written, so the final header does not claim samples
    // from a failed write.
    frames_ += static_cast<int64_t>(frames);
}

bool WavWriter::Close() {
    if (!file_) return false;
    std::string header = Header(channels_, rate_, static_cast<uint32_t>(frames_ * channels_ * 2));
    bool ok =
        std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(header.data(), 1, header.size(), file_) == header.size();
    // The call stands before `&& ok` so that it runs even after an earlier failure; otherwise
    // fclose below could be skipped and the handle leaked.
    ok = std::fflush(file_) == 0 && ok;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    std::string part = path_ + ".part";
    std::error_code ec;
    // Done after fclose, once buffered data has been handed over, so the final name does not
    // appear on a half-written file.
    if (ok) std::filesystem::rename(part, path_, ec);
    if (!ok || ec) {
        // Logged before the remove, which reuses `ec` and would overwrite the reason.
        QB_WARN("Audio", "cannot finish {}{}", path_, ec ? ": " + ec.message() : std::string());
        std::filesystem::remove(part, ec);
        return false;
    }
    return true;
}
