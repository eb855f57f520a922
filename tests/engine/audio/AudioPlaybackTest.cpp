// Playing, stopping, pausing and delaying sounds, heard through a loopback device.
#include "AudioTestSupport.h"

namespace {
class AudioPlayback : public AudioFixture {};

// The 0.25 s clip spans 15 frames of 1/60 s. The first run covers 12 of them, so the source is
// still playing at 0.2 s; the second adds 18 and passes the end, where the position falls back to
// 0.
TEST_F(AudioPlayback, ClipPlaysForItsLengthThenStops) {
    auto clip = Tone(440, 0.25f);
    auto* src = Source(clip.get(), {0, 0, 0}, 0);
    src->Play();
    EXPECT_TRUE(src->IsPlaying());
    Run(0.2f);
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_NEAR(src->Time(), 0.2f, 0.005f);
    Run(0.3f);
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_EQ(src->Time(), 0.0f);
    // The second sample is about 0.014, far above the 1e-4 threshold, so the sound is found at
    // frame 1 at the latest.
    EXPECT_LE(FirstSound(), 1);   // the sine's first sample is 0
    // The last audible sample is the clip's last non-zero one (a sine at 0.25 ends near zero).
    EXPECT_NEAR(LastSound(), 0.25 * kRate, 12);
    EXPECT_EQ(AudioSystem::Stats().busy, 0) << "the finished voice went back to the pool";
}

TEST_F(AudioPlayback, VolumeAndMasterVolumeScaleTheLevel) {
    struct Case {
        float volume, master, ratio;
    };
    auto clip = Tone(440, 0.5f);
    auto* src = Source(clip.get(), {0, 0, 0}, 0);
    // The runs below add up to 0.85 s, more than the 0.5 s clip, so it must loop. It holds 220
    // whole cycles, which makes the loop point seamless.
    src->loop = true;
    src->Play();
    Run(0.1f);
    // A window of 0.1 s holds 44 whole cycles of 440 Hz, so the RMS doesn't depend on the phase at
    // which the window starts.
    double full = Rms(0.0, 0.1);
    ASSERT_GT(full, 0.05);
    // The two volumes multiply: 0.5 x 0.5 must give 0.25 of the full level, and a zero in either
    // one gives silence.
    for (auto c : {Case{0.5f, 1, 0.5f}, {1, 0.25f, 0.25f}, {0.5f, 0.5f, 0.25f}, {1, 0, 0}, {0, 1, 0}}) {
        src->volume = c.volume;
        AudioListener::SetVolume(c.master);
        Run(0.05f);   // let the gain ramp settle
        double from = Seconds();
        Run(0.1f);
        EXPECT_NEAR(Rms(from, Seconds()) / full, c.ratio, 0.005) << c.volume << " x " << c.master;
    }
}

TEST_F(AudioPlayback, ListenerPauseSilencesAndResumeContinues) {
    auto clip = Tone(440, 0.5f);
    auto* music = Source(clip.get(), {0, 0, 2});
    auto uiClip = Tone(880, 2.0f);
    auto* ui = Source(uiClip.get(), {0, 0, 0}, 0);
    ui->ignoreListenerPause = true;
    ui->volume = 0;   // heard only by its state here
    music->Play();
    ui->Play();
    Run(0.2f);
    float at = music->Time();
    AudioListener::SetPaused(true);
    // Seconds() counts what has been mixed, not game time. Silence is mixed during the pause too,
    // so this clock keeps running and can mark the windows.
    double pausedFrom = Seconds();
    Run(0.5f);
    EXPECT_LT(Rms(pausedFrom + 0.01, Seconds()), 1e-5) << "paused sounds are silent";
    EXPECT_NEAR(music->Time(), at, 0.001f) << "a paused sound holds its place";
    EXPECT_TRUE(music->IsPlaying()) << "held by the listener, not stopped";
    // 0.2 s before the pause plus 0.5 s during it puts this source near 0.7 s.
    EXPECT_GT(ui->Time(), 0.6f) << "a sound that ignores the pause keeps going";

    // Played while paused: it waits too.
    auto* late = Source(clip.get(), {0, 0, 2});
    late->Play();
    Run(0.1f);
    EXPECT_EQ(late->Time(), 0.0f);

    AudioListener::SetPaused(false);
    double resumed = Seconds();
    Run(0.1f);
    EXPECT_GT(Rms(resumed + 0.01, resumed + 0.1), 0.05);
    EXPECT_NEAR(late->Time(), 0.1f, 0.005f);
    // 0.2 s before the pause, the remaining 0.3 s after it.
    Run(0.15f);
    // The music has now played 0.2 + 0.1 + 0.15 = 0.45 s of its 0.5 s; the next 0.1 s takes it
    // past the end.
    EXPECT_TRUE(music->IsPlaying());
    Run(0.1f);
    EXPECT_FALSE(music->IsPlaying());
}

// Source a plays 0.1 s, is held through the next 0.2 s and 0.1 s, then plays 0.1 s more and stands
// at 0.2 s. Source b shows that time went on meanwhile.
TEST_F(AudioPlayback, SourcePauseHoldsOnlyThatSource) {
    auto clip = Tone(440, 1.0f);
    auto* a = Source(clip.get());
    auto* b = Source(clip.get());
    a->Play();
    b->Play();
    Run(0.1f);
    a->Pause();
    EXPECT_FALSE(a->IsPlaying());
    Run(0.2f);
    EXPECT_NEAR(a->Time(), 0.1f, 0.005f);
    EXPECT_NEAR(b->Time(), 0.3f, 0.005f);
    // The listener's pause and resume leave a source paused by its own hand alone.
    AudioListener::SetPaused(true);
    AudioListener::SetPaused(false);
    Run(0.1f);
    EXPECT_NEAR(a->Time(), 0.1f, 0.005f);
    a->UnPause();
    Run(0.1f);
    EXPECT_NEAR(a->Time(), 0.2f, 0.005f);
    EXPECT_TRUE(a->IsPlaying());
}

TEST_F(AudioPlayback, DelayedStartBeginsOnItsSample) {
    auto clip = Tone(440, 0.1f);
    // A delay of 0.055 s is 2640 samples, which falls inside the fourth 1/60 s frame (800 samples
    // each), so a start rounded to whole frames would fail. 0.25 s ends exactly on a frame
    // boundary, and 0 must start at once.
    for (float delay : {0.055f, 0.25f, 0.0f}) {
        // Emptying the buffer makes frame 0 the moment of the play call, so FirstSound() can be
        // compared with the delay directly. The earlier clip has ended by then, since 0.5 s covers
        // the longest delay plus the clip.
        mixed.clear();
        auto* src = Source(clip.get(), {0, 0, 0}, 0);
        src->PlayDelayed(delay);
        EXPECT_TRUE(src->IsPlaying()) << "waiting counts as playing";
        Run(0.5f);
        EXPECT_NEAR(FirstSound(), delay * kRate, 2) << delay;   // well within a millisecond (48 frames)
        EXPECT_FALSE(src->IsPlaying());
    }
}

TEST_F(AudioPlayback, PitchScalesFrequencyAndLengthButNotTheDelay) {
    // Zero crossings of the left channel per second between two times.
    auto frequency = [&](double from, double to) {
        int crossings = 0;
        // Each frame is compared with the one before it, hence the start at one past `from`. A
        // sine changes sign twice per cycle, so the count is halved below.
        for (size_t f = FrameAt(from) + 1; f < FrameAt(to); ++f)
            crossings += (mixed[2 * f - 2] < 0) != (mixed[2 * f] < 0);
        return crossings / 2.0 / (to - from);
    };
    auto clip = Tone(1000, 0.2f);
    for (float pitch : {0.5f, 1.0f, 2.0f}) {
        mixed.clear();
        auto* src = Source(clip.get(), {0, 0, 0}, 0);
        src->pitch = pitch;
        src->PlayDelayed(0.1f);
        Run(0.15f);
        // Of the 0.15 s run, 0.1 s is delay, leaving 0.05 s of sound. At pitch 2 that moves 0.1 s
        // through the clip, at pitch 0.5 only 0.025 s.
        EXPECT_NEAR(src->Time(), 0.05f * pitch, 0.005f) << pitch << ": the clip's own time";
        Run(0.5f);
        EXPECT_FALSE(src->IsPlaying()) << pitch;
        EXPECT_NEAR(FirstSound(), 0.1 * kRate, 2) << pitch << ": the delay is real time";
        double length = static_cast<double>(LastSound() - FirstSound()) / kRate;
        EXPECT_NEAR(length, 0.2 / pitch, 0.002) << pitch;
        // The window is trimmed by 10 ms at both ends to keep the edges of the sound out of the
        // count. At pitch 0.5 the sound lasts 0.4 s, so it runs from 0.11 to 0.49 s.
        double start = 0.1 + 0.01, end = 0.1 + 0.2 / pitch - 0.01;
        EXPECT_NEAR(frequency(start, end), 1000 * pitch, 1000 * pitch * 0.02) << pitch;
        scene.Destroy(src->NodePtr());
        // This frame is mixed before the next clear, so no tail of the destroyed source can be
        // taken for the next one's first sound.
        Run(kFrame);
    }
    // A rate past the top plays at the top, and its delay still ends on time; a NaN rate plays at 1.
    for (auto [pitch, heard] : {std::pair{20.0f, 8.0f}, {NAN, 1.0f}}) {
        mixed.clear();
        auto* src = Source(clip.get(), {0, 0, 0}, 0);
        src->pitch = pitch;
        src->PlayDelayed(0.1f);
        Run(0.5f);
        EXPECT_NEAR(FirstSound(), 0.1 * kRate, 2) << pitch;
        // The clip lasts 0.2 / 8 = 0.025 s at the top rate. An unlimited rate of 20 would give
        // 0.01 s, well outside the tolerance.
        EXPECT_NEAR(static_cast<double>(LastSound() - FirstSound()) / kRate, 0.2 / heard, 0.002) << pitch;
        scene.Destroy(src->NodePtr());
        Run(kFrame);
    }
}

TEST_F(AudioPlayback, DelayedLoopKeepsLooping) {
    auto clip = Tone(440, 0.05f);
    auto* src = Source(clip.get(), {0, 0, 0}, 0);
    src->loop = true;
    src->PlayDelayed(0.1f);
    Run(1.0f);
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_NEAR(FirstSound(), 0.1 * kRate, 2);
    // By 0.9 s the 0.05 s clip has gone round 16 times since the delay ended, so a loop lost after
    // the delayed start would leave this window silent.
    EXPECT_GT(Rms(0.9, 1.0), 0.05) << "still sounding long after one pass of the clip";
    src->Stop();
    double stopped = Seconds();
    Run(0.1f);
    EXPECT_LT(Rms(stopped + 0.01, Seconds()), 1e-5);
}

TEST_F(AudioPlayback, PlayRestartsAndStopEndsOneShotsToo) {
    auto clip = Tone(440, 1.0f);
    auto shot = Tone(660, 1.0f);
    auto* src = Source(clip.get(), {0, 0, 0}, 0);
    src->Play();
    src->PlayOneShot(shot.get());
    src->PlayOneShot(shot.get(), 0.5f);
    Run(0.3f);
    // One voice for Play and one for each of the two one-shots, which overlap instead of replacing
    // each other.
    EXPECT_EQ(AudioSystem::Stats().busy, 3);
    src->Play();
    // Nothing is mixed between the restart and this check, so the position has to be reset by Play
    // itself.
    EXPECT_NEAR(src->Time(), 0.0f, 1e-6f) << "Play starts over";
    Run(0.1f);
    EXPECT_EQ(AudioSystem::Stats().busy, 3) << "a restart keeps its voice; one-shots carry on";
    src->Stop();
    EXPECT_FALSE(src->IsPlaying());
    Run(0.05f);
    EXPECT_EQ(AudioSystem::Stats().busy, 0);
}

TEST_F(AudioPlayback, DisablingOrDestroyingTheSourceStopsIt) {
    auto clip = Tone(440, 1.0f);
    auto* a = Source(clip.get());
    auto* b = Source(clip.get());
    a->Play();
    b->Play();
    Run(0.05f);
    a->SetEnabled(false);
    scene.Destroy(b->NodePtr());
    Run(0.05f);
    // Three frames after the change, both the disabled and the destroyed source must have given
    // their voices back.
    EXPECT_EQ(AudioSystem::Stats().busy, 0);
    a->Play();
    EXPECT_FALSE(a->IsPlaying()) << "a disabled source does not play";
}

// Pitch, delay, filter and a moving source are combined, since each could carry state over from
// the first run. The source moves from x = 2 to x = -1.8, crossing from right to left.
TEST_F(AudioPlayback, SameSceneMixesTheSameSamples) {
    auto clip = Tone(300, 0.3f);
    auto run = [&] {
        mixed.clear();
        auto* src = Source(clip.get(), {2, 0, 1});
        src->pitch = 1.1f;
        src->PlayDelayed(0.02f);
        auto* f = src->NodePtr()->AddComponent<AudioLowPassFilter>();
        f->cutoffFrequency = 2000;
        for (int i = 0; i < 20; ++i) {
            src->NodePtr()->SetPosition({2 - 0.2f * i, 0, 1});
            Run(kFrame);
        }
        scene.Destroy(src->NodePtr());
        Run(kFrame);
        // Returns a copy, because the next run clears the shared buffer.
        return mixed;
    };
    auto first = run();
    auto second = run();
    ASSERT_EQ(first.size(), second.size());
    EXPECT_TRUE(first == second);
    // `mixed` still holds the second run. Without this check two silent runs would pass as equal.
    EXPECT_GT(Rms(0.05, 0.3), 0.01);
}

class AudioVoicePool : public AudioFixture {
protected:
    // Four voices are few enough for the tests to fill the pool by hand.
    AudioVoicePool() : AudioFixture(4) {}
};

TEST_F(AudioVoicePool, LeastImportantSoundGivesWayWhenVoicesRunOut) {
    auto clip = Tone(440, 2.0f);
    std::vector<AudioSource*> s;
    for (int priority : {100, 200, 200, 50}) {
        s.push_back(Source(clip.get()));
        s.back()->priority = priority;
        s.back()->Play();
        // A frame between the starts gives the sources different ages, which decides between the
        // two that share priority 200.
        Run(kFrame);
    }
    ASSERT_EQ(AudioSystem::Stats().busy, 4);
    auto* newcomer = Source(clip.get());
    newcomer->priority = 128;
    // A larger number means less important. Against 128 both sources at 200 could give way, and
    // s[1] started first. The pool then holds 100, 200, 50 and 128, so the later sound at 250
    // finds nothing to cut.
    newcomer->Play();
    EXPECT_TRUE(newcomer->IsPlaying());
    EXPECT_FALSE(s[1]->IsPlaying()) << "the oldest of the least important lost its voice";
    EXPECT_TRUE(s[0]->IsPlaying() && s[2]->IsPlaying() && s[3]->IsPlaying());

    auto* humble = Source(clip.get());
    humble->priority = 250;
    humble->Play();
    EXPECT_FALSE(humble->IsPlaying()) << "nothing less important to cut: not played";
    auto stats = AudioSystem::Stats();
    EXPECT_EQ(stats.stolen, 1);
    EXPECT_EQ(stats.dropped, 1);
    // A stolen voice is reused, so the peak stays at the pool's size.
    EXPECT_EQ(stats.peak, 4);
}

TEST_F(AudioVoicePool, FinishedVoicesAreFreeAgain) {
    auto clip = Tone(440, 0.05f);
    std::vector<AudioSource*> s;
    for (int i = 0; i < 4; ++i) {
        s.push_back(Source(clip.get()));
        s.back()->Play();
    }
    Run(0.1f);
    for (int i = 0; i < 4; ++i) {
        s[i]->Play();
        EXPECT_TRUE(s[i]->IsPlaying());
    }
    // All four clips ended within the 0.1 s run, so the second round must find free voices. A
    // voice still held by a finished sound would show up here as a steal.
    EXPECT_EQ(AudioSystem::Stats().stolen, 0);
}
}   // namespace
