// The sandbox's characters sample, drawn headless for real at 640 × 360 with a fixed time
// step, at two frames between which every gait has moved on, each compared with its stored
// picture (tests/fixtures/actors/characters_<frame>.png). Without a GPU the test skips.
// QB_UPDATE_GOLDEN=1 writes the pictures anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "engine/app/App.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/GoldenCompare.h"
#include "sandbox/CharacterSample.cpp"   // the sample scene itself
#include "support/TestSupport.h"

namespace {
bool sawGpu = false;

int RunSample(int frames, const std::string& shot) {
    AppConfig config;
    config.program = "test_characters";
    config.defaultScene = "CharacterSample";
    config.onStart = [] {
        SceneManager::AddLoader([](const std::string& name, SceneBuild& build) {
            if (name != "CharacterSample") return false;
            build.Step([](Scene& s) {
                sawGpu = App::HasGpu();
                CharacterSample::Build(s);
            });
            return true;
        });
    };
    std::vector<std::string> words{"test_characters", "--headless", "--size",   "640x360",
                                   "--fixed-dt",      "0.0166667",  "--frames", std::to_string(frames),
                                   "--screenshot",    shot};
    std::vector<const char*> argv;
    for (auto& w : words) argv.push_back(w.c_str());
    return App::Run(static_cast<int>(argv.size()), argv.data(), config);
}

void Compare(int frames) {
    TempDir dir;
    std::string shot = dir.File("characters.png");
    ASSERT_EQ(RunSample(frames, shot), 0);
    if (!sawGpu || !std::filesystem::exists(shot)) GTEST_SKIP() << "no GL ES 3.0 context here";
    std::string golden = std::string(QB_TEST_DIR) + "/fixtures/actors/characters_" + std::to_string(frames) + ".png";
    GoldenDiff diff = CompareWithGolden(shot, golden, 24);
    ASSERT_EQ(diff.error, "");
    // Rounding in the rasteriser passes; a figure a step out of place, a missing gun or a
    // limb bent the other way does not (each is hundreds of channels at this size).
    EXPECT_LT(diff.off, 120u) << "channels that differ by more than 24";
    EXPECT_LT(diff.mean, 0.4) << "mean difference per channel";
    if (frames == 100) {
        // Between the two frames the walkers, the ragdoll and the cycles have all moved on.
        setenv("QB_UPDATE_GOLDEN", "0", 1);
        GoldenDiff moved = CompareWithGolden(shot, std::string(QB_TEST_DIR) + "/fixtures/actors/characters_40.png", 24);
        EXPECT_GT(moved.off, 3000u);
    }
}
}   // namespace

void Samples::Register(const std::string&, std::function<void(Scene&)>) {}

TEST(CharacterGolden, TheLineUpAtFrame40) { Compare(40); }
TEST(CharacterGolden, TheLineUpAtFrame100) { Compare(100); }
