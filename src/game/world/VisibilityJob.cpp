#include "game/world/VisibilityJob.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "game/world/SmokeField.h"

namespace {
constexpr int kBuckets = 256;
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
    Angles.clear();
    Hits.clear();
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
        for (int j = lo; j <= hi; ++j) ++bucketStart[(j + kBuckets) % kBuckets + 1];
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
            int b = (k + kBuckets) % kBuckets;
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
    SmokeBounds();

    // Neighbouring rays mostly end on the same segment: trying the last ray's first gives a short
    // bound at once, so the bucket's scan stops early. The nearest cut wins whatever the order.
    int last = -1;
    auto cast = [&](float theta, glm::vec2 d) {
        float t = Range;
        int hit = -1;
        auto test = [&](int k) {
            float c = CutRelative(d, rel[static_cast<size_t>(k)], t);
            if (c < t) t = c, hit = k;
        };
        if (last >= 0) test(last);
        for (int k : always) test(k);
        int b = Bucket(theta);
        for (int i = bucketStart[b], end = bucketStart[b + 1]; i < end; ++i) {
            if (bucketDist[i] > t + kDistSlack) break;
            test(bucketSegs[i]);
        }
        last = hit;
        if (smokeBox) t = SmokedInBox(d, t);
        Angles.push_back(theta);
        Hits.emplace_back(Eye + d * t, t);
    };

    // merge the evenly spaced angles with the three sorted corner lists (each stays sorted); every
    // direction is made as the plain method makes it, since a ray grazing a wall turns a last-bit
    // difference in direction into a visible one in its hit
    const size_t nc = corners.size();
    const size_t nu = static_cast<size_t>(std::max(Uniform, 0));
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
        if (!Angles.empty() && best == Angles.back()) {
            // end points shared by several segments give the same ray more than once
            Angles.push_back(best);
            Hits.push_back(Hits.back());
            continue;
        }
        cast(best, from == 0 ? uniformDirs[at] : from == 2 ? cornerDirs[at] : Direction(best));
    }
}

void VisibilityJob::SmokeBounds() {
    smokeBox = false;
    if (!AnySmoke || !Smoke || GridW <= 0 || GridH <= 0) return;
    int x0 = GridW, x1 = -1, z0 = GridH, z1 = -1;
    for (int z = 0; z < GridH; ++z) {
        const uint8_t* row = Smoke + static_cast<size_t>(z) * static_cast<size_t>(GridW);
        uint64_t any = 0;
        int x = 0;
        for (; x + 8 <= GridW; x += 8) {
            uint64_t chunk;
            std::memcpy(&chunk, row + x, 8);
            any |= chunk;
        }
        for (; x < GridW; ++x) any |= row[x];
        if (!any) continue;
        z0 = std::min(z0, z);
        z1 = z;
        for (x = 0; x < GridW; ++x)
            if (row[x]) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
            }
    }
    if (x1 < 0) return;
    const float margin = 1e-3f;
    boxMin = {GridOrigin.x + static_cast<float>(x0) * Cell - margin,
              GridOrigin.y + static_cast<float>(z0) * Cell - margin};
    boxMax = {GridOrigin.x + static_cast<float>(x1 + 1) * Cell + margin,
              GridOrigin.y + static_cast<float>(z1 + 1) * Cell + margin};
    smokeBox = true;
}

float VisibilityJob::SmokedInBox(glm::vec2 dir, float t) const {
    // a ray that never enters the box around every smoke cell is not stopped by smoke
    float lo = 0, hi = t;
    for (int axis = 0; axis < 2; ++axis) {
        float o = Eye[axis], d = dir[axis], mn = boxMin[axis], mx = boxMax[axis];
        if (std::fabs(d) < 1e-12f) {
            if (o < mn || o > mx) return t;
            continue;
        }
        float a = (mn - o) / d, b = (mx - o) / d;
        if (a > b) std::swap(a, b);
        lo = std::max(lo, a);
        hi = std::min(hi, b);
        if (lo > hi) return t;
    }
    return Smoked(dir, t);
}
