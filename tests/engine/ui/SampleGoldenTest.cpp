// The sandbox's ui sample (HUD rings, buttons, the masked list and a label in every script),
// drawn headless for real at half the HUD's 1728 × 1080 and compared with
// tests/fixtures/ui/ui_sample.png. Its rings fill by frame count, so the picture is the same on
// every run. Without a GPU the test skips. QB_UPDATE_GOLDEN=1 writes the picture anew.
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "GoldenCompare.h"
#include "engine/app/App.h"
#include "engine/scene/SceneManager.h"
#include "sandbox/UiSample.cpp"   // the sample scene itself, registered below
#include "support/TestSupport.h"

namespace {
std::map<std::string, std::function<void(Scene&)>>& Builders() {
    static std::map<std::string, std::function<void(Scene&)>> b;
    return b;
}

bool sampleSawGpu = false;

int RunSample(const std::string& shot) {
    AppConfig config;
    config.program = "test_ui";
    config.defaultScene = "UiSample";
    config.onStart = [] {
        SceneManager::AddLoader([](const std::string& name, SceneBuild& build) {
            if (name != "UiSample") return false;
            build.Step([](Scene& s) {
                sampleSawGpu = App::HasGpu();
                Builders()["ui"](s);
            });
            return true;
        });
    };
    std::vector<std::string> words{"test_ui",  "--headless", "--size",       "864x540",
                                   "--frames", "30",         "--screenshot", shot};
    std::vector<const char*> argv;
    for (auto& w : words) argv.push_back(w.c_str());
    return App::Run(static_cast<int>(argv.size()), argv.data(), config);
}
}   // namespace

void Samples::Register(const std::string& name, std::function<void(Scene&)> build) {
    Builders()[name] = std::move(build);
}

TEST(Golden, UiSampleMatchesItsPicture) {
    ASSERT_TRUE(Builders().count("ui"));
    TempDir dir;
    std::string shot = dir.File("ui_sample.png");
    ASSERT_EQ(RunSample(shot), 0);
    if (!sampleSawGpu || !std::filesystem::exists(shot)) GTEST_SKIP() << "no GL ES 3.0 context here";

    GoldenDiff diff = CompareWithGolden(shot, std::string(QB_TEST_DIR) + "/fixtures/ui/ui_sample.png", 24);
    ASSERT_EQ(diff.error, "");
    // A driver's rounding passes; a missing glyph, a tofu box, a moved mark or ring does not
    // (one misplaced Thai mark is some thirty pixels).
    EXPECT_LT(diff.off, 40u) << "channels that differ by more than 24";
    EXPECT_LT(diff.mean, 0.3) << "mean difference per channel";
}
