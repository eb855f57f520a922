// What the operator sees, per frame: the visibility computation by the plain method (every ray
// against every nearby segment) and by the bucketed one, side by side in every content house,
// with the eye in each indoor room in turn, without and with smoke; the ratio of the two, timed
// eye by eye in turns so that a busy machine slows both alike; and the whole vision update
// on the largest house (occluders, smoke, both fans, the mesh fill, the texture passes' command
// recording).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Shader.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "game/world/DoorController.h"
#include "game/world/HouseLoader.h"
#include "game/world/MapRuntime.h"
#include "game/world/VisibilityJob.h"
#include "game/world/VisionSystem.h"

namespace {
const char* kScenes[] = {"HarbourFlat", "CanalRow", "BirchLane",       "LindenCourt",
                         "QuarryRoad",  "Ashgrove", "MeridianOffices", "HollowEnd"};

/// One house's occluders (walls and closed doors), its indoor room centres and, for each of them,
/// a smoke grid with one full cloud (3.2 m) centred 4 m to the east of it: smoke thrown ahead.
struct Setup {
    std::unique_ptr<BakedHouse> house;
    std::vector<glm::vec4> segs;
    std::vector<glm::vec2> eyes;
    std::vector<std::vector<uint8_t>> smoke;   ///< per eye
};

const Setup* Load(const char* scene) {
    static std::vector<std::pair<std::string, std::unique_ptr<Setup>>> cache;
    for (auto& [name, s] : cache)
        if (name == scene) return s.get();
    auto s = std::make_unique<Setup>();
    s->house = HouseLoader::Read(HouseLoader::FileOf(scene));
    if (!s->house) return nullptr;
    const MapData& m = s->house->map;
    s->segs = m.visionSegments;
    for (const BakedDoor& d : s->house->doors) {
        float yaw = glm::radians(d.yaw);
        s->segs.push_back(
            {d.hinge.x, d.hinge.z, d.hinge.x + std::sin(yaw) * d.width, d.hinge.z + std::cos(yaw) * d.width});
    }
    for (const RoomInfo& r : m.rooms)
        if (!r.outdoor && !r.rects.empty()) s->eyes.push_back(r.center);
    for (glm::vec2 e : s->eyes) {
        std::vector<uint8_t>& grid = s->smoke.emplace_back(static_cast<size_t>(m.gridW * m.gridH), 0);
        for (int z = 0; z < m.gridH; ++z)
            for (int x = 0; x < m.gridW; ++x) {
                glm::vec3 c = m.CellCenter(x, z);
                glm::vec2 d{c.x - e.x - 4.0f, c.z - e.y};
                if (d.x * d.x + d.y * d.y < 3.2f * 3.2f) grid[m.Index(x, z)] = 1;
            }
    }
    return cache.emplace_back(scene, std::move(s)).second.get();
}

/// A job over the house's segments and smoke grid, as the vision fan sets it up; the eye and its
/// smoke are set per run.
void Prepare(VisibilityJob& job, const Setup& s, bool smoke) {
    const MapData& m = s.house->map;
    job.Segs = s.segs.data();
    job.Count = static_cast<int>(s.segs.size());
    job.Range = 24;
    job.Uniform = 420;
    job.AnySmoke = smoke;
    job.GridW = m.gridW;
    job.GridH = m.gridH;
    job.GridOrigin = m.gridOrigin;
    job.Cell = m.cellSize;
}

void Visibility(benchmark::State& state, bool fast) {
    const char* scene = kScenes[state.range(0)];
    const bool smoke = state.range(1) != 0;
    const Setup* s = Load(scene);
    if (!s || s->eyes.empty()) {
        state.SkipWithError("no baked houses; build the houses target first");
        return;
    }
    VisibilityJob job;
    Prepare(job, *s, smoke);
    size_t i = 0, rays = 0;
    for (auto _ : state) {
        size_t e = i++ % s->eyes.size();
        job.Eye = s->eyes[e];
        job.Smoke = s->smoke[e].data();
        if (fast)
            job.Run();
        else
            job.RunPlain();
        rays += job.Hits.size();
        benchmark::DoNotOptimize(job.Hits.data());
    }
    state.SetLabel(std::string(scene) + (smoke ? " smoke" : ""));
    state.counters["rays"] = benchmark::Counter(static_cast<double>(rays) / static_cast<double>(state.iterations()));
    state.counters["segments"] = static_cast<double>(s->segs.size());
}

void VisibilityPlain(benchmark::State& state) { Visibility(state, false); }
void VisibilityFast(benchmark::State& state) { Visibility(state, true); }
BENCHMARK(VisibilityPlain)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(VisibilityFast)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1}})->Unit(benchmark::kMicrosecond);

/// The two methods side by side, robust to a noisy machine: eye after eye both run in turn, several
/// rounds over the eyes, and each keeps its quickest time per eye; `speedup` is the sum of the plain method's quickest
/// times over the eyes divided by that of the bucketed one's. `plain_us` and `fast_us`: the mean
/// over the eyes of the quickest times.
void Speedup(benchmark::State& state) {
    const char* scene = kScenes[state.range(0)];
    const bool smoke = state.range(1) != 0;
    const Setup* s = Load(scene);
    if (!s || s->eyes.empty()) {
        state.SkipWithError("no baked houses; build the houses target first");
        return;
    }
    VisibilityJob plain, fast;
    for (VisibilityJob* job : {&plain, &fast}) Prepare(*job, *s, smoke);
    using Clock = std::chrono::steady_clock;
    auto timed = [](VisibilityJob& job, bool isFast) {
        const Clock::time_point start = Clock::now();
        if (isFast)
            job.Run();
        else
            job.RunPlain();
        benchmark::DoNotOptimize(job.Hits.data());
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    };
    const size_t eyes = s->eyes.size();
    std::vector<double> bestPlain(eyes, INFINITY), bestFast(eyes, INFINITY);
    constexpr int kTurns = 8;
    for (auto _ : state) {
        for (int turn = 0; turn < kTurns; ++turn)
            for (size_t e = 0; e < eyes; ++e) {
                for (VisibilityJob* job : {&plain, &fast}) {
                    job->Eye = s->eyes[e];
                    job->Smoke = s->smoke[e].data();
                }
                bestPlain[e] = std::min(bestPlain[e], timed(plain, false));
                bestFast[e] = std::min(bestFast[e], timed(fast, true));
            }
    }
    double sumPlain = 0, sumFast = 0;
    for (size_t e = 0; e < eyes; ++e) sumPlain += bestPlain[e], sumFast += bestFast[e];
    state.SetLabel(std::string(scene) + (smoke ? " smoke" : ""));
    state.counters["plain_us"] = sumPlain / static_cast<double>(eyes);
    state.counters["fast_us"] = sumFast / static_cast<double>(eyes);
    state.counters["speedup"] = sumPlain / sumFast;
}
BENCHMARK(Speedup)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1}})->Unit(benchmark::kMillisecond);

/// The vision system's whole after-update of one frame on the largest house, eye walking from
/// room to room, with a peek every other frame and smoke in the second variant.
void VisionUpdate(benchmark::State& state) {
    auto house = HouseLoader::Read(HouseLoader::FileOf("MeridianOffices"));
    if (!house) {
        state.SkipWithError("no baked houses; build the houses target first");
        return;
    }
    Scene scene("Bench", false);
    MapRuntime* map = HouseLoader::BuildScene(scene, *house);
    scene.Activate();
    auto* vision = scene.CreateNode("Vision")->AddComponent<VisionSystem>();
    vision->Init(map, Shader::Find("visionFan"), Shader::Find("visionBlend"));
    std::vector<glm::vec2> eyes;
    for (const RoomInfo& r : map->rooms)
        if (!r.outdoor && !r.rects.empty()) eyes.push_back(r.center);
    if (state.range(0) != 0)
        for (glm::vec2 e : eyes) vision->Smoke->Add({e.x + 2, 0, e.y});
    Time::deltaTime = Time::unscaledDeltaTime = 1.0f / 60;
    size_t i = 0;
    for (auto _ : state) {
        ++Time::frameCount;
        glm::vec2 e = eyes[i++ % eyes.size()];
        vision->SetView({e.x, 1.6f, e.y}, {std::cos(0.1f * i), 0, std::sin(0.1f * i)});
        if (i % 2 == 0) vision->SetPeek(e + glm::vec2(0.5f, 0), {1, 0}, 1);
        vision->LateUpdate();
        benchmark::DoNotOptimize(vision->ViewFan());
    }
    state.SetLabel(state.range(0) ? "MeridianOffices smoke" : "MeridianOffices");
    scene.Clear();
}
BENCHMARK(VisionUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
}   // namespace
