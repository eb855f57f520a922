// The synthesized sound bank: complete, deterministic, clean at both ends, levelled per
// family, with seamless loops, and with the sounds of one family really different.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "game/assets/SoundBank.h"
#include "game/core/GameAssets.h"

namespace {
// Renders the sound library once and checks its clips by measurement rather than by stored
// reference audio. The first test to ask for the library builds it, and later tests in the same
// process read that same instance, so none may change it. Clips are averaged to one channel and
// then reduced to a hash, a loudest-window level, a mean frequency or a ring time, which the tests
// compare between builds, variants and families. Several constants count samples and assume 48
// kHz, the rate the first test requires of the bank clips.
const SoundLibrary& Library() {
    static std::unique_ptr<SoundLibrary> lib = SoundBanks::Build();
    return *lib;
}

/// FNV-1a over the clip's rate, channels and samples.
uint64_t Hash(const AudioClip& clip) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            // Bytes go in lowest first by shifting, so the hash doesn't depend on the byte order
            // of the machine.
            h ^= (v >> (8 * i)) & 0xff;
            h *= 1099511628211ull;
        }
    };
    // The format is hashed ahead of the samples, so equal samples at another rate or channel count
    // give another hash.
    mix(static_cast<uint64_t>(clip.Frequency()), 4);
    mix(static_cast<uint64_t>(clip.Channels()), 1);
    for (int16_t s : clip.Int16Data()) mix(static_cast<uint16_t>(s), 2);
    return h;
}

std::vector<float> Mono(const AudioClip& clip) {
    std::vector<float> out(clip.Samples());
    for (int i = 0; i < clip.Samples(); ++i) {
        // Averaging rather than summing keeps the result in the range of the clip; a mono clip
        // comes through unchanged.
        for (int c = 0; c < clip.Channels(); ++c) out[i] += clip.Sample(i, c);
        out[i] /= clip.Channels();
    }
    return out;
}

/// The loudest 20 ms, as RMS.
double Loudness(const std::vector<float>& s) {
    double loudest = 0;
    // At 48 kHz, 960 samples are 20 ms and the window moves on by 5 ms, so a short transient can't
    // hide across a window border. A clip of 1200 samples gives two windows, at 0 and 240; one
    // shorter than 960 gives none and a loudness of 0.
    for (size_t a = 0; a + 960 <= s.size(); a += 240) {
        double sum = 0;
        for (size_t i = a; i < a + 960; ++i) sum += static_cast<double>(s[i]) * s[i];
        loudest = std::max(loudest, std::sqrt(sum / 960));
    }
    return loudest;
}

/// The power-weighted mean frequency over the whole clip, Hz.
double Centroid(const std::vector<float>& s, int rate) {
    // The length must stay a power of two for the radix-2 transform. At 48 kHz it gives bins about
    // 23.4 Hz apart.
    constexpr size_t n = 2048;
    double weighted = 0, total = 0;
    std::vector<std::complex<double>> a(n);
    // Frames overlap by half, so what one frame's window fades out is weighted fully by its
    // neighbour. A tail too short for a whole frame is left out, and a clip under 2048 samples has
    // no frame at all.
    for (size_t start = 0; start + n <= s.size(); start += n / 2) {
        // The Hann window brings the frame's ends to zero; without it the cut edges would smear
        // power into high bins and raise the mean.
        for (size_t i = 0; i < n; ++i) a[i] = s[start + i] * (0.5 - 0.5 * std::cos(2 * M_PI * i / (n - 1)));
        for (size_t i = 1, j = 0; i < n; ++i) {   // radix-2 FFT
            size_t bit = n >> 1;
            // Here j counts in bit-reversed order: a one is added at the top bit and carried
            // downwards. For i = 1, 2, 3 it is 1024, 512, 1536. The i < j test below swaps each
            // pair once, not back again.
            for (; j & bit; bit >>= 1) j ^= bit;
            j ^= bit;
            if (i < j) std::swap(a[i], a[j]);
        }
        for (size_t len = 2; len <= n; len <<= 1) {
            auto w = std::polar(1.0, -2 * M_PI / static_cast<double>(len));
            for (size_t i = 0; i < n; i += len) {
                std::complex<double> u = 1;
                for (size_t k = 0; k < len / 2; ++k, u *= w) {
                    // Both inputs are read before either is overwritten, as the transform works in
                    // place.
                    auto x = a[i + k], y = a[i + k + len / 2] * u;
                    a[i + k] = x + y, a[i + k + len / 2] = x - y;
                }
            }
        }
        // Bin 0 is the constant offset and the upper half mirrors the lower for real input, so
        // neither counts. Bin k stands for k * rate / n: bin 64 at 48 kHz is 1500 Hz.
        for (size_t k = 1; k < n / 2; ++k) {
            double p = std::norm(a[k]);
            weighted += p * k * rate / n;
            total += p;
        }
    }
    // Silence and clips too short for one frame give 0 instead of dividing by zero.
    return total > 0 ? weighted / total : 0;
}

/// Seconds until the level stays 40 dB under the peak.
double Ring(const std::vector<float>& s, int rate) {
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    // Searches from the end for the last sample above a hundredth of the peak, which is 40 dB. If
    // that is sample 24000 at 48 kHz, the result is 0.5 s. The decrement inside the test lets the
    // unsigned index stop at 0, and a silent clip falls through to 0.
    for (size_t i = s.size(); i-- > 0;)
        if (std::fabs(s[i]) > peak * 0.01f) return static_cast<double>(i) / rate;
    return 0;
}

// Indexing by the id relies on bank i holding sound i, which the first test checks.
const SoundBank& BankOf(SoundId id) { return *Library().banks[static_cast<size_t>(id)]; }

// Averages one measurement over a sound's variants, so a single odd variant doesn't decide a
// comparison.
double Mean(SoundId id, double (*measure)(const std::vector<float>&, int)) {
    double sum = 0;
    for (const AudioClip* c : BankOf(id).clips) sum += measure(Mono(*c), c->Frequency());
    return sum / BankOf(id).clips.size();
}

TEST(AudioBank, EverySoundIdHasABankOfMonoClipsAndTheFourLoopsExist) {
    const auto& lib = Library();
    // Fatal, because the loop below indexes the banks up to Count.
    ASSERT_EQ(lib.banks.size(), static_cast<size_t>(SoundId::Count));
    for (int i = 0; i < static_cast<int>(SoundId::Count); ++i) {
        auto id = static_cast<SoundId>(i);
        SCOPED_TRACE(SoundBanks::Name(id));
        ASSERT_TRUE(lib.banks[i]);
        EXPECT_EQ(lib.banks[i]->id, id);
        EXPECT_FALSE(lib.banks[i]->clips.empty());
        for (const AudioClip* c : lib.banks[i]->clips) {
            EXPECT_EQ(c->Channels(), 1) << "positioned sounds need mono clips";
            EXPECT_EQ(c->Frequency(), 48000);
        }
        EXPECT_GT(lib.banks[i]->maxDistance, 3);
    }
    EXPECT_GE(BankOf(SoundId::ShotTailPlayer).clips.size(), 2u) << "single shots and rapid runs";
    EXPECT_GE(BankOf(SoundId::ShotTailEnemy).clips.size(), 2u);
    for (const AudioClip* loop : {lib.ambienceLoop, lib.tensionLoop, lib.ringLoop, lib.musicLoop}) ASSERT_TRUE(loop);
    EXPECT_EQ(lib.musicLoop->Channels(), 1) << "music plays from points in the house";
}

TEST(AudioBank, TheSameBuildRendersTheSameSamples) {
    auto again = SoundBanks::Build();
    auto other = SoundBanks::Build(SoundBanks::Seed + 1);
    auto a = Library().All(), b = again->All(), c = other->All();
    ASSERT_EQ(a.size(), b.size());
    int differ = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->Name(), b[i]->Name());
        EXPECT_EQ(Hash(*a[i]), Hash(*b[i])) << a[i]->Name();
        differ += Hash(*a[i]) != Hash(*c[i]);
    }
    // The bound is a whole number: of 100 clips, at least 76 must change with the seed.
    EXPECT_GT(differ, static_cast<int>(a.size()) * 3 / 4) << "the seed decides the noise";
    // The table, for the record of a build.
    std::string table;
    for (const AudioClip* clip : a) table += clip->Name() + " " + std::to_string(Hash(*clip)) + "\n";
    RecordProperty("hashes", table);
}

TEST(AudioBank, OneShotsAreCleanAtBothEndsAndNeverClip) {
    for (const auto& bank : Library().banks)
        for (const AudioClip* clip : bank->clips) {
            SCOPED_TRACE(clip->Name());
            auto s = Mono(*clip);
            float peak = 0;
            double mean = 0;
            // The peak takes magnitudes while the mean keeps signs, so a balanced wave cancels out
            // and only a constant offset remains.
            for (float v : s) peak = std::max(peak, std::fabs(v)), mean += v;
            EXPECT_LE(peak, 0.98f);
            EXPECT_GT(peak, 0.05f) << "audible";
            EXPECT_LT(std::fabs(mean / s.size()), 0.01) << "no DC";
            EXPECT_LT(std::fabs(s.front()), 0.01f) << "fades in";
            EXPECT_LT(std::fabs(s.back()), 0.005f) << "fades out";
        }
}

TEST(AudioBank, LoopsRunSeamlesslyIntoTheirStart) {
    const auto& lib = Library();
    for (const AudioClip* loop : {lib.ambienceLoop, lib.tensionLoop, lib.ringLoop, lib.musicLoop}) {
        SCOPED_TRACE(loop->Name());
        EXPECT_GE(loop->Length(), 3.5f);
        for (int c = 0; c < loop->Channels(); ++c) {
            std::vector<float> steps;
            for (int i = 1; i < loop->Samples(); ++i)
                steps.push_back(std::fabs(loop->Sample(i, c) - loop->Sample(i - 1, c)));
            std::sort(steps.begin(), steps.end());
            // The 99th percentile sets the limit, so a few large steps inside the loop can't
            // excuse an audible click at the seam.
            float typical = steps[steps.size() * 99 / 100];
            float seam = std::fabs(loop->Sample(0, c) - loop->Sample(loop->Samples() - 1, c));
            EXPECT_LE(seam, typical) << "the jump from the end to the start is an ordinary step";
        }
        if (loop == lib.tensionLoop || loop == lib.musicLoop) continue;   // rhythmic: their ends differ
        // A steady loop has no level step at the seam: the last and first quarter-second match.
        auto s = Mono(*loop);
        auto rms = [&](size_t a, size_t b) {
            double sum = 0;
            for (size_t i = a; i < b; ++i) sum += static_cast<double>(s[i]) * s[i];
            return std::sqrt(sum / (b - a));
        };
        // A quarter-second at 48 kHz, far shorter than the 3.5 s asked of a loop, so head and tail
        // don't overlap.
        size_t q = 12000;
        double head = rms(0, q), tail = rms(s.size() - q, s.size());
        // The absolute value catches a rise as well as a fall; 3 dB is an RMS ratio of about 1.41.
        EXPECT_LT(std::fabs(20 * std::log10(head / tail)), 3.0);
    }
}

TEST(AudioBank, FamiliesAreLevelledTogether) {
    using S = SoundId;
    for (auto family : std::vector<std::vector<S>>{{S::ShotPlayer, S::ShotEnemy},
                                                   {S::StepWood, S::StepTile, S::StepConcrete, S::StepGrass},
                                                   {S::ImpactPlaster, S::ImpactWood, S::ImpactTile, S::ImpactMetal},
                                                   {S::Flashbang, S::FragBlast},
                                                   {S::ShotTailPlayer, S::ShotTailEnemy}}) {
        std::vector<double> levels;
        for (S id : family)
            for (const AudioClip* c : BankOf(id).clips) levels.push_back(Loudness(Mono(*c)));
        auto [lo, hi] = std::minmax_element(levels.begin(), levels.end());
        // Every variant counts by itself, so the quietest and loudest clips of the whole family
        // must lie within 1 dB, a ratio of about 1.12.
        EXPECT_LT(20 * std::log10(*hi / *lo), 1.0) << SoundBanks::Name(family[0]) << " and its family";
    }
}

TEST(AudioBank, SoundsOfOneFamilyDiffer) {
    using S = SoundId;
    struct Case {
        S brighter, duller;
        double factor;
    };
    for (auto c : {Case{S::StepTile, S::StepCarpet, 3},
                   {S::StepGrass, S::StepWood, 2},
                   {S::StepConcrete, S::StepCarpet, 2},
                   {S::ImpactTile, S::ImpactFabric, 3},
                   {S::ImpactMetal, S::ImpactFabric, 3},
                   {S::ShotPlayer, S::ShotEnemy, 1.1},
                   {S::Flashbang, S::FragBlast, 1.3},
                   {S::GlassBreak, S::DoorKick, 2}}) {
        double a = Mean(c.brighter, Centroid), b = Mean(c.duller, Centroid);
        // The factor is a ratio of mean frequencies: with factor 3, a duller sound at 500 Hz needs
        // its partner above 1500 Hz.
        EXPECT_GT(a, b * c.factor) << SoundBanks::Name(c.brighter) << " " << a << " Hz against "
                                   << SoundBanks::Name(c.duller) << " " << b << " Hz";
    }
    EXPECT_GT(Mean(S::ImpactMetal, Ring), 3 * Mean(S::ImpactFabric, Ring)) << "metal rings on";
    EXPECT_GT(Mean(S::FragBlast, Ring), Mean(S::ShotPlayer, Ring) * 3);
    // The variants of one sound are not copies.
    for (const auto& bank : Library().banks)
        for (size_t i = 1; i < bank->clips.size(); ++i)
            EXPECT_NE(Hash(*bank->clips[i]), Hash(*bank->clips[0])) << bank->clips[i]->Name();
}

TEST(AudioBank, TheAssetRecordCarriesTheBanksAndLoops) {
    GameAssets assets;
    SoundBanks::Fill(assets);
    ASSERT_EQ(assets.sounds.size(), static_cast<size_t>(SoundId::Count));
    // The order matters as much as the number, since a bank's place must equal its id.
    for (size_t i = 0; i < assets.sounds.size(); ++i) EXPECT_EQ(assets.sounds[i]->id, static_cast<SoundId>(i));
    EXPECT_TRUE(assets.ambienceLoop && assets.tensionLoop && assets.ringLoop && assets.musicLoop);
    EXPECT_TRUE(assets.soundLibrary);
}
}   // namespace
