/*
 * Seed spreads one number over four state words, NextUInt steps them, and the other draws are
 * built on it. Each draw moves the sequence on, so adding, dropping or reordering one changes the
 * later results for that seed. There is no lock, not even on the shared generator.
 */
#include "engine/core/Random.h"

#include <chrono>
#include <cmath>

namespace {
uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

uint32_t SplitMix32(uint32_t& state) {
    uint32_t z = (state += 0x9e3779b9u);
    z = (z ^ (z >> 16)) * 0x85ebca6bu;
    z = (z ^ (z >> 13)) * 0xc2b2ae35u;
    return z ^ (z >> 16);
}
}   // namespace

void Rng::Seed(int32_t seed) {
    uint32_t sm = static_cast<uint32_t>(seed);
    for (auto& s : s_) s = SplitMix32(sm);
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;   // the all-zero state is a fixed point
}

uint32_t Rng::NextUInt() {
    uint32_t result = Rotl(s_[1] * 5, 7) * 9;
    // Taken before s_[1] changes; the order of these steps defines the sequence.
    uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

double Rng::NextDouble() {
    uint64_t hi = NextUInt() >> 5;   // 27 bits
    uint64_t lo = NextUInt() >> 6;   // 26 bits
    // Scales by 2^-53, so the largest value, 2^53 - 1, stays below 1.
    return static_cast<double>((hi << 26) | lo) * (1.0 / 9007199254740992.0);
}

int32_t Rng::Next(int32_t n) {
    // Returns without drawing, so the sequence does not advance.
    if (n <= 0) return 0;
    return static_cast<int32_t>(NextDouble() * n);
}

int32_t Rng::Next(int32_t a, int32_t b) {
    if (b <= a) return a;
    // Needs 64 bits: -2000000000 to 2000000000 spans 4000000000.
    int64_t span = static_cast<int64_t>(b) - a;
    return static_cast<int32_t>(a + static_cast<int64_t>(NextDouble() * static_cast<double>(span)));
}

glm::vec2 Rng::InsideUnitCircle() {
    float angle = Range(0.0f, 6.2831853f);
    // Area grows with the radius squared, so the root spreads points evenly: 0.25 gives radius
    // 0.5.
    float r = std::sqrt(Value());
    return {std::cos(angle) * r, std::sin(angle) * r};
}

glm::vec3 Rng::OnUnitSphere() {
    float z = Range(-1.0f, 1.0f);
    float angle = Range(0.0f, 6.2831853f);
    float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return {std::cos(angle) * r, std::sin(angle) * r, z};
}

glm::vec3 Rng::InsideUnitSphere() { return OnUnitSphere() * std::cbrt(Value()); }

Rng& Rng::Shared() {
    static Rng shared(static_cast<int32_t>(std::chrono::steady_clock::now().time_since_epoch().count() & 0x7fffffff));
    return shared;
}
