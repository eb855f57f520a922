#pragma once
// A lobby built the way the game builds it — the "Lobby" scene with its bootstrap on a bare
// stage (no house) — over a content folder of its own: a mission catalog of `ops` operations,
// a licence text and a Japanese table. Data, settings and the calendar are fresh per test.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/app/App.h"
#include "engine/core/CommandLine.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Time.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Canvas.h"
#include "game/core/Game.h"
#include "game/core/Round.h"
#include "game/core/SceneFlow.h"
#include "game/core/Settings.h"
#include "game/lobby/LobbyBootstrap.h"
#include "game/lobby/LobbyCamera.h"
#include "game/lobby/LobbyUi.h"
#include "game/lobby/OperatorDisplay.h"
#include "game/presentation/Fader.h"
#include "game/presentation/Ui.h"
#include "game/progression/Economy.h"
#include "game/progression/Loc.h"
#include "game/progression/Profile.h"
#include "support/TestSupport.h"

class LobbyTest : public ::testing::Test {
protected:
    void SetUp() override {
        originalContent = Resources::ContentDir();
        for (auto& [name, value] : savedEnv)
            if (const char* v = std::getenv(name.c_str())) value = v;
        setenv("QB_DATA_DIR", dir.Path().c_str(), 1);
        setenv("QB_CONFIG_DIR", dir.Path().c_str(), 1);
        SettingsStore::Reload();
        Profile::Forget();
        Profile::todaySource = [this] { return today; };
        Round::ClearCurrent();
        Loc::Use("en");
        CommandLine::Set(std::vector<std::string>{"quellbrook"});
        Time::Reset();
        SceneFlow::FromLobby = false;
        WriteContent(5);
        SceneManager::AddLoader([](const std::string& name, SceneBuild& build) {
            if (name != SceneFlow::LobbyScene) return false;
            build.Step([](Scene& scene) {
                auto* cam = scene.CreateNode("Main Camera")->AddComponent<Camera>();
                cam->main = true;
                scene.CreateNode("Bootstrap")->AddComponent<LobbyBootstrap>()->mainCamera = cam;
            });
            return true;
        });
    }
    void TearDown() override {
        SceneManager::Shutdown(true);
        Game::Reset();
        Round::ClearCurrent();
        Profile::todaySource = nullptr;
        Profile::Forget();
        Loc::Use("en");
        Time::Reset();
        Input::Reset();
        Resources::SetContentDir(originalContent);
        // back to the folders the test program set up, never the user's own
        for (auto& [name, value] : savedEnv)
            value.empty() ? unsetenv(name.c_str()) : setenv(name.c_str(), value.c_str(), 1);
        SettingsStore::Reload();
    }

    /// A catalog of `ops` operations ("op1".., named "Op One".. in English), a licence text of
    /// `licenceLines` lines and a Japanese table.
    void WriteContent(int ops, int licenceLines = 400) {
        std::string root = dir.File("content");
        std::filesystem::create_directories(root + "/loc");
        // everything else the game reads from its content comes from the real folder
        for (auto& entry : std::filesystem::directory_iterator(originalContent)) {
            std::string name = entry.path().filename().string();
            std::filesystem::path link = std::filesystem::path(root) / name;
            if (name == "missions.json" || name == "licenses.txt" || name == "loc" || std::filesystem::exists(link))
                continue;
            std::filesystem::create_symlink(entry.path(), link);
        }
        std::string missions = R"({"missions": [)";
        const char* words[] = {"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine"};
        for (int i = 0; i < ops; ++i) {
            missions += fmt::format(
                R"({}{{"id": "op{}", "scene": "Op{}", "nameEn": "Op {}", "nameKo": "작전 {}", "placeEn": "Place {}",)"
                R"( "placeKo": "장소 {}", "hostiles": {}, "hostages": 1, "rooms": {},)"
                R"( "plan": [{{"rects": [[0, 0, 4, 3]]}}, {{"rects": [[4, 0, 3, 3]]}}]}})",
                i ? "," : "", i + 1, i + 1, words[i], i + 1, i + 1, i + 1, 4 + i, 5 + i);
        }
        missions += "]}";
        std::ofstream(root + "/missions.json") << missions;
        std::ofstream lic(root + "/licenses.txt");
        for (int i = 0; i < licenceLines; ++i) lic << "Licence line " << i << " of the libraries and fonts we ship.\n";
        std::ofstream(root + "/loc/ja.txt") << "DEPLOY\t突入\n";
        Resources::SetContentDir(root);
    }

    /// Loads the lobby scene and returns its interface.
    LobbyUi& OpenLobby() {
        EXPECT_TRUE(SceneManager::Load(SceneFlow::LobbyScene));
        ui = SceneManager::Active()->FindComponent<LobbyUi>();
        EXPECT_NE(ui, nullptr);
        return *ui;
    }
    /// The lobby again, as a second start of the game (the profile is read from its file).
    LobbyUi& Restart() {
        SceneManager::Shutdown();
        Profile::Forget();
        return OpenLobby();
    }
    static void Frame(float dt = 1.0f / 60) { App::Frame(dt); }
    static void Frames(float seconds, float dt = 1.0f / 60) {
        for (float t = 0; t < seconds - 1e-4f; t += dt) Frame(dt);
    }
    static void PressKey(Key k) {
        Input::Push(InputEvent::KeyEvent(k, true));
        Frame();
        Input::Push(InputEvent::KeyEvent(k, false));
        Frame();
    }
    /// Clears operation `id` once at `difficulty` through the economy, as a debrief would.
    static Reward Clear(const std::string& id, int difficulty, float time = 200, int rating = 3, bool daily = false) {
        MissionOutcome o;
        o.map = id;
        o.difficulty = difficulty;
        o.cleared = true;
        o.rating = rating;
        o.time = time;
        o.rooms = 5;
        o.kills = 3;
        o.daily = daily;
        return Economy::Settle(o);
    }
    static void SetCredits(int64_t credits) {
        Profile::Data().credits = credits;
        Profile::Save();
    }

    TempDir dir;
    std::string originalContent;
    std::vector<std::pair<std::string, std::string>> savedEnv{{"QB_DATA_DIR", ""}, {"QB_CONFIG_DIR", ""}};
    LocalDate today{2026, 12, 24};
    LobbyUi* ui = nullptr;
};
