// What the operator sees: the sight queries, the view and peek fans, and the fast visibility
// computation against the plain one in every content house.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <vector>

#include "VisionFixture.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Time.h"
#include "game/world/VisibilityJob.h"

namespace {
glm::vec2 Rotated(glm::vec2 v, float degrees) {
    float r = glm::radians(degrees);
    return {v.x * std::cos(r) - v.y * std::sin(r), v.x * std::sin(r) + v.y * std::cos(r)};
}
glm::vec3 At(glm::vec2 p) { return {p.x, 0, p.y}; }
}   // namespace

TEST(VisionSystem, SegmentsCrossCountsTouchingEndsButNotParallels) {
    struct Case {
        glm::vec2 p, q, a, b;
        bool cross;
    };
    for (auto [p, q, a, b, cross] : {
             Case{{0, 0}, {2, 0}, {1, -1}, {1, 1}, true},
             {{0, 0}, {2, 0}, {1, 0}, {1, 1}, true},    // touches an end point
             {{0, 0}, {2, 0}, {2, -1}, {2, 1}, true},   // at its own end
             {{0, 0}, {2, 0}, {1, 0.01f}, {1, 1}, false},
             {{0, 0}, {2, 0}, {0, 1}, {2, 1}, false},   // parallel
             {{0, 0}, {2, 0}, {0, 0}, {2, 0}, false},   // collinear counts as parallel
             {{0, 0}, {2, 0}, {3, -1}, {3, 1}, false},
         })
        EXPECT_EQ(VisionSystem::SegmentsCross(p, q, a, b), cross) << a.x << "," << a.y << " " << b.x << "," << b.y;
}

TEST_F(VisionFixture, LineOfSightFollowsWallsAndDoorLeaves) {
    // hall to lounge through the doorway: blocked while the door is closed
    const glm::vec2 hall{3, 5}, lounge{6, 5};
    EXPECT_FALSE(vision->LineOfSight(hall, lounge)) << "a closed door blocks from the start";
    Step();
    EXPECT_FALSE(vision->LineOfSight(hall, lounge)) << "a closed door blocks";
    OpenDoor(1);
    Step();
    EXPECT_TRUE(vision->LineOfSight(hall, lounge)) << "an open door no longer blocks";
    EXPECT_FALSE(vision->LineOfSight({3, 3}, {6, 3})) << "a wall blocks";
    EXPECT_TRUE(vision->ClearSight(hall, lounge));
}

TEST(VisionSystemSight, ALineTouchingAnOccludersEndPointIsBlocked) {
    Scene scene("Sight");
    auto* map = scene.CreateNode("Map")->AddComponent<MapRuntime>();
    map->visionSegments = {{1, 0, 1, 2}};
    auto* vision = scene.CreateNode("Vision")->AddComponent<VisionSystem>();
    vision->Init(map, nullptr, nullptr);
    EXPECT_FALSE(vision->LineOfSight({0, 2}, {2, 2})) << "grazes the end point";
    EXPECT_FALSE(vision->LineOfSight({0, 3}, {1, 2})) << "ends on the end point";
    EXPECT_FALSE(vision->LineOfSight({0, 1}, {2, 1}));
    EXPECT_TRUE(vision->LineOfSight({0, 2.01f}, {2, 2.01f}));
    EXPECT_TRUE(vision->LineOfSight({0, 0}, {0, 2}));
    EXPECT_TRUE(vision->LineOfSight({1, -1}, {1, -0.01f})) << "short of the segment, in line with it";
}

TEST_F(VisionFixture, CanSeeKeepsToTheConeExceptNearby) {
    const glm::vec2 eye{8, 5}, aim{1, 0};
    Look(eye, aim);
    Step();
    struct Case {
        glm::vec2 to;
        bool ignoreCone;
        float nearReach;
        bool seen;
    };
    const glm::vec2 behind = eye - aim * 1.0f;
    for (auto [to, ignore, reach, seen] : {
             Case{eye + aim * 3.0f, false, 0, true},
             {eye + Rotated(aim, 52) * 2.5f, false, 0, true},   // on the cone's edge
             {eye + Rotated(aim, -52) * 2.5f, false, 0, true},
             {eye + Rotated(aim, 53) * 2.5f, false, 0, false},
             {behind, false, 0, false},
             {behind, false, 1.3f, true},   // room clearing's reach
             {behind, false, 0.9f, false},
             {behind, true, 0, true},
             {{3, 5}, true, 0, false},   // in the hall, behind the wall
             {eye + aim * 30.0f, true, 100, false},
         })
        EXPECT_EQ(vision->CanSee(At(to), ignore, reach), seen) << to.x << "," << to.y << " reach " << reach;
}

TEST_F(VisionFixture, PointBehindIsLitInTheNearRingButOutsideTheConeBeyondIt) {
    const glm::vec2 eye{8, 5}, aim{1, 0};
    Look(eye, aim);
    Step();
    const Mesh* fan = vision->ViewFan();
    const VisibilityJob& job = vision->Job();
    ASSERT_EQ(fan->VertexCount(), 1 + 2 * static_cast<int>(job.Hits.size()));
    EXPECT_EQ(fan->TriangleCount(), 3 * static_cast<int>(job.Hits.size()));
    int behindRays = 0;
    for (size_t k = 0; k < job.Angles.size(); ++k) {
        glm::vec2 d{std::cos(job.Angles[k]), std::sin(job.Angles[k])};
        const Color32 inner = fan->Colors()[2 * k + 1], outer = fan->Colors()[2 * k + 2];
        EXPECT_GE(inner.r, 183) << "everything in sight within 2.3 m is lit";
        EXPECT_EQ(inner.g, 255);
        float off = glm::degrees(std::acos(std::clamp(glm::dot(d, aim), -1.0f, 1.0f)));
        if (off > 59.5f) {
            EXPECT_EQ(outer.r, 0) << "beyond the cone's soft edge";
        }
        if (off < 51.5f && job.Hits[k].z < 19) {
            EXPECT_EQ(outer.r, 255) << "inside the cone";
        }
        if (off > 170) {
            ++behindRays;
            EXPECT_GT(job.Hits[k].z, 1.0f) << "the point 1 m behind lies inside the fan";
            EXPECT_NEAR(glm::length(glm::vec2(fan->Vertices()[2 * k + 1]) - eye), 2.3f, 1e-4f);
        }
    }
    EXPECT_GT(behindRays, 0);
    // ...but the operator does not see it, unless it is within his near reach
    EXPECT_FALSE(vision->CanSee(At(eye - aim), false, 0));
    EXPECT_TRUE(vision->CanSee(At(eye - aim), false, 1.3f));
}

TEST_F(VisionFixture, ShortSightLinesIgnoreSmoke) {
    const glm::vec2 eye{8, 5};
    Look(eye, {1, 0});
    vision->Smoke->Add(At(eye));
    StepFor(3);
    ASSERT_TRUE(vision->Smoke->Any());
    EXPECT_TRUE(vision->ClearSight(eye, eye + glm::vec2(1.25f, 0)));
    EXPECT_TRUE(vision->ClearSight(eye, eye + glm::vec2(0, -1.2f)));
    EXPECT_FALSE(vision->ClearSight(eye, eye + glm::vec2(3, 0)));
    EXPECT_TRUE(vision->LineOfSight(eye, eye + glm::vec2(3, 0))) << "smoke is not an occluder";
    EXPECT_FALSE(vision->CanSee(At(eye + glm::vec2(3, 0)), true, 0));
    EXPECT_TRUE(vision->CanSee(At(eye + glm::vec2(1.2f, 0)), false, 0));
}

namespace {
/// Holds the under-door camera on a point while it is enabled, the way the operator does.
class Peeker final : public Component {
public:
    void Update() override { Game::Vision->SetPeek(eye, dir, amount); }
    glm::vec2 eye{0}, dir{1, 0};
    float amount = 1;
};
}   // namespace

TEST_F(VisionFixture, PeekCountsOnlyInTheFrameItWasSet) {
    Step();
    OpenDoor(1);
    Step();
    const glm::vec2 peekEye{3.7f, 5}, dir{1, 0};
    vision->SetPeek(peekEye, dir, 1);
    EXPECT_TRUE(vision->PeekSees(At({7, 5})));
    EXPECT_FALSE(vision->PeekSees(At({3.7f, 7.5f}))) << "more than 75° off its direction";
    EXPECT_FALSE(vision->PeekSees(At({12.5f, 5}))) << "beyond 8 m";
    EXPECT_FALSE(vision->PeekSees(At({7, 2.5f}))) << "behind the wall";
    vision->SetPeek(peekEye, dir, 0.4f);
    EXPECT_FALSE(vision->PeekSees(At({7, 5}))) << "too faint";
    vision->SetPeek(peekEye, {0, 0}, 1);   // too short: the last direction stays
    EXPECT_TRUE(vision->PeekSees(At({7, 5})));
    Step();
    EXPECT_FALSE(vision->PeekSees(At({7, 5}))) << "a peek set in an earlier frame counts no more";
    EXPECT_FALSE(vision->PeekBuilt()) << "nor is it drawn";

    auto* peeker = scene.CreateNode("Peeker")->AddComponent<Peeker>();
    peeker->eye = peekEye;
    Step();
    EXPECT_TRUE(vision->PeekBuilt());
    ASSERT_GT(vision->PeekFan()->VertexCount(), 420);
    // the camera's view fades out beyond 75° off its direction and towards its 8 m
    const Mesh* fan = vision->PeekFan();
    EXPECT_EQ(fan->Colors()[0], (Color32{255, 255, 0, 255}));
    for (int k = 1; k < fan->VertexCount(); ++k) {
        glm::vec2 p = glm::vec2(fan->Vertices()[k]) - peekEye;
        EXPECT_LE(glm::length(p), VisionSystem::PeekRange + 1e-3f);
        float off = glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(p), dir), -1.0f, 1.0f)));
        if (off > 85.5f) {
            EXPECT_EQ(fan->Colors()[k].r, 0);
        }
    }
    peeker->GetNode().SetActive(false);
    Step();
    EXPECT_FALSE(vision->PeekBuilt());
}

TEST_F(VisionFixture, OutdoorMeshCoversTheYard) {
    const Mesh* m = vision->OutdoorMesh();
    ASSERT_NE(m, nullptr);
    ASSERT_GT(m->VertexCount(), 0);
    float area = 0;
    const auto& v = m->Vertices();
    for (size_t i = 0; i + 3 < v.size() + 1; i += 4) area += (v[i + 2].x - v[i].x) * (v[i + 2].y - v[i].y);
    float outdoorCells = 0;
    for (uint8_t r : map->roomGrid) outdoorCells += map->rooms[r].outdoor ? 1 : 0;
    EXPECT_NEAR(area, outdoorCells * map->cellSize * map->cellSize, 1e-2f);
    for (const Color32& c : m->Colors()) EXPECT_EQ(c, (Color32{0, 0, 255, 255}));
}

// --- the fast computation against the plain one --------------------------------------------------

namespace {
struct ContentHouse {
    std::string name;
    BakedHouse house;
};

std::vector<ContentHouse> ContentHouses() {
    std::vector<ContentHouse> out;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(QB_SOURCE_DIR) + "/content/houses")) {
        if (entry.path().extension() != ".json") continue;
        Diagnostics d;
        BakedHouse h = HouseBaker::BakeFile(entry.path().string(), d);
        EXPECT_TRUE(d.Ok()) << entry.path();
        out.push_back({entry.path().stem().string(), std::move(h)});
    }
    return out;
}

/// The house's walls and its doors, each door swung by a random angle (a quarter of them closed).
std::vector<glm::vec4> Occluders(const BakedHouse& h, std::mt19937& rng) {
    std::vector<glm::vec4> segs = h.map.visionSegments;
    std::uniform_real_distribution<float> swing(-100, 100), pick(0, 1);
    for (const BakedDoor& d : h.doors) {
        float yaw = glm::radians(d.yaw + (pick(rng) < 0.25f ? 0 : swing(rng)));
        segs.push_back(
            {d.hinge.x, d.hinge.z, d.hinge.x + std::sin(yaw) * d.width, d.hinge.z + std::cos(yaw) * d.width});
    }
    return segs;
}
}   // namespace

TEST(VisibilityJob, FastAndPlainAgreeOnEveryAngleAndHitInEveryContentHouse) {
    std::vector<ContentHouse> houses = ContentHouses();
    ASSERT_GE(houses.size(), 4u);
    std::mt19937 rng(16);
    int eyes = 0;
    for (const ContentHouse& ch : houses) {
        const MapData& m = ch.house.map;
        // smoke: a few random blobs over the grid
        std::vector<uint8_t> smoke(static_cast<size_t>(m.gridW * m.gridH), 0);
        std::uniform_int_distribution<int> cx(0, m.gridW - 1), cz(0, m.gridH - 1);
        for (int blob = 0; blob < 6; ++blob) {
            int x0 = cx(rng), z0 = cz(rng);
            for (int z = z0 - 8; z <= z0 + 8; ++z)
                for (int x = x0 - 8; x <= x0 + 8; ++x)
                    if (m.InGrid(x, z) && (x - x0) * (x - x0) + (z - z0) * (z - z0) <= 64) smoke[m.Index(x, z)] = 1;
        }
        std::uniform_real_distribution<float> ex(m.worldRect.x, m.worldRect.XMax()),
            ez(m.worldRect.z, m.worldRect.ZMax());
        VisibilityJob fast, plain;
        std::vector<glm::vec4> segs;
        for (int i = 0; i < 500; ++i, ++eyes) {
            // the doors swing anew every other eye, in the same array: the fast method keeps
            // what it worked out of the segments only while they stay the same
            if (i % 2 == 0) {
                const std::vector<glm::vec4> swung = Occluders(ch.house, rng);
                segs.assign(swung.begin(), swung.end());
            }
            glm::vec2 eye{ex(rng), ez(rng)};
            if (i % 10 == 0 && !segs.empty()) {   // right on a wall, and at its end point
                const glm::vec4& s = segs[static_cast<size_t>(i) % segs.size()];
                eye = i % 20 == 0 ? glm::vec2(s.x, s.y) : glm::vec2((s.x + s.z) / 2, (s.y + s.w) / 2);
            }
            for (VisibilityJob* job : {&fast, &plain}) {
                job->Segs = segs.data();
                job->Count = static_cast<int>(segs.size());
                job->Eye = eye;
                job->Range = i % 3 == 0 ? 8.0f : 24.0f;
                job->Uniform = 420;
                job->Smoke = smoke.data();
                job->AnySmoke = i % 4 == 0;
                job->GridW = m.gridW;
                job->GridH = m.gridH;
                job->GridOrigin = m.gridOrigin;
                job->Cell = m.cellSize;
            }
            fast.Run();
            plain.RunPlain();
            ASSERT_EQ(fast.Angles.size(), plain.Angles.size()) << ch.name << " eye " << eye.x << "," << eye.y;
            ASSERT_EQ(fast.Hits.size(), plain.Hits.size());
            for (size_t k = 0; k < fast.Angles.size(); ++k) {
                ASSERT_EQ(fast.Angles[k], plain.Angles[k]) << ch.name << " ray " << k;
                const glm::vec3 a = fast.Hits[k], b = plain.Hits[k];
                ASSERT_NEAR(a.x, b.x, 1e-4f) << ch.name << " eye " << eye.x << "," << eye.y << " ray " << k;
                ASSERT_NEAR(a.y, b.y, 1e-4f) << ch.name << " eye " << eye.x << "," << eye.y << " ray " << k;
                ASSERT_NEAR(a.z, b.z, 1e-4f) << ch.name << " eye " << eye.x << "," << eye.y << " ray " << k;
            }
        }
    }
    EXPECT_GE(eyes, 2000);
}

TEST(VisibilityJob, CornerAnglesFollowAtan2InEveryOctant) {
    // both methods take their corner angles from it: a wrong octant would pass their agreement
    for (int i = 0; i < 3600; ++i) {
        const float a = glm::radians(i * 0.1f), r = i % 3 == 0 ? 0.02f : i % 3 == 1 ? 3 : 30;
        const float x = r * std::cos(a), y = r * std::sin(a);
        EXPECT_NEAR(VisibilityJob::Atan2(y, x), std::atan2(y, x), 5e-7f) << x << "," << y;
    }
    for (float x : {0.0f, -0.0f, 1.0f, -1.0f, 1e-30f})
        for (float y : {0.0f, -0.0f, 1.0f, -1.0f, 1e-30f}) {
            const float got = VisibilityJob::Atan2(y, x), want = std::atan2(y, x);
            EXPECT_NEAR(got, want, 5e-7f) << x << "," << y;
            EXPECT_EQ(std::signbit(got), std::signbit(want)) << x << "," << y;
        }
}

TEST(VisibilityJob, RaysStopAtTheNearestSegmentAndEndPointsGetThreeRays) {
    // a square room of 4 m around the eye, one wall with a gap
    std::vector<glm::vec4> segs = {{-2, -2, 2, -2}, {2, -2, 2, 2}, {2, 2, 0.5f, 2}, {-0.5f, 2, -2, 2}, {-2, 2, -2, -2}};
    VisibilityJob job;
    job.Segs = segs.data();
    job.Count = static_cast<int>(segs.size());
    job.Eye = {0, 0};
    job.Range = 24;
    job.Uniform = 420;
    job.Run();
    // 420 even rays and three for each of the ten end points
    ASSERT_EQ(job.Angles.size(), 420u + 30u);
    EXPECT_TRUE(std::is_sorted(job.Angles.begin(), job.Angles.end()));
    for (size_t k = 0; k < job.Angles.size(); ++k) {
        glm::vec2 d{std::cos(job.Angles[k]), std::sin(job.Angles[k])};
        float t = job.Hits[k].z;
        bool throughGap = d.y > 0 && std::fabs(d.x / d.y * 2) < 0.5f - 1e-3f;
        if (throughGap) {
            EXPECT_FLOAT_EQ(t, 24) << "through the gap the ray runs its full range";
        } else if (std::fabs(d.x / d.y * 2) > 0.5f + 1e-3f || d.y <= 0) {
            EXPECT_LE(t, 2 * std::sqrt(2.0f) + 1e-4f);
        }
        EXPECT_NEAR(job.Hits[k].x, d.x * t, 1e-4f);
        EXPECT_NEAR(job.Hits[k].y, d.y * t, 1e-4f);
    }
}
