// The sandbox's render sample, drawn here at 320 × 180 after 60 fixed steps, against the
// reference picture tests/fixtures/render/render_sample.png. A channel may differ by a few
// steps (filtering, float rounding between builds); a handful of pixels may differ more.
// QB_UPDATE_GOLDEN=1 writes the reference instead.
#include <cstdlib>
#include <functional>
#include <map>

#include "RenderFixture.h"
#include "sandbox/RenderSample.cpp"   // the sample scene itself, registered below

namespace {
std::map<std::string, std::function<void(Scene&)>>& Builders() {
    static std::map<std::string, std::function<void(Scene&)>> b;
    return b;
}
}  // namespace

void Samples::Register(const std::string& name, std::function<void(Scene&)> build) { Builders()[name] = std::move(build); }

class Golden : public RenderFixture {};

TEST_F(Golden, RenderSampleMatchesItsReferencePicture) {
    UseGl();
    const int w = 320, h = 180;
    ASSERT_TRUE(Builders().count("render"));
    Builders()["render"](scene);
    for (int i = 0; i < 60; ++i) Frame(w, h, 0.0166667f);
    const RenderStats& s = render->Device().Stats();
    EXPECT_GT(s.drawCalls, 10);
    EXPECT_GT(s.triangles, 500);
    EXPECT_EQ(s.shadowMaps, 1);
    Image shot = ReadScreen(w, h);
    scene.Clear();

    std::string golden = std::string(QB_TEST_DIR) + "/fixtures/render/render_sample.png";
    if (const char* update = std::getenv("QB_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        ASSERT_TRUE(shot.WritePng(golden));
        GTEST_SKIP() << "reference written to " << golden;
    }
    Image ref;
    ASSERT_TRUE(ref.ReadPng(golden)) << "no reference picture at " << golden << " (QB_UPDATE_GOLDEN=1 makes it)";
    ASSERT_EQ(ref.width, w);
    ASSERT_EQ(ref.height, h);
    int off = 0, worst = 0;
    for (size_t i = 0; i < shot.rgba.size(); i += 4) {
        int d = 0;
        for (size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(int(shot.rgba[i + c]) - int(ref.rgba[i + c])));
        worst = std::max(worst, d);
        off += d > 6;
    }
    if (off > w * h / 200) {
        std::string actual = ::testing::TempDir() + "render_sample_actual.png";
        shot.WritePng(actual);
        ADD_FAILURE() << off << " pixels differ by more than 6 (worst " << worst << "); this run's picture: " << actual;
    }
}
