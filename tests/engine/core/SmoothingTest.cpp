/*
 * Steps the damping functions frame by frame and checks the path as well as the end point. The
 * caller owns both the value and the velocity: each call returns the next value and updates the
 * velocity through its reference, so a run depends on feeding both back in. Scalars, vectors and
 * angles go through the same kinds of check: no overshoot, no step above the speed limit, and rest
 * at the goal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>

#include "engine/core/Smoothing.h"

namespace {
constexpr float kFrame = 1.0f / 60.0f;
}

TEST(Smoothing, SettlesWithoutOvershootAndWithinMaxSpeed) {
    struct Case {
        float from, to, smoothTime, maxSpeed, dt;
    };
    const Case cases[] = {
        {0, 10, 0.3f, 5, kFrame},
        {0, 10, 0.3f, 5, 0.1f},
        {0, 10, 0.3f, 5, 1.0f / 3.0f},   // the capped hitch step
        {5, -40, 0.5f, 8, kFrame},
        {0, 2, 0.1f, Smooth::kNoLimit, kFrame},
        {0, 2, 0.1f, Smooth::kNoLimit, 0.25f},
    };
    for (const auto& c : cases) {
        float x = c.from, v = 0;
        // Multiplying by the direction lets one set of checks serve rising and falling cases. From
        // 5 to -40 it is -1, so a step from 5 to 4.9 counts as +0.1, forward.
        float dir = c.to > c.from ? 1.0f : -1.0f;
        // At 1/60 s a step this is about 67 s. The longest trip, 45 units at 8 per second, needs
        // under 6 s at full speed.
        for (int i = 0; i < 4000; ++i) {
            float next = Smooth::Damp(x, c.to, v, c.smoothTime, c.dt, c.maxSpeed);
            ASSERT_GE((next - x) * dir, -1e-5f) << "turned back at step " << i << " from " << c.from;
            ASSERT_LE((next - c.to) * dir, 1e-5f) << "overshot at step " << i << " from " << c.from;
            ASSERT_LE(std::abs(next - x) / c.dt, c.maxSpeed * 1.001f) << "too fast at step " << i;
            x = next;
        }
        EXPECT_NEAR(x, c.to, 1e-3f) << c.from << " -> " << c.to;
        EXPECT_NEAR(v, 0, 1e-2f);
    }
}

TEST(Smoothing, ReachesMaxSpeedOnALongWay) {
    float x = 0, v = 0;
    // The goal is far enough away that braking for it cannot begin within these 2 s.
    for (int i = 0; i < 120; ++i) x = Smooth::Damp(x, 1000, v, 0.3f, kFrame, 5);
    EXPECT_NEAR(v, 5, 0.25f);
    EXPECT_GT(x, 7.0f);   // about maxSpeed × 2 s, less the ramp up
    EXPECT_LT(x, 10.0f);
}

TEST(Smoothing, KeepsItsVelocityBetweenCalls) {
    // Following a target that moves at 2 m/s: the carried velocity matches it and the lag stays bounded.
    float x = 0, v = 0, target = 0;
    for (int i = 0; i < 600; ++i) {
        target += 2 * kFrame;
        x = Smooth::Damp(x, target, v, 0.2f, kFrame);
    }
    EXPECT_NEAR(v, 2, 0.01f);
    EXPECT_NEAR(target - x, 2 * 0.2f, 0.02f);   // a critically damped follower lags speed × smooth time

    // Thrown away each frame, the velocity no longer builds up: the value moves slower.
    float y = 0, target2 = 0;
    for (int i = 0; i < 30; ++i) {
        // Zeroed inside the loop, so what Damp writes into it is lost before the next call.
        float fresh = 0;
        target2 += 2 * kFrame;
        y = Smooth::Damp(y, target2, fresh, 0.2f, kFrame);
    }
    float z = 0, vz = 0, target3 = 0;
    for (int i = 0; i < 30; ++i) {
        target3 += 2 * kFrame;
        z = Smooth::Damp(z, target3, vz, 0.2f, kFrame);
    }
    EXPECT_GT(z, y);
}

TEST(Smoothing, ZeroStepChangesNothing) {
    float v = 3;
    // The comparisons are exact. A velocity worked out as change over dt would be 0/0 here and
    // fail the check below.
    EXPECT_EQ(Smooth::Damp(1.0f, 5.0f, v, 0.3f, 0), 1.0f);
    EXPECT_EQ(v, 3);
    glm::vec3 vv(1, 2, 3);
    EXPECT_EQ(Smooth::Damp(glm::vec3(1), glm::vec3(5), vv, 0.3f, 0), glm::vec3(1));
    EXPECT_EQ(vv, glm::vec3(1, 2, 3));
}

TEST(Smoothing, NegativeMaxSpeedHoldsStill) {
    for (float target : {10.0f, -10.0f}) {
        float x = 0, v = 0;
        // Used directly as a clamp range, -5 would turn the bounds around, so targets on both
        // sides are tried.
        for (int i = 0; i < 60; ++i) x = Smooth::Damp(x, target, v, 0.3f, kFrame, -5);
        EXPECT_EQ(x, 0) << target;
        glm::vec2 p(0), pv(0);
        for (int i = 0; i < 60; ++i) p = Smooth::Damp(p, glm::vec2(target, 0), pv, 0.3f, kFrame, -5);
        EXPECT_EQ(p, glm::vec2(0)) << target;
    }
}

TEST(Smoothing, VectorsSettleOnAStraightLineWithinMaxSpeed) {
    const glm::vec3 from(0, 0, 0), to(10, 0, -5);
    glm::vec3 p = from, v(0);
    for (int i = 0; i < 600; ++i) {
        glm::vec3 next = Smooth::Damp(p, to, v, 0.3f, kFrame, 4);
        ASSERT_LE(glm::length(next - p) / kFrame, 4 * 1.001f) << "step " << i;
        // The dot product over the length is the distance still to go along the line. It starts at
        // about 11.18 and may not grow beyond that, which would mean backing away from the goal.
        ASSERT_LE(glm::dot(next - to, from - to) / glm::length(from - to), glm::length(from - to) + 1e-4f);
        ASSERT_GE(glm::dot(next - to, from - to), -1e-4f) << "overshot at step " << i;
        // stays on the line from start to goal
        ASSERT_LT(glm::length(glm::cross(next - from, to - from)), 1e-3f);
        p = next;
    }
    EXPECT_LT(glm::length(p - to), 1e-3f);
    EXPECT_LT(glm::length(v), 1e-2f);

    glm::vec2 q(3, 3), qv(0);
    for (int i = 0; i < 600; ++i) q = Smooth::Damp(q, glm::vec2(-1, 7), qv, 0.2f, kFrame);
    EXPECT_LT(glm::length(q - glm::vec2(-1, 7)), 1e-3f);
}

TEST(Smoothing, DeltaAngleIsTheShorterSignedTurn) {
    struct Case {
        float from, to, delta;
    };
    // Results lie above -180 and up to 180: both half turns give +180, while 181 becomes -179.
    // Whole turns drop out, so 720 to 30 is 30.
    for (auto [from, to, delta] : {Case{0, 90, 90},
                                   {350, 10, 20},
                                   {10, 350, -20},
                                   {0, 180, 180},
                                   {0, -180, 180},
                                   {720, 30, 30},
                                   {-30, 30, 60},
                                   {45, 45, 0},
                                   {0, 181, -179}})
        EXPECT_NEAR(Smooth::DeltaAngle(from, to), delta, 1e-4f) << from << " -> " << to;
}

TEST(Smoothing, DampAngleTakesTheShorterArc) {
    struct Case {
        float from, to, turn;
    };
    for (auto [from, to, turn] : {Case{350, 10, 20}, {10, 350, -20}, {170, -170, 20}, {0, 270, -90}, {-720, 90, 90}}) {
        float a = from, v = 0;
        for (int i = 0; i < 300; ++i) {
            float next = Smooth::DampAngle(a, to, v, 0.2f, kFrame);
            ASSERT_GE((next - a) * turn, -1e-4f) << from << " -> " << to << " turned the long way";
            a = next;
        }
        // The angle is not wrapped on the way: 350 to 10 ends near 370. That is why the distance
        // travelled is compared here, and DeltaAngle is used for the goal.
        EXPECT_NEAR(a - from, turn, 1e-2f) << from << " -> " << to;
        EXPECT_NEAR(Smooth::DeltaAngle(a, to), 0, 1e-2f);
    }
}
