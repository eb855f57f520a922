/*
 * Runs a QualityGovernor through simulated frames and checks how it picks and changes its quality
 * level. A test sets the screen and platform, calls Init, then steps frames of a fixed length and
 * reads the level back, along with the render scale it publishes in Graphics. A higher level means
 * a lower render scale. Device and Screen are global, so the fixture puts them back after each
 * test.
 */
#include <gtest/gtest.h>

#include "engine/core/Device.h"
#include "engine/render/Graphics.h"
#include "game/core/QualityGovernor.h"
#include "support/TestSupport.h"

namespace {
class Governor : public SceneFixture {
protected:
    Governor() { governor = scene.CreateNode("Governor")->AddComponent<QualityGovernor>(); }
    ~Governor() override {
        Device::isMobilePlatform = false;
        Screen::width = 1920;
        Screen::height = 1080;
    }
    void Phone(int w, int h) {
        Device::isMobilePlatform = true;
        Screen::width = w;
        Screen::height = h;
    }
    QualityGovernor* governor = nullptr;
};
}   // namespace

TEST_F(Governor, StartingLevelFollowsAPhoneScreensLongSide) {
    struct Case {
        bool phone;
        int w, h, level;
    };
    // The cases sit on both sides of a limit: a long side of 2601 gives level 2 and 2600 gives 1.
    // The 1440x2601 case shows that height counts when it is the longer side, and the first that a
    // large screen off the phone stays at 0.
    for (auto c : {Case{false, 3200, 1440, 0},
                   {true, 3200, 1440, 2},
                   {true, 1440, 2601, 2},
                   {true, 2600, 1200, 1},
                   {true, 2400, 1080, 1},
                   {true, 2000, 900, 0}}) {
        Device::isMobilePlatform = c.phone;
        Screen::width = c.w;
        Screen::height = c.h;
        governor->Init();
        EXPECT_EQ(governor->Level(), c.level) << c.w << "x" << c.h;
        EXPECT_EQ(governor->BaseLevel(), c.level);
    }
}

TEST_F(Governor, SteadyFortyFiveFpsStepsDownEveryTwoSecondsAndNeverRisesAboveTheStart) {
    Phone(2400, 1080);
    governor->Init();
    EXPECT_FLOAT_EQ(governor->Scale(), 0.86f);
    EXPECT_FLOAT_EQ(Graphics::renderScale, 0.86f);
    EXPECT_TRUE(governor->SoftShadows());
    std::vector<int> levels;
    for (int window = 0; window < 4; ++window) {
        // A frame at 45 fps lasts 22.2 ms, over the 20 ms limit. The extra millisecond carries the
        // run just past each two-second window.
        StepFor(2.0f + 1e-3f, 1.0f / 45);
        levels.push_back(governor->Level());
    }
    // The average needs a moment to climb past 20 ms from 1/60, so the first window may hold.
    EXPECT_EQ(levels.back(), 3);
    EXPECT_FLOAT_EQ(governor->Scale(), 0.64f);
    EXPECT_FLOAT_EQ(Graphics::renderScale, 0.64f);
    EXPECT_FALSE(governor->SoftShadows());
    for (size_t i = 1; i < levels.size(); ++i) EXPECT_LE(levels[i] - levels[i - 1], 1);

    StepFor(30, 1.0f / 120);   // well above 58.5 fps: one step up per 24 s of calm
    EXPECT_EQ(governor->Level(), 2);
    // At 24 s a step, a third rise would fall due after about 72 s of the 90 s, but the starting
    // level of 1 stops it.
    StepFor(60, 1.0f / 120);
    EXPECT_EQ(governor->Level(), 1);   // back at the start, and no higher
    EXPECT_FLOAT_EQ(governor->Scale(), 0.86f);
    scene.Destroy(&governor->GetNode());
    Step();
    EXPECT_EQ(Graphics::renderScale, 1.0f);   // reset when its scene ends
}

TEST_F(Governor, ASingleHitchIsIgnored) {
    governor->Init();
    StepFor(1.0f);
    float average = governor->average, timer = governor->timer;
    // Exact equality is meant here: a 0.3 s frame must be left out altogether, neither blended
    // into the average nor added to the window timer.
    Step(0.3f);
    EXPECT_EQ(governor->average, average);
    EXPECT_EQ(governor->timer, timer);
    StepFor(4.0f);
    EXPECT_EQ(governor->Level(), 0);
}

TEST_F(Governor, WindowsBetweenTheThresholdsResetTheCalm) {
    Phone(2400, 1080);
    governor->Init();
    StepFor(12, 1.0f / 45);
    ASSERT_EQ(governor->Level(), 3);
    // 20 s is short of the 24 s a step up needs, so calm has built up but is not yet spent.
    StepFor(20, 1.0f / 120);
    EXPECT_GT(governor->calm, 0.0f);
    StepFor(10, 1.0f / 55);   // 55 fps: neither slow nor calm
    EXPECT_EQ(governor->calm, 0.0f);
    EXPECT_EQ(governor->Level(), 3);
}
