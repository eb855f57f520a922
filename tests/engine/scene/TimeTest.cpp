#include <gtest/gtest.h>

#include "engine/scene/Time.h"

namespace {
struct TimeGuard {
    TimeGuard() { Time::Reset(); }
    ~TimeGuard() { Time::Reset(); }
};
}   // namespace

TEST(Time, ScaledStepIsCappedAndScaledButRealStepIsTrue) {
    TimeGuard guard;
    struct Case {
        float real, scale, delta;
    };
    const Case cases[] = {
        {0.016f, 1, 0.016f},    {0.016f, 0.5f, 0.008f},
        {0.016f, 0, 0},         {0.016f, -2, 0},   // a negative scale stands still
        {2.0f, 1, 1.0f / 3.0f},                    // a hitch never moves the game more than a third of a second
        {2.0f, 0.3f, 0.1f},                        // capped before scaling
        {-1.0f, 1, 0},                             // a clock that ran backwards
    };
    double game = 0, real = 0;
    int64_t frames = 0;
    for (auto [realStep, scale, delta] : cases) {
        Time::SetTimeScale(scale);
        Time::Advance(realStep);
        EXPECT_FLOAT_EQ(Time::deltaTime, delta) << realStep << " at scale " << scale;
        EXPECT_FLOAT_EQ(Time::unscaledDeltaTime, std::max(0.0f, realStep));
        game += Time::deltaTime;
        real += Time::unscaledDeltaTime;
        EXPECT_DOUBLE_EQ(Time::time, game);
        EXPECT_DOUBLE_EQ(Time::unscaledTime, real);
        EXPECT_EQ(Time::frameCount, ++frames);
    }
}

TEST(Time, PhysicsIsOwedScaledTime) {
    TimeGuard guard;
    Time::SetTimeScale(0.5f);
    Time::Advance(0.25f);
    EXPECT_FLOAT_EQ(Time::fixedTimeAccumulator, 0.125f);
    Time::SetTimeScale(0);
    Time::Advance(0.25f);
    EXPECT_FLOAT_EQ(Time::fixedTimeAccumulator, 0.125f);
    Time::Reset();
    EXPECT_EQ(Time::frameCount, 0);
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_EQ(Time::fixedDeltaTime, 0.02f);
    EXPECT_EQ(Time::fixedTimeAccumulator, 0.0f);
}

TEST(Time, TheFixedStepFollowsEveryTimeScaleChange) {
    TimeGuard guard;
    // The one writer of the scale moves the physics step with it, whoever calls it.
    const float scales[] = {1, 0.3f, 0.45f, 0, 2, 1};
    for (float scale : scales) {
        Time::SetTimeScale(scale);
        EXPECT_EQ(Time::timeScale, scale);
        EXPECT_FLOAT_EQ(Time::fixedDeltaTime, Time::DefaultFixedStep * scale) << "at scale " << scale;
    }
    Time::SetTimeScale(0.5f);
    Time::SetFixedStepAtNormalSpeed(0.01f);   // a new base keeps following the current scale
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime, 0.005f);
    Time::SetTimeScale(-1);   // a negative scale stands still, and so does physics
    EXPECT_EQ(Time::fixedDeltaTime, 0.0f);
}
