// The debrief pays each mission once: "RUN IT AGAIN" reloads the house and plays a new mission,
// which is paid in its turn, while the one left behind is never paid again. Runs the game's
// own frame loop without a GPU on the fixture house, clearing it by script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "WalkTheHouse.h"
#include "engine/app/App.h"
#include "engine/core/Device.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/RectTransform.h"
#include "game/actors/EnemyBrain.h"
#include "game/actors/HostageBrain.h"
#include "game/actors/PlayerController.h"
#include "game/core/Game.h"
#include "game/core/GameBootstrap.h"
#include "game/core/GameFlow.h"
#include "game/core/Round.h"
#include "game/core/SceneFlow.h"
#include "game/core/Settings.h"
#include "game/platform/GameMain.h"
#include "game/presentation/FixtureMissionScene.h"
#include "game/presentation/Hud.h"
#include "game/presentation/TouchControls.h"
#include "game/progression/Profile.h"
#include "support/TestSupport.h"

namespace {
struct Paid {
    int missionsAtStart = -1;   ///< the profile's missions on the scene's first frame
    Reward reward;
    bool settled = false;
};

struct Run {
    std::vector<Paid> missions;   ///< one a scene load
    int againPresses = 0;
};
Run run;

/// The tap on a debrief button, as the touch layer makes it.
bool Press(const char* name) {
    if (!Game::Hud || !Game::Hud->Touch()) return false;
    for (HudButton* b : Game::Hud->Touch()->Buttons)
        if (b && b->rect && b->rect->GetNode().Name() == name && b->Shown() && b->onPress) {
            b->onPress();
            return true;
        }
    return false;
}

/// Clears the fixture house by script, then acts on the debrief: once "RUN IT AGAIN" (twice in
/// a row, as a hasty thumb does), and after the second mission it quits.
class Clearer final : public Component {
public:
    void Update() override {
        ++frame;
        if (frame == 1) {
            run.missions.push_back({Profile::Data().missions, {}, false});
            if (Game::Flow) Game::Flow->Deploy();   // a restart deploys at once by itself
        }
        Paid& mine = run.missions.back();
        if (frame == 30 && Game::Player)
            for (EnemyBrain* e : Game::Enemies) {
                HitInfo hit;
                hit.damage = 1000;
                hit.fromPlayer = true;
                e->TakeHit(hit);
            }
        if (frame > 30 && !walk.Done()) walk.Next();
        if (frame > 30 && walk.Done() && securedAt < 0) securedAt = frame + 8;
        if (frame == securedAt)
            for (HostageBrain* h : Game::Hostages) h->Secure();
        if (!Game::Hud || !Game::Hud->DebriefVisible()) return;
        if (!mine.settled) {
            mine.settled = true;
            mine.reward = Game::Hud->reward;
            debriefAt = frame;
        }
        if (frame - debriefAt < 20) return;
        if (run.missions.size() == 1 && run.againPresses < 2) {
            run.againPresses += Press("Again");
            return;
        }
        if (run.missions.size() >= 2) Device::Quit();
    }
    int frame = 0, securedAt = -1, debriefAt = 0;
    WalkTheHouse walk;
};

bool Loader(const std::string& name, SceneBuild& build) {
    if (name != "RestartFixture") return false;
    build.Step([](Scene& scene) {
        Node* node = fixture::BuildMissionScene(scene);
        node->AddComponent<Clearer>();
        node->SetActive(true);
    });
    return true;
}
}   // namespace

TEST(DebriefRestart, RunItAgainPaysTheNewMissionAndNeverTheOldOneTwice) {
    TempDir data;
    setenv("QB_DATA_DIR", data.Path().c_str(), 1);
    setenv("QB_CONFIG_DIR", data.Path().c_str(), 1);
    SettingsStore::Reload();
    Profile::Forget();
    Round::SetCurrent(Round::FromSeed("fixture", 4242, false));
    GameFlow::quickRestart = false;
    SceneFlow::FromLobby = false;
    run = {};

    AppConfig config = GameMain::Config();
    auto start = config.onStart;
    config.onStart = [start] {
        start();
        SceneManager::AddLoader(Loader);
    };
    const char* argv[] = {"quellbrook", "--headless", "--no-gpu", "--frames", "3000",           "--fixed-dt",
                          "0.05",       "--seed",     "7",        "--scene",  "RestartFixture", "-qbclean"};
    ASSERT_EQ(App::Run(static_cast<int>(std::size(argv)), argv, config), 0);

    ASSERT_EQ(run.missions.size(), 2u) << "the debrief's RUN IT AGAIN did not start a new mission";
    EXPECT_EQ(run.againPresses, 2);
    const Paid &first = run.missions[0], &second = run.missions[1];
    ASSERT_TRUE(first.settled && second.settled);
    EXPECT_EQ(first.missionsAtStart, 0);
    EXPECT_EQ(second.missionsAtStart, 1) << "the first mission was paid again on the way out";
    // the same house twice on one difficulty: the first clear's 300 only once
    EXPECT_EQ(first.reward.firstClear, 300);
    EXPECT_EQ(second.reward.firstClear, 0);
    EXPECT_GT(second.reward.total, 0);

    Profile::Forget();   // what was saved
    const ProfileData& p = Profile::Data();
    EXPECT_EQ(p.missions, 2);
    EXPECT_EQ(p.clears, 2);
    const MissionRecord* rec = Profile::Record("fixture", Settings::Difficulty(), false);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->clears, 2);
    auto credited = [](const Reward& r) { return (r.doubled ? 2 : 1) * int64_t{r.total} + r.rankBonus; };
    EXPECT_EQ(p.credits, credited(first.reward) + credited(second.reward));
    EXPECT_EQ(p.xp, int64_t{first.reward.total} + second.reward.total);

    Round::ClearCurrent();
    Profile::Forget();
    unsetenv("QB_DATA_DIR");
    unsetenv("QB_CONFIG_DIR");
    SettingsStore::Reload();
}
