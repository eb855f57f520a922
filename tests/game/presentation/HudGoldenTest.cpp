// Reference pictures of the mission HUD, drawn headless for real at half the HUD's 1728 × 1080:
// gameplay in a real house (the HUD alone: the world is left undrawn) in English and in Korean, the pause menu, the revive offer and
// the debrief of a cleared mission. Each run is deterministic: a fixed round, a fixed time step,
// a seeded cosmetic generator, and a script that sets one HUD state at fixed frames. Without a
// GPU the test skips. QB_UPDATE_GOLDEN=1 writes the pictures anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "../../engine/ui/GoldenCompare.h"
#include "WalkTheHouse.h"
#include "engine/app/App.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Time.h"
#include "engine/storage/SettingsStore.h"
#include "game/actors/EnemyBrain.h"
#include "game/actors/HostageBrain.h"
#include "game/actors/PlayerController.h"
#include "game/core/Game.h"
#include "game/core/GameBootstrap.h"
#include "game/core/GameFlow.h"
#include "game/core/Round.h"
#include "game/platform/GameMain.h"
#include "game/presentation/FixtureMissionScene.h"
#include "game/presentation/Hud.h"
#include "game/presentation/Ui.h"
#include "game/progression/Loc.h"
#include "game/progression/Profile.h"
#include "game/world/HouseBehaviours.h"
#include "support/TestSupport.h"

namespace {
using Script = std::function<void(int frame)>;

/// Runs the script once a frame, counting frames from the scene's start.
class GoldenDirector final : public Component {
public:
    void Update() override {
        sawGpu = App::HasGpu();
        // Only the HUD is compared: the world is not drawn, so a change to the house, the
        // figures or the lighting never moves these pictures.
        if (Camera* cam = Camera::Main()) cam->cullingMask = 0, cam->postProcessing = false;
        if (script) script(frame);
        ++frame;
    }
    Script script;
    int frame = 0;
    static inline bool sawGpu = false;
};

Script current;

/// The scene "GoldenFixture": the small fixture house (no geometry to draw) with its mission.
bool FixtureLoader(const std::string& name, SceneBuild& build) {
    if (name != "GoldenFixture") return false;
    build.Step([](Scene& scene) {
        Node* node = fixture::BuildMissionScene(scene);
        node->AddComponent<GoldenDirector>()->script = current;
        node->SetActive(true);
    });
    return true;
}

/// One headless run of `frames` frames of `scene`; the last frame is written to `shot`.
int RunGame(const std::string& scene, const std::string& mapId, int frames, Script script, const std::string& shot,
            std::vector<std::string> extra = {}, const std::string& lang = "en") {
    TempDir data;
    setenv("QB_DATA_DIR", data.Path().c_str(), 1);
    setenv("QB_CONFIG_DIR", data.Path().c_str(), 1);
    SettingsStore::Reload();
    Profile::Forget();
    Round r = Round::FromSeed(mapId, 4242, false);
    Round::SetCurrent(r);
    GameFlow::quickRestart = false;
    current = std::move(script);
    GoldenDirector::sawGpu = false;
    Loc::Use(lang);   // the process chose its language once; each picture names its own

    AppConfig config = GameMain::Config();
    auto start = config.onStart;
    config.onStart = [start] {
        start();
        SceneManager::AddLoader(FixtureLoader);
        HouseBehaviours::SetBootstrap("GameBootstrap", [](Node& node, Camera& camera) {
            node.AddComponent<GameBootstrap>()->mainCamera = &camera;
            node.AddComponent<GoldenDirector>()->script = current;
        });
    };
    std::vector<std::string> words{
        "quellbrook", "--headless", "--size", "864x540", "--frames", std::to_string(frames), "--fixed-dt",
        "0.05",       "--seed",     "7",      "--scene", scene,      "--screenshot",         shot};
    words.insert(words.end(), extra.begin(), extra.end());
    std::vector<const char*> argv;
    for (auto& w : words) argv.push_back(w.c_str());
    int rc = App::Run(static_cast<int>(argv.size()), argv.data(), config);
    Round::ClearCurrent();
    Profile::Forget();
    Loc::Use("en");
    unsetenv("QB_DATA_DIR");
    unsetenv("QB_CONFIG_DIR");
    SettingsStore::Reload();
    return rc;
}

void Expect(const std::string& shot, const std::string& name) {
    GoldenDiff diff = CompareWithGolden(shot, std::string(QB_TEST_DIR) + "/fixtures/ui/" + name, 24);
    ASSERT_EQ(diff.error, "");
    // A driver's rounding passes; a changed digit, a moved button or a wrong colour does not.
    EXPECT_LT(diff.off, 60u) << "channels that differ by more than 24";
    EXPECT_LT(diff.mean, 0.1) << "mean difference per channel";
}

/// Deploys on frame 1; from frame `at` on, a fixed HUD state: a low magazine, hurt, one
/// throwable kind used up, a danger callout, a kill marker and a hit from the left.
Script Gameplay(int at, std::function<void()> then = {}) {
    return [at, then](int frame) {
        if (frame == 1 && Game::Flow) Game::Flow->Deploy();
        PlayerController* op = Game::Player;
        if (frame < at || !op || !Game::Hud) return;
        op->Mag = 8;
        op->Health = 34;
        op->throwables = {2, 0, 1};
        if (frame == at) {
            Game::Hud->Callout(Loc::T("TRAP ON THIS DOOR", "이 문에 부비트랩"), Ui::Danger);
            Game::Hud->HitMarker(op->Position() + glm::vec3(2, 1.2f, 3), true);
            Game::Hud->DamageFrom({-1, 0, 0});
            Game::Hud->ContactFlash();
            if (then) then();
        }
    };
}
}   // namespace

TEST(HudGolden, GameplayInEnglishAndKorean) {
    TempDir dir;
    for (auto [lang, file] : {std::pair{"en", "hud_gameplay_en.png"}, std::pair{"ko", "hud_gameplay_ko.png"}}) {
        std::string shot = dir.File(file);
        ASSERT_EQ(RunGame("HarbourFlat", "harbour_flat", 44, Gameplay(42), shot, {"-qbclean"}, lang), 0);
        if (!GoldenDirector::sawGpu || !std::filesystem::exists(shot)) GTEST_SKIP() << "no GL ES 3.0 context here";
        Expect(shot, file);
    }
}

TEST(HudGolden, PauseMenuAndReviveOffer) {
    TempDir dir;
    std::string pause = dir.File("hud_pause.png");
    ASSERT_EQ(RunGame("HarbourFlat", "harbour_flat", 40, Gameplay(36, [] { Game::Flow->SetPaused(true); }), pause,
                      {"-qbclean"}),
              0);
    if (!GoldenDirector::sawGpu || !std::filesystem::exists(pause)) GTEST_SKIP() << "no GL ES 3.0 context here";
    Expect(pause, "hud_pause.png");

    std::string revive = dir.File("hud_revive.png");
    auto down = [] {
        HitInfo hit;
        hit.damage = 500;
        Game::Player->TakeHit(hit);
    };
    ASSERT_EQ(RunGame("HarbourFlat", "harbour_flat", 44, Gameplay(36, down), revive, {"-qbclean"}), 0);
    Expect(revive, "hud_revive.png");
}

TEST(HudGolden, DebriefOfAClearedMission) {
    TempDir dir;
    std::string shot = dir.File("hud_debrief.png");
    static WalkTheHouse walk;
    walk = {};
    static int securedAt;
    securedAt = -1;
    Script clear = [](int frame) {
        if (frame == 1 && Game::Flow) Game::Flow->Deploy();
        if (frame > 30 && !walk.Done()) walk.Next();
        if (frame > 30 && walk.Done() && securedAt < 0) securedAt = frame + 8;
        if (frame == 30 && Game::Player) {
            Game::Player->ShotsFired = 12, Game::Player->ShotsHit = 9, Game::Player->DamageTaken = 22.5f;
            for (EnemyBrain* e : Game::Enemies) {
                HitInfo hit;
                hit.damage = 1000;
                hit.fromPlayer = true;
                e->TakeHit(hit);
            }
        }
        if (frame == securedAt)
            for (HostageBrain* h : Game::Hostages) h->Secure();
    };
    // The operator is walked round the rooms so they clear; 2.4 s after the clear the debrief
    // opens, fades in and counts its reward up within a second.
    ASSERT_EQ(RunGame("GoldenFixture", "fixture", 200, clear, shot, {"-qbclean"}), 0);
    if (!GoldenDirector::sawGpu || !std::filesystem::exists(shot)) GTEST_SKIP() << "no GL ES 3.0 context here";
    Expect(shot, "hud_debrief.png");
}
