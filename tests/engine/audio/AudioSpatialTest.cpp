// Where a sound is heard from, how loud with distance, and through which filters.
#include <glm/gtc/quaternion.hpp>

#include "AudioTestSupport.h"

namespace {
class AudioSpatial : public AudioFixture {
protected:
    /// Left and right RMS of a looping tone heard from `position` (after a settling frame).
    std::pair<double, double> Hear(AudioClip* clip, glm::vec3 position, float blend = 1) {
        mixed.clear();
        auto* src = Source(clip, position, blend);
        src->loop = true;
        src->Play();
        Run(0.15f);
        // The first 0.05 s is left out while gains settle. The remaining 0.1 s holds whole cycles
        // of the test tones, so levels from separate calls can be compared.
        std::pair<double, double> lr{Rms(0.05, 0.15, 0), Rms(0.05, 0.15, 1)};
        scene.Destroy(src->NodePtr());
        Run(kFrame);
        return lr;
    }
    double Level(AudioClip* clip, glm::vec3 position, float blend = 1) {
        auto [l, r] = Hear(clip, position, blend);
        // Averages the power of both channels, which equals what Rms() gives over both, so the
        // tests can divide one by the other.
        return std::sqrt((l * l + r * r) / 2);
    }
};

TEST_F(AudioSpatial, SoundOnTheLeftIsLouderInTheLeftChannel) {
    struct Case {
        glm::vec3 position;
        float listenerYaw;
        bool left;
        const char* what;
    };
    auto clip = Tone(440, 0.5f);
    for (auto c : {Case{{-3, 0, 0}, 0, true, "left of a listener facing +z"},
                   {{3, 0, 0}, 0, false, "right of it"},
                   {{-3, 0, 0}, 180, false, "left in the world, right of a listener turned around"},
                   {{0, 0, 3}, 90, true, "ahead in the world, left of a listener turned to +x"}}) {
        // A positive yaw about +y turns +z towards +x. At 90 degrees the listener faces +x and has
        // +z on the left; at 180 degrees left and right change places.
        ears->SetRotation(glm::angleAxis(glm::radians(c.listenerYaw), glm::vec3(0, 1, 0)));
        auto [l, r] = Hear(clip.get(), c.position);
        if (c.left)
            EXPECT_GT(Db(l / r), 20) << c.what;
        else
            EXPECT_GT(Db(r / l), 20) << c.what;
    }
}

TEST_F(AudioSpatial, RolloffLowersTheLevelAsItsModelSays) {
    struct Case {
        AudioRolloffMode mode;
        float minD, maxD, distance, gain;
    };
    auto clip = Tone(440, 0.5f);
    // One unit straight ahead. The cases below lie in the same direction, so panning cancels out
    // of the ratio and only the distance gain remains.
    const double reference = Level(clip.get(), {0, 0, 1});
    using M = AudioRolloffMode;
    // Logarithmic gain is the minimum over the distance, with the distance held between the two
    // limits: 2 / 10 = 0.2 at 40, and 1 when nearer than the minimum. Linear gain falls from 1 to
    // 0 between the limits: (34 - 18.5) / 31 = 0.5 and (34 - 10.75) / 31 = 0.75.
    for (auto c : {Case{M::Logarithmic, 1, 500, 2, 0.5f},
                   {M::Logarithmic, 1, 500, 8, 0.125f},
                   {M::Logarithmic, 2, 10, 40, 0.2f},
                   {M::Logarithmic, 4, 50, 2, 1.0f},
                   {M::Linear, 3, 34, 18.5f, 0.5f},
                   {M::Linear, 3, 34, 10.75f, 0.75f},
                   {M::Linear, 3, 34, 40, 0.0f},
                   {M::Linear, 3, 34, 1, 1.0f}}) {
        mixed.clear();
        auto* src = Source(clip.get(), {0, 0, c.distance});
        // The roll-off settings go in before Play, which is why this loop sets up its own source
        // instead of calling Hear().
        src->rolloffMode = c.mode;
        src->minDistance = c.minD;
        src->maxDistance = c.maxD;
        src->loop = true;
        src->Play();
        Run(0.15f);
        EXPECT_NEAR(Rms(0.05, 0.15) / reference, c.gain, 0.003)
            << (c.mode == M::Linear ? "linear " : "logarithmic ") << c.minD << ".." << c.maxD << " at " << c.distance;
        scene.Destroy(src->NodePtr());
        Run(kFrame);
    }
}

TEST_F(AudioSpatial, PlainStereoIgnoresDistanceAndDirection) {
    auto clip = Tone(440, 0.5f);
    auto [l0, r0] = Hear(clip.get(), {0, 0, 0}, 0);
    auto [l, r] = Hear(clip.get(), {-400, 0, 0}, 0);
    EXPECT_NEAR(l, l0, 1e-4);
    EXPECT_NEAR(r, r0, 1e-4);
    EXPECT_NEAR(l, r, 1e-4) << "centred";
    // Half positioned: half the roll-off, and the sound is no longer hard left.
    auto* probe = Source(clip.get());
    float gain = RolloffGain(probe->rolloffMode, 4, probe->minDistance, probe->maxDistance);
    ASSERT_NEAR(gain, 0.25f, 1e-6f);
    double full = Level(clip.get(), {0, 0, 1});
    // At distance 4 the full roll-off is 0.25. Half blended, the expected level is 0.5 + 0.5 *
    // 0.25 = 0.625 of the sound at distance 1.
    auto [hl, hr] = Hear(clip.get(), {-4, 0, 0}, 0.5f);
    EXPECT_GT(hl, hr);
    EXPECT_LT(Db(hl / hr), 20);
    EXPECT_NEAR(std::sqrt((hl * hl + hr * hr) / 2) / full, 0.5 + 0.5 * 0.25, 0.1);
}

TEST_F(AudioSpatial, SoundFollowsItsNode) {
    auto clip = Tone(440, 2.0f);
    auto* src = Source(clip.get(), {-3, 0, 0});
    src->Play();
    Run(0.1f);
    // 20 dB is a factor of ten in amplitude between the two channels.
    EXPECT_GT(Db(Rms(0.05, 0.1, 0) / Rms(0.05, 0.1, 1)), 20);
    src->NodePtr()->SetPosition({3, 0, 0});
    // Taken before the run, so the window can start 0.05 s after the move, once the panning has
    // settled.
    double moved = Seconds();
    Run(0.1f);
    EXPECT_GT(Db(Rms(moved + 0.05, moved + 0.1, 1) / Rms(moved + 0.05, moved + 0.1, 0)), 20);
    // The listener's node moving to the far side turns it round again.
    ears->SetPosition({6, 0, 0});
    double walked = Seconds();
    Run(0.1f);
    EXPECT_GT(Db(Rms(walked + 0.05, walked + 0.1, 0) / Rms(walked + 0.05, walked + 0.1, 1)), 20);
}

TEST_F(AudioSpatial, PointOneShotIsHeardWhereItWasPlayed) {
    auto clip = Tone(440, 0.2f);
    double atOneMetre = Level(clip.get(), {1, 0, 0});   // same direction: same panning
    mixed.clear();
    AudioSource::PlayClipAtPoint(clip.get(), {5, 0, 0});
    // The run outlasts the 0.2 s clip, so the voice of the one-shot, which no source here holds,
    // must be back in the pool by the last check.
    Run(0.3f);
    EXPECT_GT(Db(Rms(0.02, 0.18, 1) / Rms(0.02, 0.18, 0)), 20);
    // Five times the reference distance gives 1 / 5 = 0.2 of its level.
    EXPECT_NEAR(Rms(0.02, 0.18) / atOneMetre, 0.2, 0.003) << "logarithmic from 1 m";
    EXPECT_EQ(AudioSystem::Stats().busy, 0);
}

// Inherits Hear() and Level(), which give the unfiltered levels these tests divide by.
class AudioFilter : public AudioSpatial {};

TEST_F(AudioFilter, LowPassAt1kHzCutsA5kHzToneByMoreThan20dB) {
    auto high = Tone(5000, 0.5f);
    auto low = Tone(200, 0.5f);
    double highOpen = Level(high.get(), {0, 0, 1}), lowOpen = Level(low.get(), {0, 0, 1});
    auto filtered = [&](AudioClip* clip, Node* filterNode, float cutoff) {
        mixed.clear();
        auto* src = Source(clip, {0, 0, 1});
        // A null node puts the filter on the source itself; passing `ears` puts it on the
        // listener.
        if (!filterNode) filterNode = src->NodePtr();
        auto* f = filterNode->AddComponent<AudioLowPassFilter>();
        f->cutoffFrequency = cutoff;
        src->loop = true;
        src->Play();
        Run(0.15f);
        double level = Rms(0.05, 0.15);
        scene.Destroy(src->NodePtr());
        filterNode->GetScene()->Destroy(f);
        Run(kFrame);
        return level;
    };
    // Each result is relative to the same tone without a filter, so distance and panning cancel
    // out. -20 dB leaves a tenth of the amplitude.
    EXPECT_LT(Db(filtered(high.get(), nullptr, 1000) / highOpen), -20) << "on the source";
    EXPECT_GT(Db(filtered(low.get(), nullptr, 1000) / lowOpen), -0.5) << "low notes pass";
    EXPECT_LT(Db(filtered(high.get(), ears, 1000) / highOpen), -20) << "on the listener";
    EXPECT_GT(Db(filtered(high.get(), nullptr, 22000) / highOpen), -0.1) << "wide open";
    // Roughly 12 dB an octave past the cut-off.
    double oneOctave = Db(filtered(high.get(), nullptr, 2500) / highOpen);
    EXPECT_NEAR(oneOctave, -12, 2);
}

TEST_F(AudioFilter, FilterGainAndDisablingApply) {
    auto clip = Tone(440, 2.0f);
    auto high = Tone(5000, 2.0f);
    double open = Level(clip.get(), {0, 0, 1}), highOpen = Level(high.get(), {0, 0, 1});
    mixed.clear();
    auto* src = Source(clip.get(), {0, 0, 1});
    auto* f = src->NodePtr()->AddComponent<AudioLowPassFilter>();
    // With the cut-off wide open, only the overall gain changes the level of the 440 Hz tone.
    f->cutoffFrequency = 22000;
    f->gain = 0.5f;
    src->Play();
    Run(0.1f);
    EXPECT_NEAR(Rms(0.05, 0.1) / open, 0.5, 0.01);
    // The high-frequency gain set directly: the mixer's own 5 kHz reference takes exactly it.
    mixed.clear();
    src->clip = high.get();
    f->gain = 1;
    f->gainHF = 0.1f;
    // Play starts the same source again with the new clip. The buffer was just cleared, so the
    // window counts from here.
    src->Play();
    Run(0.1f);
    // A gain of 0.1 is 20 * log10(0.1) = -20 dB.
    EXPECT_NEAR(Db(Rms(0.05, 0.1) / highOpen), -20, 0.5);
    f->SetEnabled(false);
    double off = Seconds();
    Run(0.1f);
    // The source is never restarted, so this shows that disabling the filter reaches a voice that
    // is already playing.
    EXPECT_NEAR(Rms(off + 0.05, off + 0.1) / highOpen, 1.0, 0.01);
}
}   // namespace
