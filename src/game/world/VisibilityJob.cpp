#include "game/world/VisibilityJob.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <numbers>
#include <optional>

#include "game/world/SmokeField.h"

namespace {
/// The bits of a float as an integer and back (std::bit_cast, which the phone build's library
/// lacks).
template <class To, class From>
To BitCast(const From& from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof(To));
    return to;
}

constexpr int kBuckets = 256;   // a power of two: bucket k wraps as k & (kBuckets − 1)
constexpr int kWrap = kBuckets - 1;
constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
constexpr float kPi = std::numbers::pi_v<float>;
/// Segments nearer than this to the eye go to every ray: their end point angles are too
/// sensitive to rounding to bound them by direction.
constexpr float kEveryRay = 0.1f;
/// Radians added to either side of a segment's angular span (rounding of the angles and of the
/// ray directions is far below this).
constexpr float kSpanPad = 2e-3f;
/// m: a segment this much farther than the current hit cannot shorten it.
constexpr float kDistSlack = 1e-3f;
/// atan(r) = r + r³·P(r²) for |r| ≤ tan(π/8): P's coefficients, highest power first.
constexpr double kAtanFit[] = {-0.040432248258871611792, 0.071353251223306782526, -0.090289835003504620528,
                               0.1110749513571447307,    -0.14285612511387016445, 0.19999998917288581521,
                               -0.33333333331440731111};

float Length(glm::vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

float Cross(glm::vec2 v, glm::vec2 w) { return v.x * w.y - v.y * w.x; }

float DistanceToSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    glm::vec2 ab = b - a;
    float l2 = ab.x * ab.x + ab.y * ab.y;
    float t = l2 > 0 ? std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / l2, 0.0f, 1.0f) : 0.0f;
    return Length(p - (a + ab * t));
}

/// CutRelative without branches: the same comparisons on the same quotients, so the same
/// answer, but neighbouring rays that hit and miss in turn cost no mispredicted jumps.
inline float CutSelect(glm::vec2 dir, const glm::vec4& rel, float t) {
    const float den = dir.x * rel.w - dir.y * rel.z;
    const bool crossing = std::fabs(den) >= 1e-7f;
    const float q = crossing ? den : 1.0f;   // parallel: nothing to divide by, and no hit
    const float tt = (rel.x * rel.w - rel.y * rel.z) / q;
    const float u = (rel.x * dir.y - rel.y * dir.x) / q;
    const bool hit = crossing & (tt > 0) & (tt < t) & (u >= 0) & (u <= 1);
    return hit ? tt : t;
}

/// atan2 to within 3e-4 rad, for bounds that are padded far more than that anyway.
float RoughAtan2(float y, float x) {
    const float ax = std::fabs(x), ay = std::fabs(y);
    const float hi = std::max(ax, ay);
    if (hi == 0) return 0;
    const float a = std::min(ax, ay) / hi, q = a * a;
    float r = ((-0.0464964749f * q + 0.15931422f) * q - 0.327622764f) * q * a + a;
    if (ay > ax) r = kPi / 2 - r;
    if (x < 0) r = kPi - r;
    return y < 0 ? -r : r;
}

int Bucket(float angle) {
    if (angle < -kPi) angle += kTwoPi;
    if (angle >= kPi) angle -= kTwoPi;
    int k = static_cast<int>((angle + kPi) * (kBuckets / kTwoPi));
    return std::clamp(k, 0, kBuckets - 1);
}
}   // namespace

glm::vec2 VisibilityJob::Direction(float angle) { return {std::cos(angle), std::sin(angle)}; }

float VisibilityJob::Atan2(float y, float x) {
    if (!(std::isfinite(x) && std::isfinite(y)) || (x == 0 && y == 0)) return std::atan2(y, x);
    // in double, so the float it rounds to is nearly always the nearest one: atan of the smaller
    // over the larger magnitude, below tan(π/8) after a turn by π/4, by the fitted polynomial
    // (error below 2e-12 rad), then put in its octant
    const double ax = std::fabs(static_cast<double>(x)), ay = std::fabs(static_cast<double>(y));
    const bool steep = ay > ax;
    double r = steep ? ax / ay : ay / ax;
    double a = 0;
    if (r > 0.41421356237309503) {
        r = (r - 1) / (r + 1);
        a = std::numbers::pi / 4;
    }
    const double w = r * r;
    double p = kAtanFit[0];
    for (size_t i = 1; i < std::size(kAtanFit); ++i) p = p * w + kAtanFit[i];
    a += r + r * w * p;
    if (steep) a = std::numbers::pi / 2 - a;
    if (x < 0) a = std::numbers::pi - a;
    return static_cast<float>(std::signbit(y) ? -a : a);
}

float VisibilityJob::UniformAngle(int i, int n) {
    return static_cast<float>(2.0 * std::numbers::pi * i / n - std::numbers::pi);
}

float VisibilityJob::Cut(glm::vec2 eye, glm::vec2 dir, glm::vec4 seg, float t) {
    return CutRelative(dir, {seg.x - eye.x, seg.y - eye.y, seg.z - seg.x, seg.w - seg.y}, t);
}

float VisibilityJob::CutRelative(glm::vec2 dir, glm::vec4 rel, float t) {
    glm::vec2 ap{rel.x, rel.y}, s{rel.z, rel.w};
    float den = Cross(dir, s);
    if (std::fabs(den) < 1e-7f) return t;
    float tt = Cross(ap, s) / den;
    if (!(tt > 0 && tt < t)) return t;
    float u = Cross(ap, dir) / den;
    return u >= 0 && u <= 1 ? tt : t;
}

bool VisibilityJob::Candidate(const glm::vec4& s) const {
    glm::vec2 a{s.x, s.y}, b{s.z, s.w};
    glm::vec2 mid = (a + b) * 0.5f;
    return Length(mid - Eye) <= Length(b - a) * 0.5f + Range + 2;
}

float VisibilityJob::Smoked(glm::vec2 dir, float t) const {
    if (!AnySmoke || !Smoke) return t;
    return SmokeMarch::Run(Smoke, GridW, GridH, GridOrigin, Cell, Eye, dir, t, SmokeField::Reach);
}

void VisibilityJob::RunPlain() {
    Angles.clear();
    Hits.clear();
    std::vector<int> candidates;
    for (int k = 0; k < Count; ++k)
        if (Candidate(Segs[k])) candidates.push_back(k);
    for (int i = 0; i < Uniform; ++i) Angles.push_back(UniformAngle(i, Uniform));
    for (int k : candidates) {
        const glm::vec4& s = Segs[k];
        for (glm::vec2 p : {glm::vec2(s.x, s.y), glm::vec2(s.z, s.w)}) {
            if (Length(p - Eye) > Range + 2) continue;
            float theta = Atan2(p.y - Eye.y, p.x - Eye.x);
            Angles.push_back(theta - CornerNudge);
            Angles.push_back(theta);
            Angles.push_back(theta + CornerNudge);
        }
    }
    std::sort(Angles.begin(), Angles.end());
    for (float theta : Angles) {
        glm::vec2 d = Direction(theta);
        float t = Range;
        for (int k : candidates) t = Cut(Eye, d, Segs[k], t);
        t = Smoked(d, t);
        Hits.emplace_back(Eye + d * t, t);
    }
}

namespace {
/// A float's bits, turned so that the integers sort as the numbers do (not a number aside).
uint32_t OrderedBits(float f) {
    const uint32_t u = BitCast<uint32_t>(f);
    return u & 0x80000000u ? ~u : u | 0x80000000u;
}

float FromOrderedBits(uint32_t u) { return BitCast<float>(u & 0x80000000u ? u & 0x7fffffffu : ~u); }

/// No byte of the n is set.
bool Clear(const uint8_t* bytes, int n) {
    uint64_t any = 0;
    int i = 0;
    for (; i + 8 <= n; i += 8) {   // a loop the compiler takes several words at a time
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        any |= word;
    }
    for (; i < n; ++i) any |= bytes[i];
    return any == 0;
}

/// Sorts `keys` ascending when their order mostly follows `bin` (0 to kBins − 1 and not
/// falling as the key grows): first by bin, counting, then by insertion, which has only each
/// bin's few keys to put in order.
constexpr int kBins = 256;
template <class Bin>
void BinSort(std::vector<uint64_t>& keys, std::vector<uint64_t>& scratch, std::vector<int>& start, Bin bin) {
    start.assign(kBins + 1, 0);
    auto binOf = [&](uint64_t key) {
        const float b = bin(key);
        return b >= 0 ? (b < kBins ? static_cast<int>(b) : kBins - 1) : 0;   // not a number: the first
    };
    for (uint64_t key : keys) ++start[static_cast<size_t>(binOf(key) + 1)];
    for (int b = 0; b < kBins; ++b) start[static_cast<size_t>(b + 1)] += start[static_cast<size_t>(b)];
    scratch.resize(keys.size());
    for (uint64_t key : keys) scratch[static_cast<size_t>(start[static_cast<size_t>(binOf(key))]++)] = key;
    for (size_t i = 1; i < scratch.size(); ++i) {
        const uint64_t key = scratch[i];
        size_t at = i;
        for (; at > 0 && key < scratch[at - 1]; --at) scratch[at] = scratch[at - 1];
        scratch[at] = key;
    }
    keys.swap(scratch);
}

/// The bucket holding angle `a` (radians, not below −3π), counted from the one at −π and not
/// wrapped; truncation is the floor since the count is shifted to be positive.
int BucketUnwrapped(float a) {
    constexpr float scale = kBuckets / kTwoPi;
    return static_cast<int>((a + kPi) * scale + kBuckets) - kBuckets;
}
}   // namespace

void VisibilityJob::Segments() {
    const size_t count = static_cast<size_t>(std::max(Count, 0));
    if (segsSeen.size() == count && (count == 0 || std::memcmp(segsSeen.data(), Segs, count * sizeof(glm::vec4)) == 0))
        return;
    segsSeen.assign(Segs, Segs + count);
    // room for as much as any eye can need of this many segments, however they move: no later
    // run allocates
    for (std::vector<int>* v : {&runPoints, &cornerPoints, &candidates, &always}) v->reserve(2 * count);
    keys.reserve(2 * count);
    scratch.reserve(2 * count);
    points.reserve(2 * count);
    pointRun.reserve(2 * count);
    bucket.reserve(kBuckets * count);
    cornerRays.reserve(6 * count);
    cornerDirs.reserve(6 * count);
    segMid.resize(count);
    segHalf.resize(count);
    for (size_t k = 0; k < count; ++k) {
        const glm::vec4& sg = Segs[k];
        glm::vec2 a{sg.x, sg.y}, b{sg.z, sg.w};
        segMid[k] = (a + b) * 0.5f;   // as Candidate has them
        segHalf[k] = Length(b - a) * 0.5f;
    }
    // End points with the same bits give the same angles and distances: each is worked out once.
    keys.clear();
    for (size_t e = 0; e < 2 * count; ++e) {
        const glm::vec4& sg = Segs[e / 2];
        const float x = e % 2 ? sg.z : sg.x, z = e % 2 ? sg.w : sg.y;
        keys.push_back((static_cast<uint64_t>(BitCast<uint32_t>(x)) << 32) | BitCast<uint32_t>(z));
    }
    std::vector<uint64_t>& sorted = scratch;   // kept, so a door on the swing costs no allocation
    sorted.assign(keys.begin(), keys.end());
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    points.resize(sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i)
        points[i] = {BitCast<float>(static_cast<uint32_t>(sorted[i] >> 32)),
                     BitCast<float>(static_cast<uint32_t>(sorted[i]))};
    endPoint.resize(2 * count);
    for (size_t e = 0; e < 2 * count; ++e)
        endPoint[e] = static_cast<int>(std::lower_bound(sorted.begin(), sorted.end(), keys[e]) - sorted.begin());
    pointRun.assign(points.size(), PointRun{});
    segLo.resize(count);
    segHi.resize(count);
    rel.resize(count);
}

void VisibilityJob::Run() {
    Segments();
    if (++stamp < 0) {   // after 2³¹ runs: start the stamps again
        stamp = 0;
        for (PointRun& p : pointRun) p.stamp = -1;
    }
    cornerPoints.clear();
    runPoints.clear();
    candidates.clear();
    keys.clear();
    always.clear();

    // the candidates, and the end points they have (each once)
    const float reach = Range + 2;
    for (int k = 0; k < Count; ++k) {
        const size_t ks = static_cast<size_t>(k);
        if (!(Length(segMid[ks] - Eye) <= segHalf[ks] + Range + 2)) continue;   // as Candidate
        candidates.push_back(k);
        for (int e = 0; e < 2; ++e) {
            const int p = endPoint[2 * ks + static_cast<size_t>(e)];
            PointRun& pr = pointRun[static_cast<size_t>(p)];
            if (pr.stamp != stamp) {
                pr.stamp = stamp;
                pr.corner = !(Length(points[static_cast<size_t>(p)] - Eye) > reach);
                pr.count = 0;
                runPoints.push_back(p);
            }
            pr.count += pr.corner ? 1 : 0;
        }
    }
    // their angles, in a loop of their own: one does not wait for the last
    for (int p : runPoints) {
        const glm::vec2 q = points[static_cast<size_t>(p)];
        PointRun& pr = pointRun[static_cast<size_t>(p)];
        pr.angle = Atan2(q.y - Eye.y, q.x - Eye.x);
        if (pr.corner && pr.angle == pr.angle) cornerPoints.push_back(p);
    }

    // each candidate's distance and span of directions
    // (how many each bucket holds: +1 where a span starts, −1 past where it ends, summed up below)
    bucketStart.assign(kBuckets + 1, 0);
    for (int k : candidates) {
        const size_t ks = static_cast<size_t>(k);
        const glm::vec4& s = Segs[k];
        const float dist = DistanceToSegment(Eye, {s.x, s.y}, {s.z, s.w});
        keys.push_back((static_cast<uint64_t>(BitCast<uint32_t>(dist)) << 32) | static_cast<uint32_t>(k));
        rel[ks] = {s.x - Eye.x, s.y - Eye.y, s.z - s.x, s.w - s.y};
        const float a0 = pointRun[static_cast<size_t>(endPoint[2 * ks])].angle;
        const float a1 = pointRun[static_cast<size_t>(endPoint[2 * ks + 1])].angle;
        float delta = a1 - a0;
        if (delta > kPi) delta -= kTwoPi;
        if (delta < -kPi) delta += kTwoPi;
        const float start = delta >= 0 ? a0 : a1;
        int lo = 0, hi = kBuckets - 1;
        if (dist >= kEveryRay && std::isfinite(start) && std::isfinite(delta)) {
            lo = BucketUnwrapped(start - kSpanPad);
            hi = BucketUnwrapped(start + std::fabs(delta) + kSpanPad);
            if (hi - lo + 1 >= kBuckets) lo = 0, hi = kBuckets - 1;
        } else if (dist < kEveryRay) {
            hi = -1;   // in no bucket: every ray tests it
        }
        segLo[ks] = lo;
        segHi[ks] = hi;
        if (hi < lo) continue;
        const int from = (lo + kBuckets) & kWrap, to = from + (hi - lo) + 1;   // to ≤ 2 × kBuckets
        ++bucketStart[static_cast<size_t>(from)];
        if (to <= kBuckets) {
            --bucketStart[static_cast<size_t>(to)];
        } else {   // round past π
            --bucketStart[kBuckets];
            ++bucketStart[0];
            --bucketStart[static_cast<size_t>(to - kBuckets)];
        }
    }
    // counts, then where each bucket starts in one array
    for (int b = 1; b < kBuckets; ++b) bucketStart[static_cast<size_t>(b)] += bucketStart[static_cast<size_t>(b - 1)];
    for (int b = 0, at = 0; b <= kBuckets; ++b) {
        const int held = b < kBuckets ? bucketStart[static_cast<size_t>(b)] : 0;
        bucketStart[static_cast<size_t>(b)] = at;
        at += held;
    }
    bucket.resize(static_cast<size_t>(bucketStart[kBuckets]));
    bucketFill.assign(bucketStart.begin(), bucketStart.end() - 1);

    // nearest first (distances are not negative, so their bits sort as they do)
    const float perBin = kBins / reach;
    BinSort(keys, scratch, binStart,
            [&](uint64_t key) { return BitCast<float>(static_cast<uint32_t>(key >> 32)) * perBin; });
    for (uint64_t key : keys) {
        const int k = static_cast<int>(key & 0xffffffffu);
        const Entry entry{BitCast<float>(static_cast<uint32_t>(key >> 32)), k};
        const size_t ks = static_cast<size_t>(k);
        if (segHi[ks] < segLo[ks]) always.push_back(k);
        for (int j = segLo[ks]; j <= segHi[ks]; ++j) {
            const size_t b = static_cast<size_t>((j + kBuckets) & kWrap);
            bucket[static_cast<size_t>(bucketFill[b]++)] = entry;
        }
    }

    // the corner rays in order: each corner just before, at and just after its angle, as often as
    // the plain method casts it (once per candidate segment end there)
    keys.clear();
    for (int p : cornerPoints) {
        const PointRun& pr = pointRun[static_cast<size_t>(p)];
        keys.push_back((static_cast<uint64_t>(OrderedBits(pr.angle)) << 32) | static_cast<uint32_t>(pr.count));
    }
    BinSort(keys, scratch, binStart,
            [](uint64_t key) { return (FromOrderedBits(static_cast<uint32_t>(key >> 32)) + kPi) * (kBins / kTwoPi); });
    cornerRays.clear();
    int rays = 0;
    for (uint64_t key : keys) {
        const float theta = FromOrderedBits(static_cast<uint32_t>(key >> 32));
        const int count = static_cast<int>(key & 0xffffffffu);
        rays += 3 * count;
        if (cornerRays.empty() || !(theta - CornerNudge < cornerRays.back().angle)) {
            cornerRays.push_back({theta - CornerNudge, count});
            cornerRays.push_back({theta, count});
            cornerRays.push_back({theta + CornerNudge, count});
            continue;
        }
        for (float a : {theta - CornerNudge, theta, theta + CornerNudge}) {
            // corners closer than two nudges interleave: put this one in its place
            size_t at = cornerRays.size();
            cornerRays.push_back({a, count});
            while (at > 0 && a < cornerRays[at - 1].angle) {
                cornerRays[at] = cornerRays[at - 1];
                --at;
            }
            cornerRays[at] = {a, count};
        }
    }

    if (uniformFor != Uniform) {
        uniformAngles.clear();
        uniformDirs.clear();
        uniformBuckets.clear();
        for (int i = 0; i < Uniform; ++i) {
            uniformAngles.push_back(UniformAngle(i, Uniform));
            uniformDirs.push_back(Direction(uniformAngles.back()));
            uniformBuckets.push_back(Bucket(uniformAngles.back()));
        }
        uniformFor = Uniform;
    }
    SmokeBuckets();
    std::optional<SmokeMarch> march;
    if (anySmokeBucket) march.emplace(Smoke, GridW, GridH, GridOrigin, Cell, Eye);

    const size_t nu = static_cast<size_t>(std::max(Uniform, 0));
    // written in place, then cut to the count: no growth checks per ray
    Angles.reserve(nu + 6 * segsSeen.size());   // once for these segments: what any eye can need
    Hits.reserve(Angles.capacity());
    Angles.resize(nu + static_cast<size_t>(rays));
    Hits.resize(Angles.size());
    float* angleOut = Angles.data();
    glm::vec3* hitOut = Hits.data();
    size_t n = 0;

    // Neighbouring rays mostly end on the same segment: trying the last ray's first gives a short
    // bound at once, so the bucket's scan stops early. The nearest cut wins whatever the order.
    int last = -1;
    auto cast = [&](float theta, glm::vec2 d, int b) {
        float t = Range;
        int hit = -1;
        auto test = [&](int k) {
            float c = CutSelect(d, rel[static_cast<size_t>(k)], t);
            hit = c < t ? k : hit;
            t = c;
        };
        const int tried = last;
        if (last >= 0) test(last);
        for (int k : always) test(k);
        for (int i = bucketStart[static_cast<size_t>(b)], end = bucketStart[static_cast<size_t>(b) + 1]; i < end; ++i) {
            const Entry& e = bucket[static_cast<size_t>(i)];
            if (e.dist > t + kDistSlack) break;
            if (e.seg != tried) test(e.seg);   // the last ray's segment is in already
        }
        last = hit;
        if (anySmokeBucket) {
            // No smoke lies in this direction nearer than smokeNear or farther than smokeFar:
            // the march may start just short of the one and stop just past the other.
            const float near = smokeNear[static_cast<size_t>(b)];
            if (t > near) {
                const float far = smokeFar[static_cast<size_t>(b)] + 0.01f;
                const float stop = far < t && far >= SmokeField::Reach ? far : t;
                const float r = march->March(d, stop, SmokeField::Reach, near - 0.01f);
                t = r < stop ? r : t;
            }
        }
        angleOut[n] = theta;
        hitOut[n] = {Eye.x + d.x * t, Eye.y + d.y * t, t};
        ++n;
    };
    // the same corner again, as another segment's end: the same ray
    auto again = [&]() {
        angleOut[n] = angleOut[n - 1];
        hitOut[n] = hitOut[n - 1];
        ++n;
    };

    // the evenly spaced angles merged with the corner rays; every direction is made as the plain
    // method makes it, since a ray grazing a wall turns a last-bit difference in direction into a
    // visible one in its hit
    // (rays at equal angles from different sources are cast each: they get the same hit)
    cornerDirs.resize(cornerRays.size());
    for (size_t i = 0; i < cornerRays.size(); ++i) cornerDirs[i] = Direction(cornerRays[i].angle);
    const size_t nc = cornerRays.size();
    for (size_t iu = 0, ic = 0; iu < nu || ic < nc;) {
        const bool corner = ic < nc && !(iu < nu && uniformAngles[iu] < cornerRays[ic].angle);
        float theta;
        glm::vec2 d;
        int b, copies = 0;
        if (corner) {
            theta = cornerRays[ic].angle;
            d = cornerDirs[ic];
            b = Bucket(theta);
            copies = cornerRays[ic++].count - 1;
        } else {
            theta = uniformAngles[iu];
            d = uniformDirs[iu];
            b = uniformBuckets[iu++];
        }
        cast(theta, d, b);   // one call: the compiler puts the cast in place
        for (; copies > 0; --copies) again();
    }
    Angles.resize(n);
    Hits.resize(n);
}

void VisibilityJob::SmokeBuckets() {
    anySmokeBucket = false;
    if (!AnySmoke || !Smoke || GridW <= 0 || GridH <= 0) return;
    smokeNear.assign(kBuckets, INFINITY);
    smokeFar.assign(kBuckets, -INFINITY);
    const float margin = 1e-3f;
    // One run of smoke cells along a row, as a rectangle: the directions it covers get its
    // nearest and farthest distance.
    auto run = [&](int z, int x0, int x1) {
        const float xa = GridOrigin.x + static_cast<float>(x0) * Cell - margin - Eye.x;
        const float xb = GridOrigin.x + static_cast<float>(x1 + 1) * Cell + margin - Eye.x;
        const float za = GridOrigin.y + static_cast<float>(z) * Cell - margin - Eye.y;
        const float zb = GridOrigin.y + static_cast<float>(z + 1) * Cell + margin - Eye.y;
        const float fx = std::max(std::fabs(xa), std::fabs(xb)), fz = std::max(std::fabs(za), std::fabs(zb));
        const float far = std::sqrt(fx * fx + fz * fz);
        anySmokeBucket = true;
        if (xa <= 0 && xb >= 0 && za <= 0 && zb >= 0) {   // around the eye: every direction from here
            for (int k = 0; k < kBuckets; ++k) {
                smokeNear[k] = 0;
                smokeFar[k] = std::max(smokeFar[k], far);
            }
            return;
        }
        const float nx = std::max({xa, 0.0f, -xb}), nz = std::max({za, 0.0f, -zb});
        const float near = std::sqrt(nx * nx + nz * nz);
        // Seen from outside, the rectangle spans less than π: its first and last corner going
        // anticlockwise are the ones with every other corner on one side.
        const glm::vec2 c[4] = {{xa, za}, {xb, za}, {xb, zb}, {xa, zb}};
        glm::vec2 first = c[0], lastCorner = c[0];
        for (int i = 1; i < 4; ++i) {
            if (Cross(c[i], first) > 0) first = c[i];             // clockwise of the first so far
            if (Cross(lastCorner, c[i]) > 0) lastCorner = c[i];   // anticlockwise of the last
        }
        const float a0 = RoughAtan2(first.y, first.x);
        float span = RoughAtan2(lastCorner.y, lastCorner.x) - a0;
        if (span < 0) span += kTwoPi;
        int b0 = BucketUnwrapped(a0 - kSpanPad), b1 = BucketUnwrapped(a0 + span + kSpanPad);
        if (b1 - b0 + 1 >= kBuckets) b0 = 0, b1 = kBuckets - 1;
        // as one or two stretches of the bucket array, which the loop takes several at a time
        auto bound = [&](int from, int to) {
            for (int b = from; b < to; ++b) {
                smokeNear[static_cast<size_t>(b)] = std::min(smokeNear[static_cast<size_t>(b)], near);
                smokeFar[static_cast<size_t>(b)] = std::max(smokeFar[static_cast<size_t>(b)], far);
            }
        };
        const int begin = (b0 + kBuckets) & kWrap, count = b1 - b0 + 1;
        bound(begin, std::min(begin + count, kBuckets));
        bound(0, begin + count - kBuckets);
    };
    // Only the rows and columns a ray can reach; eight cells at a time: a clear or a full
    // stretch costs one load.
    const float span = Range + 2 * Cell;
    auto index = [&](float at, float origin, int offset, int count) {
        const float i = (at - origin) / Cell + static_cast<float>(offset);
        return i >= 0 ? (i < static_cast<float>(count) ? static_cast<int>(i) : count) : 0;
    };
    const int zLo = index(Eye.y - span, GridOrigin.y, -1, GridH), zHi = index(Eye.y + span, GridOrigin.y, 2, GridH);
    const int xLo = index(Eye.x - span, GridOrigin.x, -1, GridW), xHi = index(Eye.x + span, GridOrigin.x, 2, GridW);
    constexpr uint64_t full = 0x0101010101010101ull;
    if (xHi <= xLo) return;
    for (int z = zLo; z < zHi; ++z) {
        const uint8_t* row = Smoke + static_cast<size_t>(z) * static_cast<size_t>(GridW);
        if (Clear(row + xLo, xHi - xLo)) continue;
        int start = -1;
        auto cell = [&](int x) {
            if (row[x] && start < 0) start = x;
            if (!row[x] && start >= 0) {
                run(z, start, x - 1);
                start = -1;
            }
        };
        int x = xLo;
        for (; x + 8 <= xHi; x += 8) {
            if (start < 0 && x + 64 <= xHi) {   // a clear stretch of 64 cells at a time
                uint64_t c[8];
                std::memcpy(c, row + x, 64);
                if (!((c[0] | c[1]) | (c[2] | c[3]) | ((c[4] | c[5]) | (c[6] | c[7])))) {
                    x += 56;
                    continue;
                }
            }
            uint64_t chunk;
            std::memcpy(&chunk, row + x, 8);
            if (!chunk) {
                if (start >= 0) run(z, start, x - 1), start = -1;
                continue;
            }
            if (chunk == full && start >= 0) continue;
            for (int i = 0; i < 8; ++i) cell(x + i);
        }
        for (; x < xHi; ++x) cell(x);
        if (start >= 0) run(z, start, xHi - 1);
    }
}
