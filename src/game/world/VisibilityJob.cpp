#include "game/world/VisibilityJob.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

#include "game/world/SmokeField.h"

namespace {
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
            float theta = std::atan2(p.y - Eye.y, p.x - Eye.x);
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

void VisibilityJob::Run() {
    nearList.clear();
    corners.clear();
    always.clear();

    // candidates with their distance, the corner angles and each candidate's span of directions
    bucketStart.assign(kBuckets + 1, 0);
    for (int k = 0; k < Count; ++k) {
        const glm::vec4& s = Segs[k];
        if (!Candidate(s)) continue;
        glm::vec2 a{s.x, s.y}, b{s.z, s.w};
        float aa = std::atan2(a.y - Eye.y, a.x - Eye.x);
        float ab = std::atan2(b.y - Eye.y, b.x - Eye.x);
        if (Length(a - Eye) <= Range + 2) corners.push_back(aa);
        if (Length(b - Eye) <= Range + 2) corners.push_back(ab);
        float dist = DistanceToSegment(Eye, a, b);
        if (dist < kEveryRay) {
            nearList.push_back({dist, k, 0, -1});
            continue;
        }
        float delta = ab - aa;
        if (delta > kPi) delta -= kTwoPi;
        if (delta < -kPi) delta += kTwoPi;
        float start = delta >= 0 ? aa : ab;
        constexpr float scale = kBuckets / kTwoPi;
        int lo = static_cast<int>(std::floor((start - kSpanPad + kPi) * scale));
        int hi = static_cast<int>(std::floor((start + std::fabs(delta) + kSpanPad + kPi) * scale));
        if (hi - lo + 1 >= kBuckets) {
            lo = 0;
            hi = kBuckets - 1;
        }
        nearList.push_back({dist, k, lo, hi});
        for (int j = lo; j <= hi; ++j) ++bucketStart[((j + kBuckets) & kWrap) + 1];
    }
    // nearest first
    std::sort(nearList.begin(), nearList.end(),
              [](const Near& x, const Near& y) { return x.dist < y.dist || (x.dist == y.dist && x.seg < y.seg); });
    std::sort(corners.begin(), corners.end());
    cornerDirs.resize(corners.size());
    for (size_t i = 0; i < corners.size(); ++i) cornerDirs[i] = Direction(corners[i]);
    for (const Near& n : nearList)
        if (n.dist < kEveryRay) always.push_back(n.seg);
    // each segment as the cut sees it: its start from the eye and its extent
    rel.resize(static_cast<size_t>(Count));
    for (const Near& n : nearList) {
        const glm::vec4& sg = Segs[n.seg];
        rel[n.seg] = {sg.x - Eye.x, sg.y - Eye.y, sg.z - sg.x, sg.w - sg.y};
    }

    for (int k = 0; k < kBuckets; ++k) bucketStart[k + 1] += bucketStart[k];
    bucketSegs.resize(static_cast<size_t>(bucketStart[kBuckets]));
    bucketDist.resize(bucketSegs.size());
    bucketFill.assign(bucketStart.begin(), bucketStart.end() - 1);
    for (const Near& n : nearList)
        for (int k = n.lo; k <= n.hi; ++k) {
            int b = (k + kBuckets) & kWrap;
            int at = bucketFill[b]++;
            bucketSegs[at] = n.seg;
            bucketDist[at] = n.dist;
        }

    if (uniformFor != Uniform) {
        uniformAngles.clear();
        uniformDirs.clear();
        for (int i = 0; i < Uniform; ++i) {
            uniformAngles.push_back(UniformAngle(i, Uniform));
            uniformDirs.push_back(Direction(uniformAngles.back()));
        }
        uniformFor = Uniform;
    }
    SmokeBuckets();

    const size_t nc = corners.size();
    const size_t nu = static_cast<size_t>(std::max(Uniform, 0));
    // written in place, then cut to the count: no growth checks per ray
    Angles.resize(nu + 3 * nc);
    Hits.resize(nu + 3 * nc);
    float* angleOut = Angles.data();
    glm::vec3* hitOut = Hits.data();
    size_t n = 0;

    // Neighbouring rays mostly end on the same segment: trying the last ray's first gives a short
    // bound at once, so the bucket's scan stops early. The nearest cut wins whatever the order.
    int last = -1;
    auto cast = [&](float theta, glm::vec2 d) {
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
        int b = Bucket(theta);
        for (int i = bucketStart[b], end = bucketStart[b + 1]; i < end; ++i) {
            if (bucketDist[i] > t + kDistSlack) break;
            if (bucketSegs[i] != tried) test(bucketSegs[i]);   // the last ray's segment is in already
        }
        last = hit;
        if (anySmokeBucket) t = SmokedInBucket(b, d, t);
        angleOut[n] = theta;
        hitOut[n] = {Eye.x + d.x * t, Eye.y + d.y * t, t};
        ++n;
    };

    // merge the evenly spaced angles with the three sorted corner lists (each stays sorted); every
    // direction is made as the plain method makes it, since a ray grazing a wall turns a last-bit
    // difference in direction into a visible one in its hit
    size_t iu = 0, i0 = 0, i1 = 0, i2 = 0;
    while (iu < nu || i0 < nc || i1 < nc || i2 < nc) {
        float best = INFINITY;
        int from = -1;
        if (iu < nu) best = uniformAngles[iu], from = 0;
        if (i0 < nc && corners[i0] - CornerNudge < best) best = corners[i0] - CornerNudge, from = 1;
        if (i1 < nc && corners[i1] < best) best = corners[i1], from = 2;
        if (i2 < nc && corners[i2] + CornerNudge < best) best = corners[i2] + CornerNudge, from = 3;
        if (from < 0) break;   // not a number: nothing sensible to cast
        const size_t at = from == 0 ? iu++ : from == 1 ? i0++ : from == 2 ? i1++ : i2++;
        if (n > 0 && best == angleOut[n - 1]) {
            // end points shared by several segments give the same ray more than once
            angleOut[n] = best;
            hitOut[n] = hitOut[n - 1];
            ++n;
            continue;
        }
        cast(best, from == 0 ? uniformDirs[at] : from == 2 ? cornerDirs[at] : Direction(best));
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
    constexpr float scale = kBuckets / kTwoPi;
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
        // the corners' directions about the centre's, which the rectangle spans less than π around
        const float mid = RoughAtan2((za + zb) * 0.5f, (xa + xb) * 0.5f);
        float lo = 0, hi = 0;
        for (glm::vec2 c : {glm::vec2(xa, za), glm::vec2(xb, za), glm::vec2(xa, zb), glm::vec2(xb, zb)}) {
            float d = RoughAtan2(c.y, c.x) - mid;
            if (d > kPi) d -= kTwoPi;
            if (d < -kPi) d += kTwoPi;
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        int b0 = static_cast<int>(std::floor((mid + lo - kSpanPad + kPi) * scale));
        int b1 = static_cast<int>(std::floor((mid + hi + kSpanPad + kPi) * scale));
        if (b1 - b0 + 1 >= kBuckets) b0 = 0, b1 = kBuckets - 1;
        for (int k = b0; k <= b1; ++k) {
            const int b = (k + kBuckets) & kWrap;
            smokeNear[b] = std::min(smokeNear[b], near);
            smokeFar[b] = std::max(smokeFar[b], far);
        }
    };
    // eight cells at a time: a clear or a full stretch costs one load
    constexpr uint64_t full = 0x0101010101010101ull;
    for (int z = 0; z < GridH; ++z) {
        const uint8_t* row = Smoke + static_cast<size_t>(z) * static_cast<size_t>(GridW);
        int start = -1;
        auto cell = [&](int x) {
            if (row[x] && start < 0) start = x;
            if (!row[x] && start >= 0) {
                run(z, start, x - 1);
                start = -1;
            }
        };
        int x = 0;
        for (; x + 8 <= GridW; x += 8) {
            if (start < 0 && x + 32 <= GridW) {   // a clear stretch of 32 cells at a time
                uint64_t c[4];
                std::memcpy(c, row + x, 32);
                if (!(c[0] | c[1] | c[2] | c[3])) {
                    x += 24;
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
        for (; x < GridW; ++x) cell(x);
        if (start >= 0) run(z, start, GridW - 1);
    }
}

float VisibilityJob::SmokedInBucket(int bucket, glm::vec2 dir, float t) const {
    // No smoke lies in this direction nearer than smokeNear or farther than smokeFar: the march
    // may start just short of the one and stop just past the other.
    const float near = smokeNear[static_cast<size_t>(bucket)];
    if (!(t > near)) return t;
    const float far = smokeFar[static_cast<size_t>(bucket)] + 0.01f;
    const float stop = far < t && far >= SmokeField::Reach ? far : t;
    const float r =
        SmokeMarch::Run(Smoke, GridW, GridH, GridOrigin, Cell, Eye, dir, stop, SmokeField::Reach, near - 0.01f);
    return r < stop ? r : t;
}
