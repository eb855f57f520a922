// Walking paths on the largest house: searches between random walkable cells, and goals that
// no walk reaches, each with the heap allocations it makes (none once the work arrays exist).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "game/actors/NavGrid.h"
#include "game/world/HouseLoader.h"
#include "game/world/MapRuntime.h"

namespace {
std::atomic<int64_t> allocations{0};
}   // namespace

// Every allocation is counted; the replacements keep to malloc and free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {
const MapData* Largest() {
    static std::unique_ptr<BakedHouse> house = HouseLoader::Read(HouseLoader::FileOf("MeridianOffices"));
    return house ? &house->map : nullptr;
}

std::vector<glm::vec3> WalkableCells(const MapData& m) {
    std::vector<glm::vec3> cells;
    for (int z = 0; z < m.gridH; ++z)
        for (int x = 0; x < m.gridW; ++x)
            if (m.Walkable(x, z)) cells.push_back(m.CellCenter(x, z));
    return cells;
}

void FindPath(benchmark::State& state) {
    const MapData* m = Largest();
    if (!m) {
        state.SkipWithError("no baked houses; build the houses target first");
        return;
    }
    std::vector<glm::vec3> cells = WalkableCells(*m);
    std::mt19937 rng(26);
    std::uniform_int_distribution<size_t> pick(0, cells.size() - 1);
    std::vector<std::pair<glm::vec3, glm::vec3>> pairs(512);
    for (auto& p : pairs) p = {cells[pick(rng)], cells[pick(rng)]};
    std::vector<glm::vec3> path;
    path.reserve(256);
    NavGrid::Ensure(*m);
    size_t i = 0, found = 0, points = 0;
    int64_t before = allocations.load();
    for (auto _ : state) {
        const auto& [from, to] = pairs[i++ % pairs.size()];
        if (NavGrid::FindPath(*m, from, to, path)) ++found;
        points += path.size();
    }
    state.counters["allocs/search"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.counters["points"] = static_cast<double>(points) / static_cast<double>(state.iterations());
}
BENCHMARK(FindPath)->Unit(benchmark::kMicrosecond);

/// A goal walled in on the far side of the house: answered from the walk grid's regions.
void UnreachableGoal(benchmark::State& state) {
    const MapData* largest = Largest();
    if (!largest) {
        state.SkipWithError("no baked houses; build the houses target first");
        return;
    }
    MapData m = *largest;
    std::vector<glm::vec3> cells = WalkableCells(m);
    glm::vec3 from = cells.front(), goal = cells.back();
    GridCell g = m.CellOf(goal);
    // a ring of blocked cells at radius 10 around the goal: the goal's pocket is cut off
    for (int dz = -10; dz <= 10; ++dz)
        for (int dx = -10; dx <= 10; ++dx)
            if (std::max(std::abs(dx), std::abs(dz)) == 10 && m.InGrid(g.x + dx, g.z + dz))
                m.walkGrid[m.Index(g.x + dx, g.z + dz)] = 1;
    std::vector<glm::vec3> path;
    path.reserve(256);
    NavGrid::Ensure(m);
    int64_t searches = NavGrid::Searches(), before = allocations.load();
    size_t found = 0;
    for (auto _ : state) found += NavGrid::FindPath(m, from, goal, path) ? 1 : 0;
    state.counters["allocs/search"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
    state.counters["searched"] =
        static_cast<double>(NavGrid::Searches() - searches) / static_cast<double>(state.iterations());
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(UnreachableGoal)->Unit(benchmark::kMicrosecond);
}   // namespace
