/*
 * Samples two-dimensional Perlin noise and checks the properties its callers can lean on: values
 * from 0 to 1 centred on 0.5, no jumps, a period of 256 and sane results for extreme input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Noise.h"

TEST(Noise, StaysInUnitRangeAndUsesIt) {
    float lo = 1, hi = 0;
    double sum = 0;
    int n = 0;
    // The uneven steps make the samples fall at many different places within the cells.
    for (float x = -20; x < 20; x += 0.0731f)
        for (float y = -20; y < 20; y += 0.0917f) {
            float v = Noise::Perlin(x, y);
            ASSERT_GE(v, 0.0f) << x << "," << y;
            ASSERT_LE(v, 1.0f) << x << "," << y;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            sum += v;
            ++n;
        }
    EXPECT_LT(lo, 0.2f);
    EXPECT_GT(hi, 0.8f);
    EXPECT_NEAR(sum / n, 0.5, 0.03);
}

// Gradient noise is zero at whole coordinates, which becomes 0.5 once mapped to the unit range.
TEST(Noise, HalfAtLatticePoints) {
    for (int x : {-300, -1, 0, 1, 7, 255, 256, 1000})
        for (int y : {-2, 0, 3, 256})
            EXPECT_FLOAT_EQ(Noise::Perlin(static_cast<float>(x), static_cast<float>(y)), 0.5f) << x << "," << y;
}

TEST(Noise, ContinuousAcrossCellsAndTheWrap) {
    // Small steps give small changes everywhere, including across cell edges and at 0 and 256.
    const float h = 1e-3f;
    for (float x : {-1.0f, -0.0005f, 0.0f, 0.4f, 0.9995f, 1.0f, 17.5f, 255.9995f, 256.0f})
        for (float y : {-3.0f, 0.0f, 0.25f, 0.9995f, 41.7f}) {
            float v = Noise::Perlin(x, y);
            // Bounds the slope: a step of 0.001 may change the value by less than 0.005, so a seam
            // between cells would show.
            EXPECT_LT(std::abs(Noise::Perlin(x + h, y) - v), 5 * h) << x << "," << y;
            EXPECT_LT(std::abs(Noise::Perlin(x, y + h) - v), 5 * h) << x << "," << y;
        }
    EXPECT_NEAR(Noise::Perlin(3.3f, 1.7f), Noise::Perlin(3.3f + 256, 1.7f - 256), 1e-4f);   // float rounding only
}

TEST(Noise, VariesAlongALine) {
    // Flicker reads the noise along one axis: it must not sit at one value.
    float lo = 1, hi = 0;
    for (float t = 0.05f; t < 10; t += 0.1f) {
        // The fixed coordinate is kept off the lattice, where the noise would be pinned more
        // closely to 0.5.
        float v = Noise::Perlin(t, 0.37f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_GT(hi - lo, 0.3f);
}

TEST(Noise, FarAndNonFiniteInputsStayInRange) {
    const float inf = std::numeric_limits<float>::infinity();
    for (float x : {1e9f, -1e9f, 3e12f, -3e38f, inf, -inf, std::nanf("")}) {
        float v = Noise::Perlin(x, 0.5f), w = Noise::Perlin(0.5f, x);
        // Comparisons with NaN are false, so a NaN result fails here as well.
        EXPECT_TRUE(v >= 0 && v <= 1) << x;
        EXPECT_TRUE(w >= 0 && w <= 1) << x;
    }
}
