// The sound-building toolkit: deterministic, and each part does what it says to the signal.
#include "engine/audio/Synth.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioClip.h"

namespace {
using namespace Synth;

// Counts the frames where the signal goes from below zero to zero or above, which a plain wave
// does once per period. Over one second the count is therefore the frequency in Hz. The loop
// starts one frame late because it looks back at i - 1, and a sample of exactly zero is counted
// only on the way up.
int RisingCrossings(const Buffer& b, float from, float to, int channel = 0) {
    int n = 0;
    for (int i = b.FrameAt(from) + 1; i < b.FrameAt(to); ++i) n += b.At(i - 1, channel) < 0 && b.At(i, channel) >= 0;
    return n;
}

// Sums squares in double over the half-open frame range and takes the root of their mean. An empty
// range gives 0 instead of dividing by zero.
double RmsOf(const Buffer& b, float from, float to, int channel = 0) {
    double sum = 0;
    int a = b.FrameAt(from), z = b.FrameAt(to);
    for (int i = a; i < z; ++i) sum += double(b.At(i, channel)) * b.At(i, channel);
    return z > a ? std::sqrt(sum / (z - a)) : 0;
}

// Runs one buffer through a chain of generators and effects, so that a difference in any stage
// shows up in the final samples. The Rng goes only to AddNoise, which makes the seed the single
// input that varies. Normalize must stay last, since the caller expects a peak of 0.9.
Buffer Bank(int32_t seed) {
    Buffer b(0.3f, kDefaultRate, 2);
    Rng rng(seed);
    AddNoise(b, {.color = NoiseColor::Pink, .amplitude = 0.8f}, rng);
    ApplyFilter(b, {.type = FilterType::LowPass, .frequency = 6000, .endFrequency = 500});
    AddTone(b, {.wave = Wave::Saw, .frequency = 110, .endFrequency = 55, .amplitude = 0.4f, .length = 0.1f});
    ApplyEnvelope(b, {.attack = 0.002f, .decay = 0.2f, .curve = 5});
    Reverb(b, 0.5f, 0.4f, 0.3f);
    Drive(b, 2);
    Normalize(b, 0.9f);
    return b;
}

TEST(Synth, SameSeedSameSamplesOtherSeedOtherSamples) {
    Buffer a = Bank(7), b = Bank(7), c = Bank(8);
    EXPECT_EQ(a.Samples(), b.Samples());
    EXPECT_NE(a.Samples(), c.Samples());
    EXPECT_NEAR(a.Peak(), 0.9f, 1e-6f);
    EXPECT_NE(a.At(1000, 0), a.At(1000, 1)) << "independent noise per channel";
}

TEST(Synth, TonesHaveTheirPitch) {
    struct Case {
        Wave wave;
        float hz;
    };
    for (auto c : {Case{Wave::Sine, 440}, {Wave::Triangle, 220}, {Wave::Saw, 1000}, {Wave::Square, 330}}) {
        Buffer b(1.0f);
        AddTone(b, {.wave = c.wave, .frequency = c.hz, .amplitude = 0.5f});
        // A crossing can be lost at either end of the second, hence the tolerance of 2.
        EXPECT_NEAR(RisingCrossings(b, 0, 1), c.hz, 2) << int(c.wave);
        EXPECT_NEAR(b.Peak(), 0.5f, 0.06f) << int(c.wave);
    }
    // A glide from 200 to 800 Hz climbs evenly in pitch: 400 Hz at its middle.
    Buffer g(1.0f);
    AddTone(g, {.frequency = 200, .endFrequency = 800});
    // An even climb in pitch multiplies the frequency: 200 * 4^0.5 = 400 Hz halfway, or 40
    // crossings in this 0.1 s window. A glide linear in Hz would pass 500 Hz there and count about
    // 50, which fails.
    EXPECT_NEAR(RisingCrossings(g, 0.45f, 0.55f), 40, 2);
    // Only the range is touched.
    Buffer part(1.0f);
    AddTone(part, {.frequency = 100, .start = 0.5f, .length = 0.25f});
    // Compared exactly: frames outside the range must still hold the zeros the buffer began with.
    EXPECT_EQ(RmsOf(part, 0, 0.5f), 0.0);
    EXPECT_EQ(RmsOf(part, 0.75f, 1.0f), 0.0);
    EXPECT_GT(RmsOf(part, 0.5f, 0.75f), 0.3);
}

TEST(Synth, EnvelopeRisesHoldsFallsAndReleases) {
    // Over a length of 1 s the attack ends at 0.1, the hold at 0.2 and the decay at 0.4, and the
    // release runs from 0.8 to 1.0. Curve 0 makes the slopes straight, so 0.3 s is halfway from 1
    // down to 0.5, giving 0.75, and 0.9 s is halfway from 0.5 to 0, giving 0.25.
    Envelope e{.attack = 0.1f, .hold = 0.1f, .decay = 0.2f, .sustain = 0.5f, .release = 0.2f, .curve = 0};
    struct Case {
        float t, level;
    };
    for (auto c : {Case{0, 0}, {0.05f, 0.5f}, {0.15f, 1}, {0.3f, 0.75f}, {0.5f, 0.5f}, {0.9f, 0.25f}, {1.0f, 0}})
        EXPECT_NEAR(e.At(c.t, 1.0f), c.level, 1e-4f) << c.t;
    Envelope fast{.attack = 0, .decay = 1, .curve = 6};
    // A straight fall to zero would still be at 0.8 here.
    EXPECT_LT(fast.At(0.2f, 2), 0.4f) << "a steep curve drops faster at first";
    Buffer b(1.0f);
    // A quarter-period phase starts the sine at its crest, which is why a cosine is expected
    // below. At 0.15 s the envelope holds at 1, so the sample must equal the bare tone.
    AddTone(b, {.frequency = 100, .amplitude = 1, .phase = 0.25f});
    ApplyEnvelope(b, e);
    EXPECT_NEAR(b.At(b.FrameAt(0.15f)), std::cos(2 * M_PI * 100 * 0.15), 1e-3);
    EXPECT_NEAR(b.At(b.Frames() - 1), 0, 1e-3);
}

TEST(Synth, FiltersPassAndStopWhatTheySay) {
    struct Case {
        FilterType type;
        float cutoff, hz;
        double db;
    };
    // 8000 Hz and 125 Hz both lie three octaves from the cutoff, so -36 dB means a slope of 12 dB
    // per octave. At the cutoff itself the low-pass is down 3 dB.
    for (auto c : {Case{FilterType::LowPass, 1000, 100, 0},
                   {FilterType::LowPass, 1000, 1000, -3},
                   {FilterType::LowPass, 1000, 8000, -36},
                   {FilterType::HighPass, 1000, 8000, 0},
                   {FilterType::HighPass, 1000, 125, -36},
                   {FilterType::BandPass, 1000, 1000, 0}}) {
        Buffer b(0.5f);
        AddTone(b, {.frequency = c.hz, .amplitude = 0.5f});
        // Measuring from 0.1 s leaves out the filter's settling at the start, and the ratio to
        // this level cancels the tone's amplitude.
        double before = RmsOf(b, 0.1f, 0.5f);
        ApplyFilter(b, {.type = c.type, .frequency = c.cutoff});
        EXPECT_NEAR(20 * std::log10(RmsOf(b, 0.1f, 0.5f) / before), c.db, 2) << int(c.type) << " at " << c.hz;
    }
    // A swept low-pass darkens as it goes.
    Buffer n(1.0f);
    Rng rng(3);
    AddNoise(n, {}, rng);
    ApplyFilter(n, {.frequency = 8000, .endFrequency = 200});
    EXPECT_GT(RmsOf(n, 0, 0.2f), 3 * RmsOf(n, 0.8f, 1.0f));
}

TEST(Synth, NoiseColoursTiltTowardsTheLows) {
    // The share of energy left after a 4 kHz high-pass: white keeps most, brown almost none.
    auto highShare = [](NoiseColor color) {
        Buffer b(1.0f);
        Rng rng(11);
        AddNoise(b, {.color = color, .amplitude = 0.5f}, rng);
        // Taken before the filter, which works on the buffer in place.
        double all = b.Rms();
        ApplyFilter(b, {.type = FilterType::HighPass, .frequency = 4000});
        return b.Rms() / all;
    };
    double white = highShare(NoiseColor::White), pink = highShare(NoiseColor::Pink),
           brown = highShare(NoiseColor::Brown);
    // These are ratios of RMS, not of power: 0.8 corresponds to 64% of the power, and a quarter of
    // the power to 0.5.
    EXPECT_GT(white, 0.8);
    EXPECT_LT(pink, 0.6 * white);   // about a quarter of pink noise's power lies above 4 kHz
    EXPECT_LT(brown, pink / 2);
}

TEST(Synth, EffectsAddTailsAndShapeLevels) {
    Buffer click(1.0f);
    // A single unit sample in silence, so whatever sounds later comes from the effect.
    click.At(0) = 1;
    Buffer echoed = click;
    Echo(echoed, 0.25f, 0.5f, 1.0f, 0);
    EXPECT_NEAR(echoed.At(echoed.FrameAt(0.25f)), 0.5f, 1e-6f);
    // The second repeat is half of the first, 1 to 0.5 to 0.25, which shows that the echo feeds
    // back.
    EXPECT_NEAR(echoed.At(echoed.FrameAt(0.5f)), 0.25f, 1e-6f);
    Buffer room = click;
    Reverb(room, 0.8f, 0.3f, 1.0f);
    EXPECT_GT(RmsOf(room, 0.2f, 0.5f), 1e-3) << "the room rings on";
    Buffer loud(0.1f);
    AddTone(loud, {.frequency = 200, .amplitude = 0.9f});
    Drive(loud, 4);
    // Plain gain would take 0.9 to 3.6, so this holds only if Drive limits its output.
    EXPECT_LE(loud.Peak(), 1.0f);
    FadeIn(loud, 0.01f);
    FadeOut(loud, 0.01f);
    EXPECT_EQ(loud.At(0), 0.0f);
    EXPECT_NEAR(loud.At(loud.Frames() - 1), 0, 1e-3);
}

TEST(Synth, MixPlacesAndPans) {
    Buffer hit(0.1f);
    AddTone(hit, {.frequency = 500, .amplitude = 0.5f});
    Buffer stereo(1.0f, kDefaultRate, 2);
    Mix(stereo, hit, 0.2f, 1, -1);
    Mix(stereo, hit, 0.95f, 0.5f, 0);   // runs past the end: cut
    EXPECT_EQ(RmsOf(stereo, 0, 0.2f, 0), 0.0);
    // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354, so a hard-panned sound
    // keeps its full level in its own channel.
    EXPECT_NEAR(RmsOf(stereo, 0.2f, 0.3f, 0), 0.5 / std::sqrt(2.0), 1e-3);
    EXPECT_EQ(RmsOf(stereo, 0.2f, 0.3f, 1), 0.0) << "hard left";
    EXPECT_NEAR(RmsOf(stereo, 0.95f, 1.0f, 0), RmsOf(stereo, 0.95f, 1.0f, 1), 1e-6) << "centred";
}

TEST(Synth, LoopableBufferRunsIntoItsStart) {
    Buffer b(1.0f);
    AddTone(b, {.frequency = 97.3f, .amplitude = 0.5f});   // does not fit the length a whole number of times
    float jumpBefore = std::fabs(b.At(b.Frames() - 1) - b.At(0));
    MakeLoopable(b, 0.1f);
    // The 0.1 s handed to MakeLoopable comes off the length, leaving nine tenths of a second.
    EXPECT_EQ(b.Frames(), kDefaultRate * 9 / 10);
    float step = 2 * float(M_PI) * 97.3f / kDefaultRate * 0.5f;   // the largest step between samples
    // Makes sure the untreated seam really jumps, otherwise the check after it would prove
    // nothing.
    EXPECT_GT(jumpBefore, 4 * step);
    EXPECT_LE(std::fabs(b.At(b.Frames() - 1) - b.At(0)), 1.5f * step);
}

TEST(Synth, BuffersBecomeClips) {
    Buffer b(0.25f, 44100, 2);
    AddTone(b, {.amplitude = 0.5f});
    for (bool int16 : {false, true}) {
        auto clip = b.ToClip("tone", int16);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->Channels(), 2);
        EXPECT_EQ(clip->Frequency(), 44100);
        // The clip counts samples per channel, so this matches frames and not the size of the
        // interleaved data.
        EXPECT_EQ(clip->Samples(), b.Frames());
        EXPECT_EQ(clip->IsFloat(), !int16);
        // 16-bit rounding moves a value by about 3e-5 at most, well within the tolerance.
        EXPECT_NEAR(clip->Sample(100, 1), b.At(100, 1), 1e-4f);
    }
}
}   // namespace
