#pragma once
// Random numbers.
//
// `Rng` is xoshiro128** (Blackman & Vigna) whose 128-bit state is filled from the 32-bit seed
// by SplitMix32. Every value it gives depends only on the seed, on every platform and build:
//   Rng(0):  NextUInt() = 0xe308dc58, 0x4392d0e4, 0x03318f97, ... (tests/engine/core/RandomTest.cpp
//   holds the table for several seeds and the SplitMix32 constants)
// NextDouble() takes 53 bits from two outputs; Next(n) is floor(NextDouble() * n).
//
// `Rng::Shared()` is one process-wide generator seeded from the clock, for cosmetic and
// moment-to-moment variation that no round depends on.
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

class Rng {
public:
    explicit Rng(int32_t seed = 0) { Seed(seed); }
    void Seed(int32_t seed);

    uint32_t NextUInt();
    double NextDouble();                  ///< [0, 1)
    int32_t Next(int32_t n);              ///< [0, n); 0 when n ≤ 0
    int32_t Next(int32_t a, int32_t b);   ///< [a, b); a when b ≤ a

    // Convenience for cosmetic draws.
    /// [0, 1): a double just under 1 rounds to 1.0f, so that one is kept to the largest float below 1.
    float Value() {
        float v = static_cast<float>(NextDouble());
        return v < 1.0f ? v : 0x1.fffffep-1f;
    }
    float Range(float a, float b) { return a + (b - a) * Value(); }
    int32_t Range(int32_t a, int32_t b) { return Next(a, b); }
    glm::vec2 InsideUnitCircle();
    glm::vec3 InsideUnitSphere();
    glm::vec3 OnUnitSphere();

    static Rng& Shared();

private:
    uint32_t s_[4];
};
