// Devices and clips: the missing sound card, clip formats, clips that cannot play.
#include "AudioTestSupport.h"

namespace {
// Opening fails, yet a Silent device takes over and keeps time, so sounds start, advance and end
// as usual. The clip lasts 0.25 s: after 0.1 s it is still playing, and after 0.3 s in total it
// has finished and no voice is busy.
TEST(AudioNoDevice, MissingOutputLogsOneWarningAndTheGameRunsSilent) {
    LogCapture log;
    EXPECT_FALSE(AudioSystem::OpenOutput("no such sound card"));
    EXPECT_EQ(log.Warnings(), 1);
    EXPECT_TRUE(log.Contains("runs silent"));
    AudioDevice* device = AudioSystem::Device();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->Kind(), AudioDeviceKind::Silent);

    // Everything still behaves; only nothing is heard.
    Scene scene("Silent");
    scene.CreateNode("Ears")->AddComponent<AudioListener>();
    auto clip = Tone(440, 0.25f);
    auto* src = scene.CreateNode("Source")->AddComponent<AudioSource>();
    src->clip = clip.get();
    src->Play();
    src->PlayOneShot(clip.get());
    AudioSource::PlayClipAtPoint(clip.get(), {1, 0, 0});
    AudioListener::SetVolume(0.5f);
    EXPECT_TRUE(src->IsPlaying());
    AudioSystem::Advance(0.1);
    EXPECT_NEAR(src->Time(), 0.1f, 0.002f);
    AudioSystem::Advance(0.2);
    scene.RunAfterLateUpdate();
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_EQ(AudioSystem::Stats().busy, 0);
    EXPECT_EQ(log.Warnings(), 1) << "one warning, not one per sound";
    // The scene is emptied while the clip still exists: clip was declared after scene, so it is
    // destroyed first, and the source holds only a raw pointer to it.
    scene.Clear();
    AudioSystem::Close();
    // The listener volume is static and would carry over into later tests.
    AudioListener::SetVolume(1);
}

// Unlike the silent device, a null device keeps no time: Play does not take, and the position
// stays at 0 even after Advance.
TEST(AudioNoDevice, WithNoDeviceAtAllCallsDoNothing) {
    AudioSystem::UseDevice(nullptr);
    EXPECT_EQ(AudioSystem::Device(), nullptr);
    Scene scene("None");
    auto clip = Tone(440, 0.25f);
    auto* src = scene.CreateNode("Source")->AddComponent<AudioSource>();
    src->clip = clip.get();
    src->Play();
    src->PlayDelayed(0.1f);
    src->Pause();
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_EQ(src->Time(), 0.0f);
    AudioSystem::Advance(0.5);
    AudioSystem::Update();
    AudioListener::SetPaused(true);
    AudioListener::SetPaused(false);
    scene.Clear();
    AudioSystem::Close();
    EXPECT_NE(AudioSystem::Device(), nullptr) << "after closing, first use makes a silent device again";
    // Closes the silent device that the check above has just created.
    AudioSystem::Close();
}

class AudioClips : public AudioFixture {};

TEST_F(AudioClips, EveryFormatPlaysAtItsLevel) {
    // A 440 Hz tone in the left channel of stereo clips, in the only channel of mono ones.
    const int n = kRate / 2;
    // Builds half a second of tone. Samples are interleaved, so writing only at i * channels fills
    // the left channel and leaves the right one at zero. The 16-bit version scales by 32767, so a
    // peak of 0.25 becomes 8192 after rounding.
    auto make = [&](int channels, bool asFloat) {
        std::vector<float> f(static_cast<size_t>(n) * channels, 0.0f);
        for (int i = 0; i < n; ++i) f[static_cast<size_t>(i) * channels] = 0.25f * std::sin(2 * M_PI * 440 * i / kRate);
        if (asFloat) return AudioClip::FromFloat("f", f, channels, kRate);
        std::vector<int16_t> s(f.size());
        for (size_t i = 0; i < f.size(); ++i) s[i] = static_cast<int16_t>(std::lround(f[i] * 32767));
        return AudioClip::FromInt16("s", s, channels, kRate);
    };
    struct Heard {
        double left, right;
    };
    // Plays one clip alone and measures both output channels. The mix is cleared first so that
    // times count from this clip's start, and the first 0.02 s is skipped to leave out the onset.
    // The source is destroyed and one more frame run, so nothing carries over into the next
    // measurement.
    auto hear = [&](AudioClip* clip) {
        mixed.clear();
        auto* src = Source(clip, {0, 0, 0}, 0);
        src->Play();
        Run(0.2f);
        Heard h{Rms(0.02, 0.2, 0), Rms(0.02, 0.2, 1)};
        scene.Destroy(src->NodePtr());
        Run(kFrame);
        return h;
    };
    auto monoF = make(1, true), monoS = make(1, false), stereoF = make(2, true), stereoS = make(2, false);
    ASSERT_TRUE(monoF && monoS && stereoF && stereoS);
    EXPECT_EQ(stereoS->Channels(), 2);
    EXPECT_EQ(monoF->Samples(), n);
    EXPECT_NEAR(monoF->Length(), 0.5f, 1e-6f);
    Heard mf = hear(monoF.get()), ms = hear(monoS.get()), sf = hear(stereoF.get()), ss = hear(stereoS.get());
    EXPECT_NEAR(mf.left, mf.right, 1e-4) << "a plain mono sound is centred";
    EXPECT_NEAR(ms.left, mf.left, 1e-4) << "16-bit matches float";
    // The RMS of a sine is its peak divided by the square root of 2, here about 0.177.
    EXPECT_NEAR(sf.left, 0.25 / std::sqrt(2.0), 1e-3) << "stereo channels play as they are";
    EXPECT_LT(sf.right, 1e-5);
    EXPECT_NEAR(ss.left, sf.left, 1e-4);
}

// 22050 samples at 22050 Hz make exactly one second. If the clip's rate were ignored, it would end
// at the wrong time and the pitch would shift with it.
TEST_F(AudioClips, ClipAtAnotherRateKeepsItsPitchAndLength) {
    std::vector<float> pcm(22050);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = 0.25f * std::sin(2 * M_PI * 1000 * static_cast<double>(i) / 22050);
    auto clip = AudioClip::FromFloat("slow", pcm, 1, 22050);
    auto* src = Source(clip.get(), {0, 0, 0}, 0);
    src->Play();
    Run(1.2f);
    EXPECT_NEAR(LastSound(1e-3f) / double(kRate), 1.0, 0.002);
    // Count rising zero crossings over a steady stretch: 1 kHz.
    int crossings = 0;
    // The mix is interleaved stereo, so 2 * f and 2 * f + 2 are the left samples of neighbouring
    // frames. Half a second at 1 kHz gives 500 crossings, with 2 to spare for the ends of the
    // stretch.
    for (size_t f = FrameAt(0.2); f < FrameAt(0.7); ++f) crossings += mixed[2 * f] < 0 && mixed[2 * f + 2] >= 0;
    EXPECT_NEAR(crossings, 500, 2);
}

// A refused clip comes back as null from both factories, and each logs its own warning, hence two
// per case. Eleven samples in two channels would be five and a half frames.
TEST(AudioClip, ClipsThatCannotPlayAreRefusedWithAWarning) {
    struct Case {
        size_t samples;
        int channels, rate;
        const char* what;
    };
    for (auto c : {Case{0, 1, 48000, "empty"},
                   {10, 3, 48000, "three channels"},
                   {11, 2, 48000, "half a frame"},
                   {10, 1, 0, "no rate"},
                   {10, 1, 999999, "absurd rate"}}) {
        LogCapture log;
        EXPECT_EQ(AudioClip::FromFloat("bad", std::vector<float>(c.samples), c.channels, c.rate), nullptr) << c.what;
        EXPECT_EQ(AudioClip::FromInt16("bad", std::vector<int16_t>(c.samples), c.channels, c.rate), nullptr) << c.what;
        EXPECT_EQ(log.Warnings(), 2) << c.what;
    }
}

TEST_F(AudioClips, DestroyingAPlayingClipStopsItsVoices) {
    auto clip = Tone(440, 1.0f);
    auto* src = Source(clip.get());
    src->Play();
    Run(0.05f);
    ASSERT_TRUE(src->IsPlaying());
    // The source lets go of its raw pointer before the clip is freed. The voice is still sounding
    // at that point, so destroying the clip has to stop it at once, before another frame runs.
    src->clip = nullptr;
    clip.reset();
    EXPECT_FALSE(src->IsPlaying());
    Run(0.05f);
    EXPECT_EQ(AudioSystem::Stats().busy, 0);
}

// Sample data uploaded to one device is of no use to the next, so the same clip must upload again
// when played after the switch. The level check at the end shows that it is really heard, not just
// marked as playing.
TEST_F(AudioClips, ClipsUploadAgainOnANewDevice) {
    auto clip = Tone(440, 1.0f);
    auto* src = Source(clip.get());
    src->Play();
    Run(0.05f);
    AudioSystem::UseDevice(CreateLoopbackDevice());
    EXPECT_FALSE(src->IsPlaying()) << "the old device's sounds are gone";
    // Drops the old device's output, so the times given to Rms count from the second Play.
    mixed.clear();
    src->Play();
    Run(0.1f);
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_GT(Rms(0.02, 0.1), 0.05);
}
}   // namespace
