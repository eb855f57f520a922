#pragma once
// The visibility polygon of one eye in the plan, by ray casting: rays at evenly spaced angles
// and three rays at every nearby segment end point (just before, at and just after it), each
// cut short by the nearest occluder segment and then by smoke. A self-contained job over plain
// arrays, run to completion on the calling thread.
//
// Run answers like RunPlain, which tests every ray against every nearby segment, but puts the
// segments into angular buckets around the eye, nearest first, so that a ray tests only the few
// segments in its direction that lie nearer than the hit it already has; it works out each
// distinct end point once, keeps what does not depend on the eye while the segments stay the
// same, and marches smoke only along rays whose direction holds smoke nearer than their hit.
// Both give the same angles in the same order and the same hits. After the first runs Run does
// not allocate.
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

struct VisibilityJob {
    static constexpr float CornerNudge = 0.0007f;   ///< radians either side of an end point

    // input
    const glm::vec4* Segs = nullptr;   ///< occluders (a.x, a.z, b.x, b.z)
    int Count = 0;                     ///< segments in use
    glm::vec2 Eye{0};
    float Range = 24;                 ///< ray length, m
    int Uniform = 420;                ///< evenly spaced rays
    const uint8_t* Smoke = nullptr;   ///< smoke occupancy grid, GridW × GridH
    bool AnySmoke = false;
    int GridW = 0, GridH = 0;
    glm::vec2 GridOrigin{0};
    float Cell = 0.25f;

    // output
    std::vector<float> Angles;     ///< radians, ascending
    std::vector<glm::vec3> Hits;   ///< per angle: hit x, hit z, distance

    void Run();
    void RunPlain();   ///< every ray against every candidate segment: the reference

    /// The direction of a ray, the same for both methods.
    static glm::vec2 Direction(float angle);
    /// atan2(y, x), the same for both methods: to within a last bit, and nearly always the float
    /// nearest the true angle.
    static float Atan2(float y, float x);
    /// The evenly spaced angle i of n: 2π·i/n − π.
    static float UniformAngle(int i, int n);
    /// Ray parameter at which the ray from `eye` along `dir` meets segment a–b, when it lies
    /// strictly between 0 and `t` with the segment parameter in [0, 1]; else `t`.
    static float Cut(glm::vec2 eye, glm::vec2 dir, glm::vec4 seg, float t);
    /// Cut with the segment given as (a − eye, b − a).
    static float CutRelative(glm::vec2 dir, glm::vec4 rel, float t);

private:
    bool Candidate(const glm::vec4& s) const;
    float Smoked(glm::vec2 dir, float t) const;
    /// Refreshes what Run keeps of the segments themselves, when they have changed.
    void Segments();
    /// Per bucket of directions, the nearest and farthest smoke, for Run to leave out the rays
    /// that end short of it and to march only the stretch that may hold it.
    void SmokeBuckets();

    // what Run keeps of the segments, while they stay the same
    std::vector<glm::vec4> segsSeen;   ///< the segments it was made for
    std::vector<glm::vec2> segMid;     ///< per segment, its midpoint
    std::vector<float> segHalf;        ///< and half its length
    std::vector<int> endPoint;         ///< per segment end (2k, 2k + 1): its point
    std::vector<glm::vec2> points;     ///< the distinct end points

    // work arrays of Run, kept between runs
    struct PointRun {
        int stamp = -1;   ///< the run that filled the rest
        float angle;      ///< from the eye, radians
        bool corner;      ///< near enough for its three rays
        int count;        ///< candidate segment ends at this point
    };
    struct Entry {
        float dist;   ///< nearest distance of the segment to the eye
        int seg;
    };
    struct Corner {
        float angle;
        int count;   ///< times the plain method casts it
    };
    std::vector<PointRun> pointRun;
    int stamp = 0;
    std::vector<int> runPoints;      ///< the candidates' end points, each once
    std::vector<int> cornerPoints;   ///< those near enough for their three rays
    std::vector<int> candidates;
    std::vector<uint64_t> keys;   ///< sort keys: corners by angle, then candidates by distance
    std::vector<uint64_t> scratch;
    std::vector<int> binStart;
    std::vector<int> segLo, segHi;   ///< per candidate, its first and last bucket (unwrapped)
    std::vector<int> always;         ///< segments so near the eye that every ray tests them
    std::vector<glm::vec4> rel;      ///< per segment: its start from the eye, its extent
    std::vector<int> bucketStart;    ///< kBuckets + 1 places in bucket
    std::vector<Entry> bucket;       ///< per bucket, its segments nearest first
    std::vector<int> bucketFill;
    std::vector<Corner> cornerRays;   ///< the corner rays' angles, ascending
    std::vector<glm::vec2> cornerDirs;
    std::vector<float> uniformAngles;
    std::vector<glm::vec2> uniformDirs;
    std::vector<int> uniformBuckets;
    std::vector<float> smokeNear, smokeFar;   ///< per bucket, m
    bool anySmokeBucket = false;
    int uniformFor = -1;
};
