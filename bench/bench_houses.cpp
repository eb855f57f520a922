// Loading a house scene: reading the largest baked house and building it into a scene (nodes,
// batched meshes, colliders, doors, windows, the map), the work behind a lobby-to-mission load.
#include <benchmark/benchmark.h>

#include "engine/scene/Scene.h"
#include "game/world/HouseLoader.h"
#include "game/world/MapRuntime.h"

namespace {
const char* kLargest = "MeridianOffices";

void ReadBakedHouse(benchmark::State& state) {
    std::string file = HouseLoader::FileOf(kLargest);
    if (file.empty()) {
        state.SkipWithError("no baked houses; build the houses target first");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(HouseLoader::Read(file));
}
BENCHMARK(ReadBakedHouse)->Unit(benchmark::kMillisecond);

void BuildHouseScene(benchmark::State& state) {
    auto house = HouseLoader::Read(HouseLoader::FileOf(kLargest));
    if (!house) {
        state.SkipWithError("no baked houses; build the houses target first");
        return;
    }
    for (auto _ : state) {
        Scene scene("Bench", false);
        benchmark::DoNotOptimize(HouseLoader::BuildScene(scene, *house));
        scene.Activate();
        scene.Clear();
    }
}
BENCHMARK(BuildHouseScene)->Unit(benchmark::kMillisecond);
}   // namespace
