// The two halves of the loop's scene switches, without drawing: building the lobby scene (its
// house, the bootstrap with the stage, the operator figure and the whole interface) and a
// mission scene (the house and every mission system), as the fader's load does them.
#include <benchmark/benchmark.h>

#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "game/core/Game.h"
#include "game/core/GameBootstrap.h"
#include "game/lobby/LobbyBootstrap.h"
#include "game/progression/Profile.h"
#include "game/world/HouseBehaviours.h"
#include "game/world/HouseLoader.h"

namespace {
void Build(benchmark::State& state, const char* sceneName) {
    auto house = HouseLoader::Read(HouseLoader::FileOf(sceneName));
    if (!house) {
        state.SkipWithError("no baked houses; build the houses target first");
        return;
    }
    HouseBehaviours::SetBootstrap(
        "GameBootstrap", [](Node& node, Camera& camera) { node.AddComponent<GameBootstrap>()->mainCamera = &camera; });
    HouseBehaviours::SetBootstrap("LobbyBootstrap", [](Node& node, Camera& camera) {
        node.AddComponent<LobbyBootstrap>()->mainCamera = &camera;
    });
    Profile::Data().howToSeen = true;
    for (auto _ : state) {
        Scene scene("Bench", false);
        benchmark::DoNotOptimize(HouseLoader::BuildScene(scene, *house));
        scene.Activate();   // the bootstrap builds everything here
        state.counters["roots"] = static_cast<double>(scene.RootCount());
        state.counters["flow"] = Game::Flow != nullptr;
        scene.Clear();
        Game::Reset();
    }
}

void LobbySceneLoad(benchmark::State& state) { Build(state, "Lobby"); }
BENCHMARK(LobbySceneLoad)->Unit(benchmark::kMillisecond);

void MissionSceneLoad(benchmark::State& state) { Build(state, "HarbourFlat"); }
BENCHMARK(MissionSceneLoad)->Unit(benchmark::kMillisecond);
}   // namespace
