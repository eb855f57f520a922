// The application's audio service: the run's mix in a WAV, held while the app is away.
#include <nlohmann/json.hpp>

#include "AudioTestSupport.h"
#include "engine/audio/AudioModule.h"
#include "engine/scene/Time.h"

namespace {
// Three 0.1 s frames run as play, away, play. The clip's position moves only in the first and
// last, ending at 0.2 s, while the file also gets the middle frame as silence and reaches 0.3 s.
// The clip is declared outside the inner block, so it outlives the source that points to it.
TEST(AudioModule, WritesTheRunsMixInRealTimeAndHoldsItWhileTheAppIsAway) {
    TempDir dir;
    std::string path = dir.File("run.wav");
    Time::Reset();
    auto clip = Tone(440, 2.0f);
    {
        // This block ends the module's life before the WAV is read back below.
        AudioModule module(path);
        ASSERT_EQ(AudioSystem::Device()->Kind(), AudioDeviceKind::Loopback);
        Scene scene("Run");
        scene.CreateNode("Ears")->AddComponent<AudioListener>();
        auto* src = scene.CreateNode("Source")->AddComponent<AudioSource>();
        src->clip = clip.get();
        src->Play();
        Time::SetTimeScale(0);   // a paused game does not stop sounds by itself
        auto frame = [&] {
            Time::Advance(0.1f);
            scene.RunAfterLateUpdate();
            module.EndFrame();
        };
        frame();
        module.OnPause(true);
        frame();
        module.OnPause(false);
        frame();
        EXPECT_NEAR(src->Time(), 0.2f, 0.002f) << "the mix stood still while away";
        nlohmann::json stats;
        module.AddStats(stats);
        EXPECT_EQ(stats["audio"]["device"], "loopback");
        EXPECT_NEAR(stats["audio"]["wav_seconds"].get<double>(), 0.3, 1e-3);
        EXPECT_GT(stats["audio"]["wav_peak"].get<double>(), 0.1);
        scene.Clear();
        module.Shutdown();
    }
    auto wav = AudioClip::LoadWav(path);
    ASSERT_TRUE(wav);
    // The count is exact: 48000 * 3 / 10 = 14400 frames, so the held frame is written at its full
    // length and not skipped.
    ASSERT_EQ(wav->Samples(), kRate * 3 / 10);
    auto rms = [&](double from, double to) {
        double sum = 0;
        int a = static_cast<int>(from * kRate), b = static_cast<int>(to * kRate);
        for (int f = a; f < b; ++f) sum += double(wav->Sample(f, 0)) * wav->Sample(f, 0);
        return std::sqrt(sum / (b - a));
    };
    // The three windows follow the three frames: sound, silence, sound. The first starts 10 ms in,
    // to leave out the onset.
    EXPECT_GT(rms(0.01, 0.1), 0.1);
    EXPECT_LT(rms(0.1, 0.2), 1e-4);
    EXPECT_GT(rms(0.2, 0.3), 0.1);
    Time::Reset();
}

TEST(AudioModule, OpensTheSoundCardWithoutAPath) {
    LogCapture log;
    {
        AudioModule module;
        AudioDevice* device = AudioSystem::Device();
        ASSERT_NE(device, nullptr);
        // With ALSOFT_DRIVERS=null (as the tests run) the card is OpenAL's null output.
        if (device->Kind() != AudioDeviceKind::Output) GTEST_SKIP() << "no output device here: " << log.Lines().back();
        auto clip = Tone(440, 1.0f);
        Scene scene("Card");
        auto* src = scene.CreateNode("Source")->AddComponent<AudioSource>();
        src->clip = clip.get();
        src->Play();
        EXPECT_TRUE(src->IsPlaying());
        std::vector<float> out(64);
        // An output device takes no pulled mix, unlike the loopback, so asking it for 32 stereo
        // frames yields none.
        EXPECT_EQ(device->Render(out), 0) << "the card mixes on its own";
        scene.Clear();
        module.Shutdown();
    }
    // Checked after the block so that opening, playing and shutting down are all covered.
    EXPECT_EQ(log.Warnings(), 0);
}
}   // namespace
