// The lobby's screens drawn headless for real and compared with the pictures under
// tests/fixtures/lobby: the operations tab, loadout, store, records, settings, the language
// list, how to play and the licences, for a new profile on a fixed date. Each picture is drawn
// by the game's own start-up in a child process (one application per process), with the 3D
// stage switched off so that only the interface is compared. Without a GPU the tests skip.
// QB_UPDATE_GOLDEN=1 writes the pictures anew.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/GoldenCompare.h"
#include "game/lobby/LobbyUi.h"
#include "game/platform/GameMain.h"
#include "game/progression/Profile.h"
#include "support/TestSupport.h"

namespace {
void Show(LobbyUi& ui, const std::string& screen) {
    ui.ShowHowTo(false);
    if (screen == "loadout") ui.Open(LobbyTab::Loadout, true);
    if (screen == "store") ui.Open(LobbyTab::Store, true);
    if (screen == "records") ui.Open(LobbyTab::Records, true);
    if (screen == "settings" || screen == "language") ui.ShowSettings(true);
    if (screen == "language") ui.ShowLanguages(true);
    if (screen == "howto") ui.ShowHowTo(true);
    if (screen == "licenses") ui.ShowLicenses(true);
}

/// In the child: the game from its own start-up, the stage off, the screen opened, one picture.
[[noreturn]] void DrawScreen(const std::string& screen, const std::string& shot, const std::string& home) {
    setenv("QB_CONFIG_DIR", (home + "/config").c_str(), 1);
    setenv("QB_DATA_DIR", (home + "/data").c_str(), 1);
    setenv("QB_HOUSE_DIR", (home + "/no-houses").c_str(), 1);   // the bare stage
    // nothing the parent process had loaded carries over: a new profile and settings
    SettingsStore::Reload();
    Profile::Forget();
    Profile::todaySource = [] { return LocalDate{2026, 12, 24}; };
    SceneManager::onSceneActivated = [screen](Scene& scene) {
        for (Camera* c : scene.FindComponents<Camera>()) c->SetEnabled(false);
        if (LobbyUi* ui = scene.FindComponent<LobbyUi>()) Show(*ui, screen);
    };
    std::vector<std::string> words{"quellbrook",   "--headless", "--size",    "960x540", "--frames",
                                   "45",           "--fixed-dt", "0.0166667", "--seed",  "1",
                                   "--screenshot", shot,         "-qblang",   "en"};
    std::vector<const char*> argv;
    for (auto& w : words) argv.push_back(w.c_str());
    int rc = App::Run(static_cast<int>(argv.size()), argv.data(), GameMain::Config());
    _exit(rc);
}

class LobbyGolden : public ::testing::TestWithParam<const char*> {};
}   // namespace

TEST_P(LobbyGolden, MatchesItsPicture) {
    std::string screen = GetParam();
    TempDir dir;
    std::string shot = dir.File(screen + ".png");
    int code = -1;
    ASSERT_EXIT({ DrawScreen(screen, shot, dir.Path()); },
                [&code](int status) {
                    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                    return code == 0;
                },
                "");
    if (!std::filesystem::exists(shot)) GTEST_SKIP() << "no GL ES 3.0 context here";
    GoldenDiff diff = CompareWithGolden(shot, std::string(QB_TEST_DIR) + "/fixtures/lobby/" + screen + ".png", 24);
    ASSERT_EQ(diff.error, "");
    EXPECT_LT(diff.off, 60u) << "channels that differ by more than 24";
    EXPECT_LT(diff.mean, 0.3) << "mean difference per channel";
}

INSTANTIATE_TEST_SUITE_P(Screens, LobbyGolden,
                         ::testing::Values("ops", "loadout", "store", "records", "settings", "language", "howto",
                                           "licenses"));
