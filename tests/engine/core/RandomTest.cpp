// The seeded generator's reference values. The table below is what every build on every
// platform must produce; the reference implementation here is written from the published
// algorithms (SplitMix32 seeding, xoshiro128** by Blackman & Vigna), independent of Rng.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>

#include "engine/core/Random.h"

namespace {
// A second generator to hold against Rng. It can be started from a seed, which SplitMix32
// stretches into four state words, or directly from a state, which the published vector needs.
struct Reference {
    uint32_t s[4];

    static uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
    // SplitMix32: a Weyl step of the golden ratio, then the 32-bit MurmurHash3 finaliser.
    static uint32_t SplitMix32(uint32_t& state) {
        state += 0x9e3779b9u;
        uint32_t z = state;
        z = (z ^ (z >> 16)) * 0x85ebca6bu;
        z = (z ^ (z >> 13)) * 0xc2b2ae35u;
        return z ^ (z >> 16);
    }
    explicit Reference(int32_t seed) {
        uint32_t state = static_cast<uint32_t>(seed);
        // The state passes by reference, so each word comes from the next step of the same seeding
        // sequence.
        for (auto& w : s) w = SplitMix32(state);
    }
    Reference(uint32_t a, uint32_t b, uint32_t c, uint32_t d) : s{a, b, c, d} {}
    uint32_t Next() {
        const uint32_t result = Rotl(s[1] * 5, 7) * 9;
        // Saved before s[1] changes, because it is mixed into s[2] near the end. The order of the
        // XOR lines matters too, since each one reads words that earlier ones have updated.
        const uint32_t t = s[1] << 9;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 11);
        return result;
    }
};

struct SeedCase {
    int32_t seed;
    std::array<uint32_t, 6> first;
};
// First outputs of Rng(seed).NextUInt().
const SeedCase kTable[] = {
    {0, {0xe308dc58, 0x4392d0e4, 0x03318f97, 0xac593a63, 0x08535f0a, 0x83532d1f}},
    {1, {0x9190299e, 0xc1017b27, 0xe3af522f, 0x7d71fb05, 0x787816c2, 0xfbbe0c00}},
    {42, {0xa91e1cac, 0x207b36e9, 0x1c987ffa, 0xd09fde9e, 0x14404494, 0x06bee32a}},
    {-1, {0x31d28326, 0x728481f8, 0x8c70d5d1, 0x7066baf4, 0x3a707f2c, 0x3ed16aa6}},
    {2147483647, {0xfeb71ba0, 0x1e8aca6e, 0xa26cbc56, 0xc61a0fd6, 0xf11ad6ea, 0x4a846b7e}},
    {INT32_MIN, {0xe1241e15, 0x14491158, 0x61fd96ce, 0x078d5e9e, 0x998286d3, 0x436693a4}},
};
}   // namespace

TEST(Random, ReferenceImplementationMatchesPublishedVector) {
    // The published xoshiro128** outputs for the state {1, 2, 3, 4}.
    Reference r(1, 2, 3, 4);
    // The first value by hand: s[1] is 2, 2 * 5 = 10, rotated left by 7 is 1280, and times 9 is
    // 11520. The step then turns s[1] into 0, which gives the second output.
    for (uint32_t expected : {11520u, 0u, 5927040u, 70819200u, 2031721883u, 1637235492u}) EXPECT_EQ(r.Next(), expected);
}

TEST(Random, SeedsGiveTheDocumentedSequence) {
    for (const auto& c : kTable) {
        Rng rng(c.seed);
        Reference ref(c.seed);
        for (uint32_t expected : c.first) {
            // Checking the reference against the table too shows which side is wrong when a value
            // differs.
            EXPECT_EQ(ref.Next(), expected) << "seed " << c.seed;
            EXPECT_EQ(rng.NextUInt(), expected) << "seed " << c.seed;
        }
        for (int i = 0; i < 1000; ++i) ASSERT_EQ(rng.NextUInt(), ref.Next()) << "seed " << c.seed << " draw " << i;
    }
}

TEST(Random, ReseedingRestartsTheSequence) {
    Rng rng(7);
    uint32_t a = rng.NextUInt(), b = rng.NextUInt();
    // Moves the generator on by another kind of draw, so Seed has to reset it from an arbitrary
    // position.
    rng.NextDouble();
    rng.Seed(7);
    EXPECT_EQ(rng.NextUInt(), a);
    EXPECT_EQ(rng.NextUInt(), b);
    EXPECT_NE(Rng(7).NextUInt(), Rng(8).NextUInt());
}

TEST(Random, NextDoubleTakes53BitsFromTwoOutputs) {
    Rng rng(0);
    Reference ref(0);
    // The first output gives its top 27 bits and the second its top 26. Joined they make a 53-bit
    // integer, which is divided by 2^53 and so stays below 1. The order of the two draws is part
    // of the sequence.
    uint64_t hi = ref.Next() >> 5, lo = ref.Next() >> 6;
    EXPECT_EQ(rng.NextDouble(), static_cast<double>((hi << 26) | lo) / 9007199254740992.0);
    EXPECT_DOUBLE_EQ(Rng(0).NextDouble(), 0.8868539502021594);
}

TEST(Random, RangesHoldAndReachTheirEnds) {
    Rng rng(12345);
    double lo = 1, hi = 0;
    for (int i = 0; i < 20000; ++i) {
        double d = rng.NextDouble();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    // With 20000 draws, the chance that none falls in the lowest thousandth is about e^-20.
    EXPECT_LT(lo, 0.001);
    EXPECT_GT(hi, 0.999);

    struct Case {
        int32_t a, b;
    };
    // The upper end is exclusive, so {0, 1} can only give 0 and {-10, -7} gives three values.
    for (auto [a, b] : {Case{0, 1}, {0, 6}, {-3, 3}, {-10, -7}, {INT32_MIN, INT32_MAX}, {100, 101}}) {
        std::set<int32_t> seen;
        for (int i = 0; i < 2000; ++i) {
            int32_t v = rng.Next(a, b);
            ASSERT_GE(v, a) << a << ".." << b;
            ASSERT_LT(v, b) << a << ".." << b;
            // Widened to 64 bits because INT32_MAX - INT32_MIN overflows 32. Only small ranges are
            // collected, where 2000 draws can be expected to hit each value.
            if (static_cast<int64_t>(b) - a <= 16) seen.insert(v);
        }
        if (static_cast<int64_t>(b) - a <= 16) {
            EXPECT_EQ(seen.size(), static_cast<size_t>(b - a)) << a << ".." << b;
        }
    }
    for (int32_t n : {1, 2, 7, 1000, INT32_MAX}) {
        for (int i = 0; i < 2000; ++i) {
            int32_t v = rng.Next(n);
            ASSERT_GE(v, 0);
            ASSERT_LT(v, n);
        }
    }
}

TEST(Random, FloatValuesStayBelowOne) {
    // Seeds whose first double is within 2^-25 of 1, where a plain cast to float gives 1.0f.
    for (int32_t seed : {30770746, 37999112, 58978816}) {
        // Confirms that the seed still reaches the edge case, without which the next check would
        // pass for nothing. The largest float below 1 is 1 - 2^-24, so a double within 2^-25 of 1
        // rounds up to 1.0f.
        ASSERT_GE(static_cast<float>(Rng(seed).NextDouble()), 1.0f) << seed;
        EXPECT_LT(Rng(seed).Value(), 1.0f) << seed;
    }
    EXPECT_EQ(Rng(0).Value(), static_cast<float>(Rng(0).NextDouble())) << "other draws are the plain cast";
}

TEST(Random, EmptyRangesGiveTheirStart) {
    Rng rng(3);
    EXPECT_EQ(rng.Next(0), 0);
    EXPECT_EQ(rng.Next(-5), 0);
    EXPECT_EQ(rng.Next(4, 4), 4);
    // A reversed range counts as empty and also returns its first argument.
    EXPECT_EQ(rng.Next(9, 2), 9);
}

// Two generators with the same seed advance in step, so this also proves that Next uses exactly
// one NextDouble per call. A change there would shift the later values of a seeded run.
TEST(Random, NextIsFloorOfNextDoubleTimesN) {
    Rng a(99), b(99);
    for (int n : {3, 10, 52, 1 << 20})
        for (int i = 0; i < 50; ++i) EXPECT_EQ(a.Next(n), static_cast<int32_t>(b.NextDouble() * n));
}

TEST(Random, NextIsRoughlyUniform) {
    Rng rng(2024);
    int counts[6] = {};
    const int draws = 60000;
    for (int i = 0; i < draws; ++i) ++counts[rng.Next(6)];
    // Each face is expected 10000 times, give or take 500. The standard deviation is about 91, so
    // the margin is more than five of them, and the fixed seed makes the outcome repeatable.
    for (int c : counts) EXPECT_NEAR(c, draws / 6, draws / 6 * 0.05);
}
