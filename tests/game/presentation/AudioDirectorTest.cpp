// The audio director heard through a loopback device: which voice a sound takes, what the
// tails, suppressors, walls, blasts and slow motion do to the rendered mix, and the footsteps,
// loops and listener.
#include <cmath>
#include <complex>
#include <cstdlib>
#include <memory>

#include "engine/audio/AudioTestSupport.h"
#include "engine/core/Random.h"
#include "engine/scene/Time.h"
#include "engine/storage/SettingsStore.h"
#include "game/actors/EnemyBrain.h"
#include "game/actors/PlayerController.h"
#include "game/assets/SoundBank.h"
#include "game/core/Game.h"
#include "game/core/GameAssets.h"
#include "game/core/Settings.h"
#include "game/presentation/AudioDirector.h"
#include "game/world/MapRuntime.h"
#include "game/world/VisionSystem.h"

namespace {
/// A mono clip of sines (hz, amplitude) at 48 kHz.
std::unique_ptr<AudioClip> Chord(std::initializer_list<std::pair<float, float>> tones, float seconds,
                                 const char* name = "chord") {
    // Rounding keeps a product just under a whole number from losing a frame: 0.05 s gives 2400
    // samples at 48 kHz. The samples start at zero, so the tones simply add up.
    std::vector<float> pcm(static_cast<size_t>(std::lround(seconds * kRate)));
    for (size_t i = 0; i < pcm.size(); ++i)
        for (auto [hz, amp] : tones)
            pcm[i] += amp * static_cast<float>(std::sin(2 * M_PI * hz * static_cast<double>(i) / kRate));
    return AudioClip::FromFloat(name, std::move(pcm), 1, kRate);
}

// Gives each test an empty game with its own settings folder, hand-made banks and, where wanted, a
// director whose output is rendered into the mix. Tests fill the asset record first and then call
// MakeDirector, which hands it over. Since the game's pointers are static, they are reset both
// before and after each test.
class AudioDirectorTest : public AudioFixture {
protected:
    AudioDirectorTest() {
        // The variable has to point to the temporary folder before the settings store reloads, or
        // the reload would read the settings found under the previous value.
        setenv("QB_CONFIG_DIR", config.Path().c_str(), 1);
        SettingsStore::Reload();
        Game::Reset();
        // The clock is static too, so without this a test would start at the time the last one
        // reached.
        Time::time = 0;
    }
    ~AudioDirectorTest() override {
        // This body runs before the members and the base class are destroyed, so the static
        // pointers are cleared while the objects they name still exist.
        Game::Reset();
        // Unset before the reload, so that later tests don't keep settings from a folder about to
        // vanish.
        unsetenv("QB_CONFIG_DIR");
        SettingsStore::Reload();
    }

    /// A bank for `id` of the given clips, played without pitch variation.
    void Bank(SoundId id, std::initializer_list<AudioClip*> clips, float volume = 1) {
        auto bank = std::make_unique<SoundBank>();
        bank->id = id;
        // The clips are only borrowed; the test that made them must keep them for as long as it
        // renders.
        bank->clips = clips;
        bank->volume = volume;
        bank->pitchJitter = 0;
        // Banks are appended in call order, so here a bank's place says nothing about its id. The
        // raw pointer is taken before the move and stays good, because moving the owner doesn't
        // move the bank.
        assets.sounds.push_back(bank.get());
        banks.push_back(std::move(bank));
    }

    AudioDirector* MakeDirector() {
        director = scene.CreateNode("Director")->AddComponent<AudioDirector>();
        director->Init(&assets);
        Game::Audio = director;
        return director;
    }

    /// A house with one wall along x = 5 (from z −50 to 50), the operator at the origin, and the
    /// vision system that answers line of sight.
    void WallAndOperator() {
        map = scene.CreateNode("Map")->AddComponent<MapRuntime>();
        map->visionSegments.push_back({5, -50, 5, 50});
        Game::Map = map;
        Game::Vision = scene.CreateNode("Vision")->AddComponent<VisionSystem>();
        // The vision system gets the map here, so the wall has to be set up first.
        Game::Vision->Init(map, nullptr, nullptr);
        Game::Player = scene.CreateNode("Operator")->AddComponent<PlayerController>();
    }

    /// The amplitude of the `hz` component of the mix (both channels) between two times, s.
    double At(double hz, double from, double to) const {
        // The mix is interleaved stereo, so it holds half as many frames as values. The end is cut
        // to what has been rendered, and a range with nothing in it gives 0.
        size_t a = FrameAt(from), b = std::min(FrameAt(to), mixed.size() / 2);
        std::complex<double> sum = 0;
        for (size_t f = a; f < b; ++f) {
            double v = 0.5 * (mixed[2 * f] + mixed[2 * f + 1]);
            // One bin of a Fourier transform, taken at exactly hz. The phase counts from the start
            // of the range, which is harmless because only the magnitude is used.
            sum += v * std::polar(1.0, -2 * M_PI * hz * static_cast<double>(f - a) / kRate);
        }
        // A sine splits evenly between its positive and negative frequency, hence the 2: a tone of
        // 0.1 heard equally in both channels reads 0.1. This is exact over whole cycles, such as
        // 44 of 440 Hz in 0.1 s, and then other tones with whole cycles in the range add nothing.
        return b > a ? 2 * std::abs(sum) / static_cast<double>(b - a) : 0;
    }

    TempDir config;
    GameAssets assets;
    std::vector<std::unique_ptr<SoundBank>> banks;
    // Director and map belong to nodes of the scene; these are plain pointers to them.
    AudioDirector* director = nullptr;
    MapRuntime* map = nullptr;
};

TEST_F(AudioDirectorTest, TheTwentyNinthSoundReusesAndCutsTheFirstOnesVoice) {
    auto first = Chord({{440, 0.2f}}, 3);
    // Quiet and at another frequency, so 27 of these together don't disturb the reading at 440 Hz.
    auto other = Chord({{1000, 0.01f}}, 3);
    Bank(SoundId::DoorOpen, {first.get()});
    Bank(SoundId::UiTap, {other.get()});
    MakeDirector();
    for (bool ui : {false, true}) {
        SCOPED_TRACE(ui ? "UI sounds" : "positioned sounds");
        mixed.clear();
        // The voice the next sound will take. It isn't 0 in the second round, because the 29
        // sounds of the first have moved it on past a full turn.
        int voice = director->next;
        if (ui)
            director->PlayUi(SoundId::DoorOpen, 1);
        else
            director->Play(SoundId::DoorOpen, {0, 0, 1}, 1);
        // With the first sound these 27 make 28, one for each voice.
        for (int i = 0; i < 27; ++i)
            ui ? director->PlayUi(SoundId::UiTap, 1) : director->Play(SoundId::UiTap, {0, 0, 1}, 1);
        Run(0.2f);
        EXPECT_EQ(director->voices[voice].src->clip, first.get());
        EXPECT_TRUE(director->voices[voice].src->IsPlaying()) << "28 voices: the first still sounds";
        double before = At(440, 0.1, 0.2);
        EXPECT_GT(before, 0.05);

        ui ? director->PlayUi(SoundId::UiTap, 1) : director->Play(SoundId::UiTap, {0, 0, 1}, 1);
        EXPECT_EQ(director->voices[voice].src->clip, other.get()) << "the 29th takes the first one's voice";
        Run(0.2f);
        // Times count from the last clearing of the mix, so the 29th sound starts at 0.2 s and the
        // reading begins 0.1 s after it. One hundredth is 40 dB down.
        EXPECT_LT(At(440, 0.3, 0.4), before * 0.01) << "and the first sound is cut";
        // The clips last 3 s and would otherwise sound on into the next round; the frame after
        // this renders the stop before the mix is cleared.
        for (auto& v : director->voices) v.src->Stop();
        Run(kFrame);
    }
}

TEST_F(AudioDirectorTest, ShootersKeepTheirOwnTailRingsAndASeventhTakesOneInTurn) {
    // The tail lasts 0.6 s, so the first shooter's is still sounding when it is checked 0.2 s
    // after his shot.
    auto shot = Chord({{300, 0.1f}}, 0.05f), tail = Chord({{500, 0.1f}}, 0.6f);
    Bank(SoundId::ShotEnemy, {shot.get()});
    Bank(SoundId::ShotTailEnemy, {tail.get()});
    MakeDirector();
    // Two hostiles firing in turn: each tail keeps ringing on its shooter's ring.
    director->PlayShot(false, {0, 0, 1}, 101, 1, 1, false);
    Run(0.1f);
    director->PlayShot(false, {0, 0, 1}, 202, 1, 1, false);
    Run(0.1f);
    EXPECT_EQ(director->rings[0].owner, 101u);
    EXPECT_EQ(director->rings[1].owner, 202u);
    EXPECT_TRUE(director->rings[0].voice.src->IsPlaying()) << "the second shooter left the first one's tail";
    EXPECT_TRUE(director->rings[1].voice.src->IsPlaying());
    director->PlayShot(false, {0, 0, 1}, 101, 1, 1, false);
    // Comparing addresses shows that it is the same ring, not just one with the same owner.
    EXPECT_EQ(&director->RingFor(101), &director->rings[0]) << "a known shooter finds his ring again";

    // Six shooters within the last second: a seventh takes the rings in turn.
    for (uint64_t owner = 303; owner <= 606; owner += 101) director->PlayShot(false, {0, 0, 1}, owner, 1, 1, false);
    for (int i = 0; i < AudioDirector::Rings; ++i) EXPECT_EQ(director->rings[i].owner, 101u * (i + 1));
    // The turn decides here, not age: owner 101 fired again at 0.2 s, while ring 1 last fired at
    // 0.1 s, yet ring 0 is the one taken.
    director->PlayShot(false, {0, 0, 1}, 707, 1, 1, false);
    EXPECT_EQ(director->rings[0].owner, 707u);
    director->PlayShot(false, {0, 0, 1}, 808, 1, 1, false);
    EXPECT_EQ(director->rings[1].owner, 808u);
    EXPECT_EQ(director->rings[1].run, 1) << "a taken-over ring starts a new run";

    // More than a second later the first idle ring is taken before the turn.
    Run(1.1f);
    // By turn ring 2 would come next, but after the pause all rings are idle and the search for an
    // idle one starts from ring 0.
    director->PlayShot(false, {0, 0, 1}, 909, 1, 1, false);
    EXPECT_EQ(director->rings[0].owner, 909u);
}

TEST_F(AudioDirectorTest, ARapidRunSwitchesToTheSecondTailAfterThreeShots) {
    auto shot = Chord({{300, 0.1f}}, 0.05f);
    auto single = Chord({{500, 0.1f}}, 0.3f, "single"), rapid = Chord({{700, 0.1f}}, 0.3f, "rapid");
    Bank(SoundId::ShotPlayer, {shot.get()});
    Bank(SoundId::ShotTailPlayer, {single.get(), rapid.get()});
    MakeDirector();
    // Shots 1 to 3 take the first clip of the tail bank and from shot 4 on the second, so the
    // order of the clips in the bank matters.
    const AudioClip* expected[] = {single.get(), single.get(), single.get(), rapid.get(), rapid.get()};
    for (int i = 0; i < 5; ++i) {
        director->PlayShot(true, {0, 0, 1}, 1, 1, 1, false);
        // The shots come 0.1 s apart, inside the 0.2 s that keeps a run alive, so each one adds 1.
        EXPECT_EQ(director->rings[0].run, i + 1);
        EXPECT_EQ(director->rings[0].voice.src->clip, expected[i]) << "shot " << i + 1;
        Run(0.1f);
    }
    // Together with the 0.1 s rendered after the fifth shot, the pause is 0.35 s.
    Run(0.25f);   // a pause longer than 0.2 s ends the run
    director->PlayShot(true, {0, 0, 1}, 1, 1, 1, false);
    EXPECT_EQ(director->rings[0].run, 1);
    EXPECT_EQ(director->rings[0].voice.src->clip, single.get());
}

TEST_F(AudioDirectorTest, ASuppressedShotIsQuieterAndDullerAndItsTailFollows55msLater) {
    // The shot's tones: a low one for the level, one that lands on the 1500 Hz cut-off once the
    // suppressed shot's pitch (× 1.06) lifts it, and a high one. The tail's: low, 900 Hz, high.
    auto shot = Chord({{200, 0.1f}, {1415, 0.1f}, {6000, 0.1f}}, 0.04f);
    auto tail = Chord({{200, 0.1f}, {900, 0.1f}, {6000, 0.1f}}, 0.5f);
    Bank(SoundId::ShotPlayer, {shot.get()});
    Bank(SoundId::ShotTailPlayer, {tail.get()});
    MakeDirector();
    // The measured amplitudes of one shot and its tail, and the frames at which each begins.
    struct Heard {
        double shotLow, shotCut, shotHigh, tailLow, tailCut, tailHigh;
        long shotAt, tailAt;
    };
    auto fire = [&](bool suppressed) {
        mixed.clear();
        // Puts the last shot of every ring far in the past, so the open and the suppressed shot
        // both start a new run and take the same tail clip.
        for (auto& r : director->rings) r.last = -10;
        director->PlayShot(true, {0, 0, 1}, 7, 1, 1, suppressed);
        Run(0.6f);
        Heard h{};
        h.shotAt = FirstSound();
        // The search starts 45 ms after the shot, between the end of its 40 ms clip and the tail
        // due at 55 ms.
        h.tailAt = FirstSound(h.shotAt / double(kRate) + 0.045);
        double s = h.shotAt / double(kRate), t = h.tailAt / double(kRate);
        // Only the shot is raised in pitch. The tail keeps its own, so its three readings below
        // use the plain frequencies.
        double k = suppressed ? 1.06 : 1;
        // The range stays inside the clip, which at 1.06 times the speed lasts only about 37.7 ms
        // instead of 40.
        h.shotLow = At(200 * k, s + 0.005, s + 0.035);
        h.shotCut = At(1415 * k, s + 0.005, s + 0.035);
        h.shotHigh = At(6000 * k, s + 0.005, s + 0.035);
        h.tailLow = At(200, t + 0.05, t + 0.45);
        h.tailCut = At(900, t + 0.05, t + 0.45);
        h.tailHigh = At(6000, t + 0.05, t + 0.45);
        return h;
    };
    Heard open = fire(false), quiet = fire(true);
    // Fatal, because without an audible open shot the ratios below would mean nothing.
    ASSERT_GT(open.shotAt, 0);
    // The tolerance of 1.5 ms is 72 frames.
    EXPECT_NEAR(static_cast<double>(quiet.tailAt - quiet.shotAt) / kRate, 0.055, 0.0015) << "the tail's delay";
    EXPECT_NEAR(static_cast<double>(open.tailAt - open.shotAt) / kRate, 0.055, 0.0015);
    EXPECT_NEAR(quiet.shotLow / open.shotLow, 0.42, 0.03) << "the shot at 42 %";
    EXPECT_NEAR(quiet.tailLow / open.tailLow, 0.42 * 0.45, 0.015) << "the tail at about 19 %";
    // Each low-pass is 3 dB down at its cut-off and far down two octaves above it.
    EXPECT_NEAR(Db((quiet.shotCut / quiet.shotLow) / (open.shotCut / open.shotLow)), -3, 1.5) << "shot at 1500 Hz";
    EXPECT_LT(Db((quiet.shotHigh / quiet.shotLow) / (open.shotHigh / open.shotLow)), -15);
    EXPECT_NEAR(Db((quiet.tailCut / quiet.tailLow) / (open.tailCut / open.tailLow)), -3, 1.5) << "tail at 900 Hz";
    EXPECT_LT(Db((quiet.tailHigh / quiet.tailLow) / (open.tailHigh / open.tailLow)), -20);
}

TEST_F(AudioDirectorTest, BehindAWallASoundIsMuffledTo1300HzAt62Percent) {
    auto probe = Chord({{200, 0.1f}, {1300, 0.1f}, {6000, 0.1f}}, 1);
    // The second tone is 1300 / 1.06, about 1226 Hz, so that the pitch of a suppressed shot lifts
    // it to exactly 1300 Hz.
    auto shot = Chord({{200, 0.1f}, {1300 / 1.06f, 0.1f}}, 1);
    Bank(SoundId::GlassBreak, {probe.get()});
    Bank(SoundId::ShotEnemy, {shot.get()});
    WallAndOperator();
    MakeDirector();
    auto hear = [&](glm::vec3 pos, bool shotSuppressed, bool isShot) {
        mixed.clear();
        // There is no tail bank in this test, so the shot is heard by itself.
        if (isShot)
            director->PlayShot(false, pos, 5, 1, 1, shotSuppressed);
        else
            director->Play(SoundId::GlassBreak, pos, 1);
        Run(0.3f);
        double k = isShot && shotSuppressed ? 1.06 : 1;
        // The shot clip has no 6000 Hz tone, so its third value is a plain 0 that no check uses.
        std::array<double, 3> out{At(200 * k, 0.1, 0.3), At((isShot ? 1300 / 1.06 : 1300) * k, 0.1, 0.3),
                                  isShot ? 0.0 : At(6000, 0.1, 0.3)};
        // Stopping the voices doesn't turn the pool back. The four calls therefore take voices 0
        // to 3 in order, which the checks of single filters below depend on.
        for (auto& v : director->voices) v.src->Stop();
        Run(kFrame);
        return out;
    };
    // The same distance from the listener (who rides 2 m above the operator), either side of the wall.
    auto inSight = hear({-6, 0, 0}, false, false), behind = hear({6, 0, 0}, false, false);
    EXPECT_NEAR(behind[0] / inSight[0], 0.62, 0.03);
    EXPECT_NEAR(Db((behind[1] / behind[0]) / (inSight[1] / inSight[0])), -3, 1.5) << "1300 Hz low-pass";
    EXPECT_LT(Db((behind[2] / behind[0]) / (inSight[2] / inSight[0])), -20);
    EXPECT_FALSE(director->voices[0].lpf->Enabled()) << "in sight, with dull 22000, no filter";
    EXPECT_TRUE(director->voices[1].lpf->Enabled());
    EXPECT_FLOAT_EQ(director->voices[1].lpf->cutoffFrequency, 1300);

    // A suppressed shot behind the wall keeps the lower cap: 1300, not 1500.
    auto shotInSight = hear({-6, 0, 0}, true, true), shotBehind = hear({6, 0, 0}, true, true);
    EXPECT_NEAR(shotBehind[0] / shotInSight[0], 0.62, 0.03);
    EXPECT_FLOAT_EQ(director->voices[3].lpf->cutoffFrequency, 1300);
    // The shot in sight already passes its own low-pass at 1500 Hz, so the wall takes away much
    // less than 3 dB more and the bound is small.
    EXPECT_LT(Db((shotBehind[1] / shotBehind[0]) / (shotInSight[1] / shotInSight[0])), -0.4)
        << "from 1500 Hz down to 1300 Hz";
}

TEST_F(AudioDirectorTest, DeafenClosesTheMasterLowPassTo380HzAndLowersTheMix) {
    // Twelve seconds outlast the 6 s rendered here, so the probe never ends before the last check.
    auto probe = Chord({{100, 0.1f}, {380, 0.1f}, {3000, 0.1f}}, 12);
    Bank(SoundId::UiConfirm, {probe.get()});
    MakeDirector();
    director->PlayUi(SoundId::UiConfirm, 1);
    Run(0.3f);
    double low = At(100, 0.1, 0.3), cut = At(380, 0.1, 0.3), high = At(3000, 0.1, 0.3);

    // The stored value is 1.2 times the strength given: 0.7 becomes 0.84. By the same factor 0.2
    // would give 0.24, and the larger value stays.
    director->Deafen(0.7f);
    EXPECT_FLOAT_EQ(director->deafen, 0.84f);
    director->Deafen(0.2f);
    EXPECT_FLOAT_EQ(director->deafen, 0.84f) << "a weaker blast does not lower it";
    // Readings now count from the blast; they start 50 ms in, so the change of gain and filter
    // itself isn't measured.
    mixed.clear();
    Run(0.2f);
    // After 0.2 s deafen has fallen from 0.84 to about 0.80, and 1.3 × 0.80 = 1.04 still closes
    // the filter fully.
    EXPECT_FLOAT_EQ(director->master->cutoffFrequency, 380) << "1.3 × deafen stays above 1 for a while";
    EXPECT_NEAR(AudioDirector::MasterVolume(), 1 - 0.45f * director->deafen, 1e-6f);
    double lowD = At(100, 0.05, 0.2), cutD = At(380, 0.05, 0.2), highD = At(3000, 0.05, 0.2);
    // The reading spans a time in which deafen falls from about 0.83 to 0.80, and the tolerance
    // covers that drift.
    EXPECT_NEAR(lowD / low, 1 - 0.45 * 0.83, 0.04) << "the mix drops to about 0.62";
    EXPECT_NEAR(Db((cutD / lowD) / (cut / low)), -3, 1.5) << "3 dB down at 380 Hz";
    EXPECT_LT(Db((highD / lowD) / (high / low)), -25);

    // 0.2 a second: below 1/1.3 after about 0.4 s, the cut-off rises again.
    Run(0.5f);
    EXPECT_LT(director->deafen, 1 / 1.3f);
    EXPECT_GT(director->master->cutoffFrequency, 380);
    float before = director->master->cutoffFrequency;
    Run(1);
    EXPECT_GT(director->master->cutoffFrequency, before);
    // At 0.2 a second the remaining 0.5 is gone in 2.5 s, so this also shows that the value stops
    // at 0 and doesn't go below.
    Run(4);
    EXPECT_FLOAT_EQ(director->deafen, 0);
    EXPECT_FLOAT_EQ(director->master->cutoffFrequency, 22000);
    EXPECT_FLOAT_EQ(AudioDirector::MasterVolume(), 1);
}

TEST_F(AudioDirectorTest, TheMasterCutoffFollowsTheSmoothstepAndSlowMotionCapsIt) {
    struct Case {
        float deafen;
        bool slow;
        float cutoff;
    };
    // The smoothstep runs over 1.3 × deafen, held at 1. At one half it is 0.5, which gives (22000
    // + 380) / 2 = 11190 Hz. Slow motion takes the lower of the two: at 0.1 the curve alone would
    // give about 21395 Hz, so the cap of 2400 wins, while 380 stays 380.
    for (auto c : {Case{0, false, 22000},
                   {0.84f, false, 380},
                   {1 / 1.3f, false, 380},
                   {0.5f / 1.3f, false, 11190},
                   {0, true, 2400},
                   {0.84f, true, 380},
                   {0.1f / 1.3f, true, 2400}})
        EXPECT_NEAR(AudioDirector::MasterCutoff(c.deafen, c.slow), c.cutoff, 0.5f)
            << c.deafen << (c.slow ? " slow" : "");
}

TEST_F(AudioDirectorTest, SlowMotionPitchesNewSoundsDownAndAnnouncesItself) {
    auto tone = Chord({{500, 0.1f}}, 0.5f), effort = Chord({{300, 0.1f}}, 0.2f, "effort");
    Bank(SoundId::MagIn, {tone.get()});
    Bank(SoundId::Effort, {effort.get()});
    MakeDirector();
    director->SlowMo(true);
    EXPECT_EQ(director->voices[0].src->clip, effort.get()) << "switching on plays the effort sound";
    EXPECT_FLOAT_EQ(director->voices[0].src->pitch, 1) << "before slow motion begins";
    director->SlowMo(true);
    // The next voice is still 1, so the second call used none.
    EXPECT_EQ(director->next, 1) << "but only when switching on";
    director->Play(SoundId::MagIn, {0, 0, 1}, 1);
    EXPECT_FLOAT_EQ(director->voices[1].src->pitch, 0.72f);
    // The effort sound is still playing, but 300, 360 and 500 Hz all have whole cycles in the 0.15
    // s measured, so it doesn't reach either reading.
    mixed.clear();
    Run(0.2f);
    EXPECT_GT(At(360, 0.05, 0.2), 5 * At(500, 0.05, 0.2)) << "500 Hz heard at 360 Hz";
    EXPECT_FLOAT_EQ(director->master->cutoffFrequency, 2400);
    director->SlowMo(false);
    director->Play(SoundId::MagIn, {0, 0, 1}, 1);
    // Pitch is set when a sound starts, so one started after slow motion ends is back at 1.
    EXPECT_FLOAT_EQ(director->voices[2].src->pitch, 1);
    // The cut-off is applied in the director's update, so a frame has to pass before it can be
    // checked.
    Run(kFrame);
    EXPECT_FLOAT_EQ(director->master->cutoffFrequency, 22000);
}

TEST_F(AudioDirectorTest, WithSoundOffTheLoopsKeepRunningSilently) {
    // Whole frequencies in a clip of 1 s end on a full cycle, so the loops repeat without a click
    // that would disturb the other readings.
    auto ambience = Chord({{220, 0.3f}}, 1), tension = Chord({{330, 0.3f}}, 1), ring = Chord({{440, 0.3f}}, 1);
    assets.ambienceLoop = ambience.get();
    assets.tensionLoop = tension.get();
    assets.ringLoop = ring.get();
    MakeDirector();
    EXPECT_FLOAT_EQ(director->ambience->volume, 0.34f);
    Run(0.4f);
    double heard = At(220, 0.2, 0.4), tense = At(330, 0.2, 0.4);
    EXPECT_GT(heard, 0.05);
    EXPECT_GT(tense, 0.01) << "the tension loop rises towards 0.12";
    EXPECT_LT(At(440, 0.2, 0.4), 1e-4) << "no ringing without a blast";

    Settings::SetSound(false);
    mixed.clear();
    Run(0.5f);
    // The first 50 ms are skipped, as the gain ramps down instead of jumping to zero.
    EXPECT_LT(Rms(0.05, 0.5), 1e-5) << "silent once the gain has ramped down";
    for (AudioSource* loop : {director->ambience, director->tension, director->ringing}) {
        EXPECT_TRUE(loop->IsPlaying());
        EXPECT_TRUE(loop->loop);
    }
    Settings::SetSound(true);
    mixed.clear();
    Run(0.3f);
    // Only the ambience is compared, because the tension loop is still rising when its first level
    // is taken.
    EXPECT_NEAR(At(220, 0.1, 0.3) / heard, 1, 0.03) << "back without a restart";
}

TEST_F(AudioDirectorTest, FootstepsTakeTheFloorOfTheRoomAndWoodOutsideOneToFour) {
    std::vector<std::unique_ptr<AudioClip>> clips;
    for (int i = 0; i < 5; ++i) {
        clips.push_back(Chord({{200.0f + 100 * i, 0.1f}}, 0.1f));
        // The five step ids must follow one another from StepWood in the order wood, tile, carpet,
        // concrete, grass; clip i then belongs to floor kind i.
        Bank(static_cast<SoundId>(static_cast<int>(SoundId::StepWood) + i), {clips.back().get()});
    }
    map = scene.CreateNode("Map")->AddComponent<MapRuntime>();
    map->gridW = 8;
    map->gridH = 1;
    map->cellSize = 1;
    // One row of eight cells, 1 m wide, each a room of its own: x = 2.5 falls in cell 2, hence
    // room 2, whose floor kind 1 is tile.
    map->roomGrid = {0, 1, 2, 3, 4, 5, 6, 7};
    map->rooms.resize(8);
    // Room 0 is carpet, not wood, so that the fallback to room 0 off the grid can be told from the
    // fallback to wood. Kinds 7 and -1 lie outside the known floors on either side.
    const int floors[8] = {2, 0, 1, 2, 3, 4, 7, -1};
    for (int i = 0; i < 8; ++i) map->rooms[i].floor = static_cast<FloorSound>(floors[i]);
    Game::Map = map;
    MakeDirector();
    struct Case {
        float x;
        int clip;
        const char* what;
    };
    for (auto c : {Case{1.5f, 0, "wood"},
                   {2.5f, 1, "tile"},
                   {3.5f, 2, "carpet"},
                   {4.5f, 3, "concrete"},
                   {5.5f, 4, "grass"},
                   {6.5f, 0, "floor kind 7"},
                   {7.5f, 0, "floor kind -1"},
                   {0.5f, 2, "room 0 keeps its own floor"},
                   {20, 2, "off the grid: room 0"}}) {
        director->Footstep({c.x, 0, 0.5f}, 0.5f);
        // The voice just used is the one before next. Adding Voices - 1 instead of subtracting 1
        // keeps the index positive: for next = 0 it gives 27.
        const auto& v = director->voices[(director->next + AudioDirector::Voices - 1) % AudioDirector::Voices];
        EXPECT_EQ(v.src->clip, clips[c.clip].get()) << c.what;
        EXPECT_FLOAT_EQ(v.src->volume, 0.5f);
    }
    Game::Map = nullptr;
    director->Footstep({2.5f, 0, 0.5f}, 1);
    EXPECT_EQ(director->voices[(director->next + AudioDirector::Voices - 1) % AudioDirector::Voices].src->clip,
              clips[0].get())
        << "no house: wood";
}

TEST_F(AudioDirectorTest, MissingOrEmptyBanksPlayNothing) {
    auto tone = Chord({{500, 0.1f}}, 0.2f);
    // Four ways to have nothing to play: a bank without clips, two ids without a bank, and Count,
    // which is no sound at all.
    Bank(SoundId::Casing, {});
    MakeDirector();
    director->Play(SoundId::Casing, {0, 0, 1}, 1);
    director->PlayUi(SoundId::Stinger, 1);
    director->PlayShot(true, {0, 0, 1}, 1, 1, 1, false);
    director->Play(SoundId::Count, {0, 0, 1}, 1);
    // Nothing may take a voice either, or a missing sound would cut one that is still playing.
    EXPECT_EQ(director->next, 0);
    Run(0.1f);
    EXPECT_LT(Rms(0, 0.1), 1e-6);
}

TEST_F(AudioDirectorTest, TheListenerRidesAboveTheOperatorAndTensionFollowsTheFight) {
    auto hum = Chord({{220, 0.3f}}, 1);
    assets.tensionLoop = hum.get();
    Game::Player = scene.CreateNode("Operator")->AddComponent<PlayerController>();
    Game::Player->GetNode().SetPosition({3, 0, -4});
    MakeDirector();
    EXPECT_EQ(scene.FindComponents<AudioListener>().size(), 1u) << "the scene's own listener is gone";
    // The listener and the tension target are set in the update, so one frame must pass first.
    Run(kFrame);
    EXPECT_EQ(director->listener->Position(), glm::vec3(3, 2, -4));
    EXPECT_FLOAT_EQ(director->tensionTarget, 0.12f);

    auto* hostile = scene.CreateNode("Hostile0")->AddComponent<EnemyBrain>();
    hostile->state = EnemyBrain::State::Engage;
    Game::Enemies.push_back(hostile);
    Run(0.5f);
    EXPECT_FLOAT_EQ(director->tensionTarget, 0.55f);
    // The target jumps at once but the volume climbs from 0, reaching about 0.25 in half a second.
    // The tolerance takes in the extra frame rendered above.
    EXPECT_NEAR(director->tension->volume, 0.25f, 0.01f) << "at most 0.5 a second";
    Run(1);
    // Another second would add 0.5, so the exact 0.55 shows that the rise stops at the target.
    EXPECT_FLOAT_EQ(director->tension->volume, 0.55f);
    // The dead hostile stays in the list, so it is his state that ends the fight. The volume falls
    // at the same rate, 0.55 - 0.25 = 0.30.
    hostile->state = EnemyBrain::State::Dead;
    Run(0.5f);
    EXPECT_FLOAT_EQ(director->tensionTarget, 0.12f);
    EXPECT_NEAR(director->tension->volume, 0.30f, 0.01f);
}

TEST_F(AudioDirectorTest, MusicPlaysFromTheHousesPointsAndIsMuffledBehindWalls) {
    auto song = Chord({{330, 0.3f}}, 2);
    assets.musicLoop = song.get();
    WallAndOperator();
    // The first point is on the operator's side of the wall at x = 5, the second behind it. Both
    // are set before the director is made, as it gets one source for each.
    map->music = {{-3, 0, 0}, {8, 0, 0}};
    MakeDirector();
    ASSERT_EQ(director->music.size(), 2u);
    EXPECT_TRUE(director->music[0].src->IsPlaying());
    // Volume and cut-off glide to their values, so they are checked only after a second.
    Run(1);
    EXPECT_FLOAT_EQ(director->music[0].src->volume, 0.3f);
    // Behind the wall the music keeps 70 % of its volume, 0.3 × 0.7 = 0.21.
    EXPECT_FLOAT_EQ(director->music[1].src->volume, 0.21f);
    EXPECT_NEAR(director->music[0].lpf->cutoffFrequency, 16000, 50);
    EXPECT_NEAR(director->music[1].lpf->cutoffFrequency, 650, 50);
    EXPECT_FLOAT_EQ(director->music[0].src->pitch, 1);
}
}   // namespace

namespace {
TEST_F(AudioDirectorTest, TheGamesOwnSoundsMixWithoutClipping) {
    SoundBanks::Fill(assets);
    MakeDirector();
    Rng::Shared().Seed(20);   // the clips and pitches picked
    // A burst of the operator's rifle at arm's length answered by two hostiles, a kicked door
    // and a grenade, over the ambience and a full tension loop.
    director->tension->volume = 0.55f;
    // Ten shots 0.1 s apart pass the third shot of a run, so the rapid tail is in the mix too. The
    // hostile's shots at i = 0, 3, 6 and 9, the door and the blast fall on top of them.
    for (int i = 0; i < 10; ++i) {
        director->PlayShot(true, {0, 0, 1}, 1, 1, 1, false);
        if (i % 3 == 0) director->PlayShot(false, {6, 0, 8}, 2, 1, 1, false);
        if (i == 4) director->Play(SoundId::DoorKick, {-3, 0, 4}, 1);
        if (i == 7) director->Play(SoundId::FragBlast, {5, 0, 5}, 1);
        Run(0.1f);
    }
    // Renders the blast and the tails to the end of their loud part, so a late peak isn't missed.
    Run(1.5f);
    float peak = 0;
    size_t at = 0;
    for (size_t i = 0; i < mixed.size(); ++i)
        if (std::fabs(mixed[i]) > peak) peak = std::fabs(mixed[i]), at = i;
    RecordProperty("peak", std::to_string(peak));
    EXPECT_GT(peak, 0.5f) << "loud";
    // The index counts single values of the stereo mix; half of it is the frame, and that over the
    // rate gives seconds.
    EXPECT_LT(peak, 1.0f) << "but inside full scale, at " << at / 2.0 / kRate << " s";
}
}   // namespace
