// Reading and writing WAV files.
#include <cstring>
#include <fstream>

#include "AudioTestSupport.h"
#include "engine/audio/WavFile.h"

namespace {
// Writes the low bytes of v, lowest first: Le(0x400000, 3) gives 00 00 40. Bytes past the fourth
// are zero, chosen before the shift because shifting a 32-bit value by 32 or more is undefined.
std::string Le(uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>(i < 4 ? (v >> (8 * i)) & 0xFF : 0));
    return s;
}

/// A WAV file from its parts: format tag, channels, rate, bits and the raw data bytes.
std::string MakeWav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, const std::string& data,
                    bool extensible = false) {
    // An extensible file carries 0xFFFE as its tag and the real format further on. The byte rate
    // and the frame size are derived from the other fields, so they stay consistent for each case.
    std::string fmtChunk = Le(extensible ? 0xFFFE : format, 2) + Le(channels, 2) + Le(rate, 4) +
                           Le(rate * channels * bits / 8, 4) + Le(channels * bits / 8, 2) + Le(bits, 2);
    // The 22 extra bytes are the valid bits (2), the channel mask (4) and a 16-byte sub-format
    // whose first two bytes hold the real format tag.
    if (extensible) fmtChunk += Le(22, 2) + Le(bits, 2) + Le(0, 4) + Le(format, 2) + std::string(14, '\0');
    std::string body = "WAVE";
    body += "fmt " + Le(static_cast<uint32_t>(fmtChunk.size()), 4) + fmtChunk;
    // The pad byte is not part of the stated size of 3. A reader that forgets it looks for the
    // next chunk one byte too early and misses the data.
    body += "LIST" + Le(3, 4) + "abc" + std::string(1, '\0');   // an odd-sized chunk to skip
    body += "data" + Le(static_cast<uint32_t>(data.size()), 4) + data;
    // The RIFF size leaves out the eight bytes of its own tag and size field.
    return "RIFF" + Le(static_cast<uint32_t>(body.size()), 4) + body;
}

TEST(Wav, EncodedFileReadsBackSampleForSample) {
    std::vector<float> stereo = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.25f, 2.0f, -3.0f};
    std::string file = Wav::Encode16(stereo, 2, 44100);
    // The header is 12 bytes of RIFF/WAVE, 24 of format chunk and 8 of data chunk head. With eight
    // samples of two bytes the file has 60.
    EXPECT_EQ(file.size(), 44u + stereo.size() * 2);
    std::string error;
    auto wav = Wav::Parse(file, error);
    ASSERT_TRUE(wav) << error;
    EXPECT_EQ(wav->channels, 2);
    EXPECT_EQ(wav->rate, 44100);
    EXPECT_EQ(wav->Frames(), 4);
    ASSERT_FALSE(wav->isFloat);
    // Full scale maps to 32767 on both sides, and 2.0 and -3.0 are clamped to it instead of
    // wrapping round. The tolerance of 1 leaves the rounding open, as for 0.5 * 32767 = 16383.5.
    std::vector<int16_t> expected = {0, 16384, -16384, 32767, -32767, 8192, 32767, -32767};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(wav->shorts[i], expected[i], 1) << i;
}

TEST(Wav, ReadsEverySampleFormatToTheSameValues) {
    // +0.5 and −0.25 in each encoding.
    struct Case {
        uint16_t format, bits;
        std::string data;
        bool extensible;
    };
    float fa = 0.5f, fb = -0.25f;
    std::string f32(8, '\0');
    // Copies the bytes as the host stores them, which is the WAV order on a little-endian machine.
    std::memcpy(&f32[0], &fa, 4);
    std::memcpy(&f32[4], &fb, 4);
    double da = 0.5, db = -0.25;
    std::string f64(16, '\0');
    std::memcpy(&f64[0], &da, 8);
    std::memcpy(&f64[8], &db, 8);
    // 8-bit samples are unsigned around 128: (192 - 128) / 128 = 0.5 and (96 - 128) / 128 = -0.25.
    // The wider integers are two's complement, so 0xE00000 in 24 bits is -0x200000, and divided by
    // 0x800000 that is -0.25 too.
    for (const auto& c : {Case{1, 8, std::string{char(192), char(96)}, false},
                          {1, 16, Le(16384, 2) + Le(0xE000, 2), false},
                          {1, 24, Le(0x400000, 3) + Le(0xE00000, 3), false},
                          {1, 32, Le(0x40000000, 4) + Le(0xE0000000, 4), true},
                          {3, 32, f32, false},
                          {3, 64, f64, true}}) {
        std::string error;
        auto wav = Wav::Parse(MakeWav(c.format, 1, 8000, c.bits, c.data, c.extensible), error);
        ASSERT_TRUE(wav) << c.bits << " bits: " << error;
        ASSERT_EQ(wav->Frames(), 2);
        // Parse yields either floats or shorts, and a clip brings both to one scale for the
        // comparison.
        auto clip = wav->isFloat ? AudioClip::FromFloat("w", wav->floats, 1, 8000)
                                 : AudioClip::FromInt16("w", wav->shorts, 1, 8000);
        EXPECT_NEAR(clip->Sample(0), 0.5f, 1e-6f) << c.bits << " bits";
        EXPECT_NEAR(clip->Sample(1), -0.25f, 1e-6f) << c.bits << " bits";
    }
}

TEST(Wav, BrokenFilesSayWhat) {
    struct Case {
        std::string bytes;
        const char* says;
    };
    // This file is 60 bytes: 12 of RIFF header, 24 of format chunk, 12 of padded LIST chunk, 8 of
    // data head and 4 of samples. Cutting at 12 or 36 below therefore ends it just before or just
    // after the format chunk.
    std::string good = MakeWav(1, 1, 8000, 16, Le(1, 2) + Le(2, 2));
    // Three of the four data bytes remain, which is one whole 16-bit frame and half of another.
    std::string truncated = good.substr(0, good.size() - 1);
    for (const auto& c : {Case{"", "not a RIFF/WAVE"},
                          {"RIFF\x04\0\0\0WAVX", "not a RIFF/WAVE"},
                          {MakeWav(1, 6, 8000, 16, Le(0, 12)), "6 channels"},
                          {MakeWav(1, 1, 0, 16, Le(0, 2)), "sample rate"},
                          {MakeWav(2, 1, 8000, 4, Le(0, 2)), "sample format 2"},
                          {MakeWav(1, 1, 8000, 16, ""), "no samples"},
                          {good.substr(0, 12) + "data" + Le(2, 4) + "xx", "no format chunk"},
                          {good.substr(0, 36), "no data chunk"}}) {
        std::string error;
        EXPECT_FALSE(Wav::Parse(c.bytes, error)) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    std::string error;
    auto cut = Wav::Parse(truncated, error);
    ASSERT_TRUE(cut) << "a cut-off data chunk keeps its whole frames";
    EXPECT_EQ(cut->Frames(), 1);
    // The error text is filled in although Parse succeeds, so a caller must test the result and
    // not the text.
    EXPECT_NE(error.find("cut short"), std::string::npos);
}

TEST(Wav, LoadingABadFileWarnsOnceAndGivesNoClip) {
    TempDir dir;
    { std::ofstream(dir.File("noise.wav"), std::ios::binary) << "this is not a sound"; }
    LogCapture log;
    EXPECT_EQ(AudioClip::LoadWav(dir.File("noise.wav")), nullptr);
    EXPECT_EQ(AudioClip::LoadWav(dir.File("missing.wav")), nullptr);
    // One warning for each of the two failed loads.
    EXPECT_EQ(log.Warnings(), 2);
    EXPECT_TRUE(log.Contains("noise.wav"));
    EXPECT_TRUE(log.Contains("missing.wav"));
}

TEST(Wav, WriterStreamsAWholeFileAndLoadsBackAsAClip) {
    TempDir dir;
    std::string path = dir.File("mix.wav");
    WavWriter writer;
    ASSERT_TRUE(writer.Open(path, 2, 48000));
    std::vector<float> block(2 * 1000);
    // Samples are interleaved, so even indices are the left channel and odd ones the right. The
    // opposite signs reveal swapped channels or a block boundary that slips by one sample.
    for (size_t i = 0; i < block.size(); ++i) block[i] = (i % 2 ? -0.5f : 0.5f);
    for (int i = 0; i < 3; ++i) writer.Write(block);
    EXPECT_FALSE(std::ifstream(path).good()) << "nothing at the path until it is whole";
    ASSERT_TRUE(writer.Close());
    auto clip = AudioClip::LoadWav(path);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->Frequency(), 48000);
    EXPECT_EQ(clip->Samples(), 3000);
    EXPECT_NEAR(clip->Sample(2999, 0), 0.5f, 1e-4f);
    EXPECT_NEAR(clip->Sample(2999, 1), -0.5f, 1e-4f);
    // The samples are gathered under a temporary name, and Close must leave nothing behind there.
    EXPECT_FALSE(std::ifstream(path + ".part").good());
}

TEST(Wav, WriterReportsAPathItCannotWrite) {
    LogCapture log;
    WavWriter writer;
    EXPECT_FALSE(writer.Open("/nonexistent-folder/mix.wav", 2, 48000));
    // Counted before Write and Close, so the warning belongs to Open alone.
    EXPECT_EQ(log.Warnings(), 1);
    writer.Write(std::vector<float>(8));   // harmless
    EXPECT_FALSE(writer.Close());
}
}   // namespace
