// The sandbox's ui sample (HUD rings, buttons, the masked list and a label in every script),
// drawn headless for real at half the HUD's 1728 × 1080 and compared with
// tests/fixtures/ui/ui_sample.png. Its rings fill by frame count, so the picture is the same on
// every run. Without a GPU the test skips. QB_UPDATE_GOLDEN=1 writes the picture anew.
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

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

    std::string golden = std::string(QB_TEST_DIR) + "/fixtures/ui/ui_sample.png";
    const char* update = std::getenv("QB_UPDATE_GOLDEN");
    if (update && *update == '1')
        std::filesystem::copy_file(shot, golden, std::filesystem::copy_options::overwrite_existing);

    int w = 0, h = 0, n = 0, gw = 0, gh = 0, gn = 0;
    stbi_uc* got = stbi_load(shot.c_str(), &w, &h, &n, 4);
    stbi_uc* want = stbi_load(golden.c_str(), &gw, &gh, &gn, 4);
    ASSERT_TRUE(got);
    if (!want) stbi_image_free(got);
    ASSERT_TRUE(want) << "no stored picture; run with QB_UPDATE_GOLDEN=1 to write " << golden;
    EXPECT_EQ(w, gw);
    EXPECT_EQ(h, gh);
    size_t off = 0;
    double total = 0;
    if (w == gw && h == gh)
        for (size_t i = 0; i < static_cast<size_t>(w) * h * 4; ++i) {
            int d = std::abs(static_cast<int>(got[i]) - static_cast<int>(want[i]));
            total += d;
            off += d > 24;
        }
    stbi_image_free(got);
    stbi_image_free(want);
    if (w != gw || h != gh) return;
    // A driver's rounding passes; a missing glyph, a tofu box, a moved mark or ring does not
    // (one misplaced Thai mark is some thirty pixels).
    double mean = total / (static_cast<double>(w) * h * 4);
    EXPECT_LT(off, 40u) << "channels that differ by more than 24";
    EXPECT_LT(mean, 0.3) << "mean difference per channel";
}
