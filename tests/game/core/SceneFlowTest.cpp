/*
 * Drives whole scene changes: a fade to black, a load under it, and the arrival in a lobby or a
 * mission. Tests start a transition through Fader, SceneFlow or GameFlow, then run application
 * frames until the fader or the load is done. A loader registered by the fixture builds small
 * scenes by name, so no real content is needed. What must survive a scene change, such as the
 * current round and the flags that skip the title, is static, so each test starts by resetting it.
 */
#include <gtest/gtest.h>

#include "MissionFixture.h"
#include "engine/app/App.h"
#include "engine/core/CommandLine.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Time.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Canvas.h"
#include "game/core/Game.h"
#include "game/core/GameBootstrap.h"
#include "game/core/GameFlow.h"
#include "game/core/Round.h"
#include "game/core/SceneFlow.h"
#include "game/presentation/AudioDirector.h"
#include "game/presentation/Fader.h"
#include "game/presentation/Hud.h"
#include "game/progression/Loc.h"
#include "game/progression/MissionCatalog.h"
#include "game/progression/Profile.h"
#include "support/TestSupport.h"

namespace {
// Scenes loaded through the scene manager, frames run by the application's own frame step.
class SceneFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("QB_DATA_DIR", dir.Path().c_str(), 1);
        setenv("QB_CONFIG_DIR", dir.Path().c_str(), 1);
        SettingsStore::Reload();
        Profile::Forget();
        Round::ClearCurrent();
        Loc::Use("en");
        CommandLine::Set(std::vector<std::string>{"quellbrook"});
        Time::Reset();
        // These flags outlive scenes, so one left set by an earlier test would skip the title
        // here.
        GameFlow::quickRestart = false;
        SceneFlow::FromLobby = false;
        SceneManager::AddLoader([this](const std::string& name, SceneBuild& build) {
            if (name == "Lobby" || name == "Quick") {
                build.Step([](Scene& s) { s.CreateNode("Stage"); });
                return true;
            }
            if (name == "Slow") {   // a load that takes `slowSteps` frames
                // slowSteps is read when a load begins, not when the loader is registered, so a
                // test may change it first.
                for (int i = 0; i < slowSteps; ++i) build.Step([](Scene& s) { s.CreateNode("Part"); });
                return true;
            }
            if (name == "FixtureMission") {
                // The house is queued ahead of the bootstrap, so its map is already there when the
                // bootstrap joins the scene.
                build.Step([](Scene& s) { fixture::BuildHouse(s); });
                build.Step([](Scene& s) { AddBootstrap(s); });
                return true;
            }
            // Returning false refuses the name, which is how the test below gets a failed load.
            return false;
        });
    }
    void TearDown() override {
        // Scenes go first, while the game state and storage that their nodes may use are still in
        // place.
        SceneManager::Shutdown(true);
        Game::Reset();
        Round::ClearCurrent();
        Profile::Forget();
        Time::Reset();
        unsetenv("QB_DATA_DIR");
        unsetenv("QB_CONFIG_DIR");
        SettingsStore::Reload();
    }
    static void Frame(float dt = 1.0f / 60) { App::Frame(dt); }
    /// Frames until the fader is idle; their count.
    static int RunFader(int limit = 600) {
        int n = 0;
        // The limit of 600 frames, 10 s of game time, keeps a stuck fader from hanging the run.
        // Reaching it is not a failure in itself, so callers check the active scene afterwards.
        while (Fader::Busy() && n < limit) {
            Frame();
            ++n;
        }
        return n;
    }

    TempDir dir;
    int slowSteps = 60;
};
}   // namespace

TEST_F(SceneFlowTest, FaderCoversAQuickLoadThenFadesBackIn) {
    SceneManager::Load("Lobby");
    Fader::Go("Quick", "MOVING TO TARGET");
    Fader::Go("Lobby", "SECOND");   // a second call during the transition is ignored
    EXPECT_TRUE(Fader::Busy());
    Fader& f = Fader::Instance();
    EXPECT_TRUE(f.blocking);
    std::vector<float> alpha;
    int swappedAt = -1;
    // One entry of alpha is kept per frame, so swappedAt, the frame in which the new scene became
    // active, also indexes the opacity at that moment.
    for (int i = 0; Fader::Busy() && i < 200; ++i) {
        Frame();
        EXPECT_TRUE(f.blocking || !f.busy);   // input stays blocked to the very end
        alpha.push_back(f.group);
        if (swappedAt < 0 && SceneManager::ActiveName() == "Quick") swappedAt = i;
    }
    EXPECT_FALSE(Fader::Busy());
    EXPECT_FALSE(f.blocking);
    EXPECT_EQ(f.group, 0.0f);
    EXPECT_EQ(SceneManager::ActiveName(), "Quick");
    ASSERT_GT(swappedAt, 0);
    EXPECT_EQ(alpha[swappedAt], 1.0f);   // black when the new scene appears
    // About 0.32 s out, the load and two frames, about 0.5 s in.
    int frames = static_cast<int>(alpha.size());
    // 0.32 x 60 is 19.2 frames out, plus 4 for the load and the hold, plus 30 in: 53.2, so 50 to
    // 57 frames pass.
    EXPECT_NEAR(frames, 0.32 * 60 + 4 + 0.5 * 60, 4);
    // The black holds for two more frames after the swap, so the new scene's first frames are not
    // seen; by the fifth the fade in has begun.
    EXPECT_EQ(alpha[swappedAt + 1], 1.0f);
    EXPECT_EQ(alpha[swappedAt + 2], 1.0f);
    EXPECT_LT(alpha[swappedAt + 5], 1.0f);
    // The fader's node lives outside the active scene, otherwise the load it started would destroy
    // it halfway through.
    EXPECT_NE(f.NodePtr()->GetScene(), SceneManager::Active());   // kept across loads
}

TEST_F(SceneFlowTest, UnderTheBlackTheOutgoingSceneDrawsNothingAndAFailedLoadShowsItAgain) {
    struct Drawn {
        Camera* camera;
        Light* light;
        Canvas* canvas;
        Camera* off;   // switched off by the scene itself: stays off
    };
    // Adds one of each thing that draws to the scene active at the time, so it has to be called
    // after the load it is meant for.
    auto dress = [] {
        Scene& s = *SceneManager::Active();
        Drawn d{s.CreateNode("Camera")->AddComponent<Camera>(), s.CreateNode("Lamp")->AddComponent<Light>(),
                s.CreateNode("Hud")->AddComponent<Canvas>(), s.CreateNode("Spare")->AddComponent<Camera>()};
        d.off->SetEnabled(false);
        return d;
    };
    SceneManager::Load("Lobby");
    Drawn lobby = dress();
    Fader::Go("Slow", "MOVING TO TARGET");
    // The load begins only once the screen is black. Until then the old scene must keep drawing,
    // and the loop stops on the first loading frame to look at what was switched off.
    for (int i = 0; i < 100 && !SceneManager::Loading(); ++i) {
        Frame();
        if (!SceneManager::Loading()) {
            EXPECT_TRUE(lobby.camera->Enabled());   // seen while it fades out
        }
    }
    ASSERT_TRUE(SceneManager::Loading());
    EXPECT_EQ(Fader::Instance().group, 1.0f);
    EXPECT_FALSE(lobby.camera->Enabled());
    EXPECT_FALSE(lobby.light->Enabled());
    EXPECT_FALSE(lobby.canvas->Enabled());
    EXPECT_EQ(Camera::Main(), nullptr);   // nothing draws the world under the black
    // From here on the lobby's pointers are not read again, as the load replaces that scene.
    RunFader();
    ASSERT_EQ(SceneManager::ActiveName(), "Slow");

    // a scene nobody knows: the black lifts on the scene that stays, drawn as before
    Drawn slow = dress();
    // The loader refuses this name, so the fader has to undo its own work: it turns on again what
    // it switched off and leaves the spare camera, which was off before, as it was.
    Fader::Go("Nowhere", "MOVING TO TARGET");
    RunFader();
    EXPECT_EQ(SceneManager::ActiveName(), "Slow");
    EXPECT_TRUE(slow.camera->Enabled());
    EXPECT_TRUE(slow.light->Enabled());
    EXPECT_TRUE(slow.canvas->Enabled());
    EXPECT_FALSE(slow.off->Enabled());
}

TEST_F(SceneFlowTest, CaptionTicksOneTwoThreeFullStopsThreeTimesASecond) {
    SceneManager::Load("Lobby");
    Fader::Go("Slow", "RETURNING TO BASE");
    Fader& f = Fader::Instance();
    std::vector<std::string> seen;
    while (Fader::Busy()) {
        Frame();
        // Only changes are recorded, and only while loading, because the caption has no full stops
        // before that. At three ticks a second each caption lasts about 20 frames, so the 60-step
        // load is long enough to see the cycle start over.
        if (SceneManager::Loading() && (seen.empty() || seen.back() != f.label)) seen.push_back(f.label);
    }
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0], "RETURNING TO BASE.");
    EXPECT_EQ(seen[1], "RETURNING TO BASE..");
    EXPECT_EQ(seen[2], "RETURNING TO BASE...");
    EXPECT_EQ(seen[3], "RETURNING TO BASE.");
}

TEST_F(SceneFlowTest, DeployRollsARoundAndArrivesSkippingTheTitle) {
    SceneManager::Load("Lobby");
    MissionInfo m;
    m.id = "fixture";
    m.scene = "FixtureMission";
    SceneFlow::Deploy(m);
    EXPECT_TRUE(SceneFlow::FromLobby);
    ASSERT_NE(Round::Current(), nullptr);
    EXPECT_EQ(Round::Current()->map, "fixture");
    // The round is rolled at deploy time, before the mission scene exists. The seed is kept to
    // show that the mission takes up this round and does not roll its own.
    int32_t seed = Round::Current()->seed;
    RunFader();
    ASSERT_EQ(SceneManager::ActiveName(), "FixtureMission");
    ASSERT_NE(Game::Flow, nullptr);
    EXPECT_FALSE(SceneFlow::FromLobby);   // consumed
    EXPECT_TRUE(Game::Flow->Deployed());
    EXPECT_FALSE(Game::Hud->TitleVisible());
    EXPECT_EQ(Game::Flow->Round()->seed, seed);
}

TEST_F(SceneFlowTest, RestartReloadsTheSameRoundAndSkipsTheTitle) {
    SceneManager::Load("FixtureMission");
    ASSERT_NE(Game::Flow, nullptr);
    // Loaded directly, with neither flag set, the mission stops at its title.
    EXPECT_TRUE(Game::Hud->TitleVisible());
    int32_t seed = Game::Flow->Round()->seed;
    Game::Flow->Deploy();
    // 80 frames are 1.33 s, long enough for the deployment to finish and play to begin.
    for (int i = 0; i < 80; ++i) Frame();
    ASSERT_TRUE(Game::Flow->Playing());
    // Bullet time and pause change the global clock and sound, which a reload does not reset by
    // itself, so both are made active before restarting.
    Game::Flow->StartBulletTime(2);
    Game::Flow->SetPaused(true);
    Game::Flow->Restart();
    // No frame has run yet, so these checks show that Restart itself restores the clock and the
    // sound, without waiting for the new scene.
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_EQ(Time::fixedDeltaTime, 0.02f);
    EXPECT_FALSE(AudioDirector::Paused());
    ASSERT_TRUE(SceneManager::Loading());
    for (int i = 0; i < 10 && SceneManager::Loading(); ++i) Frame();
    ASSERT_FALSE(SceneManager::Loading());
    // Game::Flow is read afresh after the load, because the old flow belonged to the scene that
    // was replaced.
    EXPECT_EQ(Game::Flow->Elapsed(), 0.0f);
    EXPECT_TRUE(Game::Flow->Deployed());
    EXPECT_FALSE(Game::Hud->TitleVisible());
    EXPECT_EQ(Game::Flow->Round()->seed, seed);
    // The flag carries the request across the load and must be cleared on arrival, or the next
    // ordinary load would skip the title too.
    EXPECT_FALSE(GameFlow::quickRestart);
}

TEST_F(SceneFlowTest, ToLobbyRestoresTimeAndSoundAndFadesToTheLobby) {
    SceneManager::Load("FixtureMission");
    Game::Flow->Deploy();
    for (int i = 0; i < 80; ++i) Frame();
    Game::Flow->StartBulletTime(2);
    Game::Flow->SetPaused(true);
    // Set by hand so that the check below can tell that ToLobby clears it; otherwise the next
    // mission would deploy without its title.
    SceneFlow::FromLobby = true;
    Game::Flow->ToLobby();
    EXPECT_FALSE(Game::Flow->Paused());
    EXPECT_FALSE(Game::Hud->PauseVisible());
    EXPECT_FALSE(SceneFlow::FromLobby);
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_EQ(Time::fixedDeltaTime, 0.02f);
    EXPECT_FALSE(AudioDirector::Paused());
    EXPECT_TRUE(Fader::Busy());
    // The caption is still bare because the full stops are added while loading, and no frame has
    // run since the call.
    EXPECT_EQ(Fader::Instance().label, "RETURNING TO BASE");
    RunFader();
    EXPECT_EQ(SceneManager::ActiveName(), "Lobby");
}
