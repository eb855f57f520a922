// The engine's own mixer (the browser build's audio) against the OpenAL loopback device: the
// same filter, the same panning sense, sample-exact delays, pitch and pauses.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/MixerDevice.h"

namespace {
constexpr int kMixRate = 48000;

std::vector<float> Sine(float hz, int frames) {
    std::vector<float> pcm(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) pcm[i] = 0.25f * static_cast<float>(std::sin(2 * M_PI * hz * i / kMixRate));
    return pcm;
}

/// RMS of the left channel over the second half of `frames` frames of `clip` played looped.
double PlayedRms(AudioDevice& d, const std::vector<float>& clip, VoiceParams p, int frames) {
    ClipHandle h = d.CreateClip(std::span<const float>(clip), 1, kMixRate);
    p.loop = true;
    d.SetParams(0, p);
    d.Start(0, {h});
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    d.Render(out);
    double sum = 0;
    for (int i = frames / 2; i < frames; ++i) sum += out[2 * i] * out[2 * i];
    d.Stop(0);
    d.DestroyClip(h);
    return std::sqrt(sum / (frames - frames / 2));
}

double FilterDb(AudioDevice& d, float toneHz, float cutoffHz) {
    auto clip = Sine(toneHz, kMixRate);   // one second: a whole number of cycles for these tones
    VoiceParams open, shut;
    shut.lowPassGainHF = d.LowPassGainHF(cutoffHz);
    return 20 * std::log10(PlayedRms(d, clip, shut, 9600) / PlayedRms(d, clip, open, 9600));
}

LoopbackSettings Stereo() {
    LoopbackSettings s;
    s.sampleRate = kMixRate;
    s.voices = 4;
    return s;
}
}   // namespace

TEST(MixerDevice, LowPassMatchesTheOpenAlFilterAcrossTheBand) {
    auto openal = CreateLoopbackDevice(Stereo());
    auto mixer = CreateMixerDevice(Stereo());
    ASSERT_TRUE(mixer);
    struct Case {
        float cutoff, tone;
    };
    for (Case c : {Case{500, 250}, Case{500, 500}, Case{500, 1000}, Case{1000, 1000}, Case{1000, 4000},
                   Case{2000, 2000}, Case{2000, 8000}, Case{800, 200}}) {
        SCOPED_TRACE(testing::Message() << c.cutoff << " Hz cut-off, " << c.tone << " Hz tone");
        double mine = FilterDb(*mixer, c.tone, c.cutoff);
        if (c.tone == c.cutoff) {
            EXPECT_NEAR(mine, -3.0, 1.5);   // the cut-off is where it is asked
        }
        if (c.tone >= 4 * c.cutoff) {
            EXPECT_LT(mine, -15.0);   // and falls away above it
        }
        if (openal) {
            EXPECT_NEAR(mine, FilterDb(*openal, c.tone, c.cutoff), 1.0);
        }
    }
    EXPECT_FLOAT_EQ(mixer->LowPassGainHF(20000), 1.0f);
    if (openal) {
        EXPECT_FLOAT_EQ(mixer->LowPassGainHF(1200), openal->LowPassGainHF(1200));
    }
}

TEST(MixerDevice, DelayPitchPanGainAndPause) {
    auto d = CreateMixerDevice(Stereo());
    std::vector<float> click(4800, 0.5f);   // 0.1 s of a constant level
    ClipHandle h = d->CreateClip(std::span<const float>(click), 1, kMixRate);
    std::vector<float> out(9600 * 2);
    auto firstSound = [&] {
        for (size_t i = 0; i < out.size() / 2; ++i)
            if (out[2 * i] != 0 || out[2 * i + 1] != 0) return static_cast<int>(i);
        return -1;
    };
    auto lastSound = [&] {
        for (int i = static_cast<int>(out.size() / 2) - 1; i >= 0; --i)
            if (out[2 * i] != 0 || out[2 * i + 1] != 0) return i;
        return -1;
    };

    // A delayed start begins on the exact frame; Offset stays 0 until then.
    d->SetParams(0, {});
    d->Start(0, {h, 0.05f});
    EXPECT_EQ(d->State(0), VoiceState::Playing);
    EXPECT_EQ(d->Offset(0), 0.0);
    d->Render(out);
    EXPECT_EQ(firstSound(), 2400);
    EXPECT_EQ(lastSound(), 2400 + 4799);
    EXPECT_EQ(d->State(0), VoiceState::Stopped);

    // Pitch 2 plays the clip in half the time.
    VoiceParams fast;
    fast.pitch = 2;
    d->SetParams(0, fast);
    d->Start(0, {h});
    d->Render(out);
    EXPECT_NEAR(lastSound(), 2399, 1);

    // A source to the right is louder on the right; the master gain scales the whole mix.
    VoiceParams right;
    right.direction = {1, 0, 0.2f};
    d->SetParams(0, right);
    d->Start(0, {h});
    d->Render(out);
    EXPECT_GT(out[2 * 100 + 1], 2 * out[2 * 100]);
    float loud = out[2 * 100 + 1];
    d->SetMasterGain(0.5f);
    d->Start(0, {h});
    d->Render(out);
    EXPECT_NEAR(out[2 * 100 + 1], loud * 0.5f, 1e-5f);
    d->SetMasterGain(1);

    // A paused voice holds its place; a paused device mixes silence; an armed start waits.
    d->SetParams(0, {});
    d->Start(0, {h});
    std::vector<float> part(1200 * 2);
    d->Render(part);
    d->SetPaused(0, true);
    d->Render(part);
    EXPECT_EQ(d->State(0), VoiceState::Paused);
    EXPECT_NEAR(d->Offset(0), 0.025, 1e-6);
    d->SetPaused(0, false);
    d->SetDevicePaused(true);
    d->Render(out);
    EXPECT_EQ(firstSound(), -1);
    d->SetDevicePaused(false);
    d->Start(0, {h, 0, true});
    d->Render(out);
    EXPECT_EQ(firstSound(), -1);
    EXPECT_EQ(d->State(0), VoiceState::Paused);
    d->SetPaused(0, false);
    d->Render(out);
    EXPECT_EQ(firstSound(), 0);

    // A destroyed clip stops its voice.
    d->Start(0, {h});
    d->DestroyClip(h);
    EXPECT_EQ(d->State(0), VoiceState::Stopped);
}
