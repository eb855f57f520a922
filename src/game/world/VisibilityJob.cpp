#include "game/world/VisibilityJob.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/world/SmokeField.h"

namespace {
constexpr int kBuckets = 512;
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
    glm::vec2 a{seg.x, seg.y};
    glm::vec2 s{seg.z - seg.x, seg.w - seg.y};
    float den = Cross(dir, s);
    if (std::fabs(den) < 1e-7f) return t;
    glm::vec2 ap = a - eye;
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
    Angles.clear();
    Hits.clear();
    nearList.clear();
    corners.clear();
    always.clear();
    alwaysDist.clear();
    spanLo.clear();
    spanHi.clear();

    // candidates with their distance, and the corner angles
    for (int k = 0; k < Count; ++k) {
        const glm::vec4& s = Segs[k];
        if (!Candidate(s)) continue;
        glm::vec2 a{s.x, s.y}, b{s.z, s.w};
        nearList.push_back({DistanceToSegment(Eye, a, b), k});
        for (glm::vec2 p : {a, b})
            if (Length(p - Eye) <= Range + 2) corners.push_back(std::atan2(p.y - Eye.y, p.x - Eye.x));
    }
    std::sort(nearList.begin(), nearList.end(),
              [](const Near& x, const Near& y) { return x.dist < y.dist || (x.dist == y.dist && x.seg < y.seg); });
    std::sort(corners.begin(), corners.end());

    // buckets by direction, each listing its segments nearest first
    bucketStart.assign(kBuckets + 1, 0);
    for (const Near& n : nearList) {
        if (n.dist < kEveryRay) {
            always.push_back(n.seg);
            alwaysDist.push_back(n.dist);
            spanLo.push_back(0);
            spanHi.push_back(-1);
            continue;
        }
        const glm::vec4& s = Segs[n.seg];
        float aa = std::atan2(s.y - Eye.y, s.x - Eye.x);
        float ab = std::atan2(s.w - Eye.y, s.z - Eye.x);
        float delta = ab - aa;
        if (delta > kPi) delta -= kTwoPi;
        if (delta < -kPi) delta += kTwoPi;
        float start = delta >= 0 ? aa : ab;
        float scale = kBuckets / kTwoPi;
        int lo = static_cast<int>(std::floor((start - kSpanPad + kPi) * scale));
        int hi = static_cast<int>(std::floor((start + std::fabs(delta) + kSpanPad + kPi) * scale));
        if (hi - lo + 1 >= kBuckets) {
            lo = 0;
            hi = kBuckets - 1;
        }
        spanLo.push_back(lo);
        spanHi.push_back(hi);
        for (int k = lo; k <= hi; ++k) ++bucketStart[((k % kBuckets) + kBuckets) % kBuckets + 1];
    }
    for (int k = 0; k < kBuckets; ++k) bucketStart[k + 1] += bucketStart[k];
    bucketSegs.resize(static_cast<size_t>(bucketStart[kBuckets]));
    bucketDist.resize(bucketSegs.size());
    bucketFill.assign(bucketStart.begin(), bucketStart.end() - 1);
    for (size_t i = 0; i < nearList.size(); ++i)
        for (int k = spanLo[i]; k <= spanHi[i]; ++k) {
            int b = ((k % kBuckets) + kBuckets) % kBuckets;
            int at = bucketFill[b]++;
            bucketSegs[at] = nearList[i].seg;
            bucketDist[at] = nearList[i].dist;
        }

    if (uniformFor != Uniform) {
        uniformDirs.clear();
        for (int i = 0; i < Uniform; ++i) uniformDirs.push_back(Direction(UniformAngle(i, Uniform)));
        uniformFor = Uniform;
    }

    auto cast = [&](float theta, glm::vec2 d) {
        float t = Range;
        for (int k : always) t = Cut(Eye, d, Segs[k], t);
        int b = Bucket(theta);
        for (int i = bucketStart[b], end = bucketStart[b + 1]; i < end; ++i) {
            if (bucketDist[i] > t + kDistSlack) break;
            t = Cut(Eye, d, Segs[bucketSegs[i]], t);
        }
        t = Smoked(d, t);
        Angles.push_back(theta);
        Hits.emplace_back(Eye + d * t, t);
    };

    // merge the evenly spaced angles with the three sorted corner lists (each stays sorted)
    const size_t nc = corners.size();
    size_t iu = 0, i0 = 0, i1 = 0, i2 = 0;
    const size_t nu = static_cast<size_t>(std::max(Uniform, 0));
    while (iu < nu || i0 < nc || i1 < nc || i2 < nc) {
        float best = INFINITY;
        int from = -1;
        if (iu < nu) best = UniformAngle(static_cast<int>(iu), Uniform), from = 0;
        if (i0 < nc && corners[i0] - CornerNudge < best) best = corners[i0] - CornerNudge, from = 1;
        if (i1 < nc && corners[i1] < best) best = corners[i1], from = 2;
        if (i2 < nc && corners[i2] + CornerNudge < best) best = corners[i2] + CornerNudge, from = 3;
        switch (from) {
        case 0: cast(best, uniformDirs[iu++]); break;
        case 1: ++i0, cast(best, Direction(best)); break;
        case 2: ++i1, cast(best, Direction(best)); break;
        default: ++i2, cast(best, Direction(best)); break;
        }
    }
}
