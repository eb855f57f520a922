// One frame of the mission HUD with every layer busy, on a mission of the small fixture house:
// the HUD's update (status, clocks, context buttons, throwables, fades, intel marks, the hit
// marker, the typed card, the banner), the labels' width fitting and the UI pass that lays the
// canvas out and batches it. The rest of the mission is stepped outside the timed region.
// Counters: UI draw calls and vertices of the frame, heap allocations of a steady frame (the
// card's typed text is copied into its label while it types; without the card there are none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "../tests/game/core/FixtureHouse.h"
#include "engine/core/Device.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/Time.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/UiBatcher.h"
#include "engine/ui/UiSystem.h"
#include "game/actors/EnemyBrain.h"
#include "game/actors/PlayerController.h"
#include "game/core/Game.h"
#include "game/core/GameBootstrap.h"
#include "game/core/GameFlow.h"
#include "game/core/Round.h"
#include "game/presentation/FitWidth.h"
#include "game/presentation/Hud.h"
#include "game/presentation/Ui.h"
#include "game/progression/Profile.h"
#include "game/world/DoorController.h"

// Every allocation of the process goes through here, so a steady HUD frame can be shown to make none.
namespace {
std::atomic<uint64_t> allocations{0};
}
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* malloc(size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
void* calloc(size_t a, size_t b) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(a, b);
}
void* realloc(void* p, size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
}

namespace {
struct Mission {
    Scene scene{"BenchHud"};
    std::string dir = (std::filesystem::temp_directory_path() / "qb_bench_hud").string();
    std::vector<FitWidth*> fits;

    Mission() {
        std::filesystem::create_directories(dir);
        setenv("QB_DATA_DIR", dir.c_str(), 1);
        setenv("QB_CONFIG_DIR", dir.c_str(), 1);
        SettingsStore::Reload();
        Profile::Forget();
        Screen::width = 1728, Screen::height = 1080;
        Screen::safeArea = {0, 0, 1728, 1080};
        Round r;
        r.map = "fixture";
        r.seed = 99;
        r.situation = Situation::HostageClock;
        Round::SetCurrent(r);
        Time::Reset();
        Input::Reset();
        fixture::BuildHouse(scene);
        Camera* camera = scene.CreateNode("Main Camera")->AddComponent<Camera>();
        camera->main = true;
        Node* node = scene.CreateNode("Bootstrap");
        node->SetActive(false);
        node->AddComponent<GameBootstrap>()->mainCamera = camera;
        node->SetActive(true);
        Step();
        Game::Flow->Deploy();
        for (int i = 0; i < 80; ++i) Step();
        Game::Flow->OnShotsFired();   // the hostage clock runs
        Collect(Game::Hud->NodePtr());
    }
    ~Mission() {
        scene.Clear();
        Game::Reset();
        Round::ClearCurrent();
    }
    void Collect(Node* n) {
        if (auto* f = n->GetComponent<FitWidth>()) fits.push_back(f);
        for (size_t i = 0; i < n->ChildCount(); ++i) Collect(n->Child(i));
    }
    void Step(float dt = 1.0f / 60) {
        Time::Advance(dt);
        Input::BeginFrame();
        while (Time::fixedDeltaTime > 0 && Time::fixedTimeAccumulator >= Time::fixedDeltaTime) {
            scene.FixedStep(Time::fixedDeltaTime);
            Time::fixedTimeAccumulator -= Time::fixedDeltaTime;
        }
        scene.RunUpdate();
        scene.RunSequences();
        scene.RunLateUpdate();
        scene.RunAfterLateUpdate();
        scene.FlushDestroyed();
    }
    /// Every layer busy: a door near, a hostage near, marks, a marker, a banner, a card.
    void Busy(int frame) {
        Hud& hud = *Game::Hud;
        PlayerController& op = *Game::Player;
        // the numbers change with the events (every 20th frame), as they do in play
        op.Mag = 7 + (frame / 20) % 3;
        op.Health = 30 + static_cast<float>((frame / 20) % 5);
        if (!Game::Map->doors.empty()) {
            op.NearDoor = Game::Map->doors[1];
            for (DoorController* d : Game::Map->doors) d->TrapKnown = true;
        }
        float until = static_cast<float>(Time::time) + 3;
        for (EnemyBrain* e : Game::Enemies) e->SpottedUntil = until, e->SeenByPlayer = false;
        if (frame % 20 == 0) {
            hud.Callout("CONTACT FRONT", Ui::Danger);
            hud.HitMarker(op.Position() + glm::vec3(1, 1, 2), frame % 40 == 0);
            hud.DamageFrom({1, 0, 0});
            hud.AmmoPickedUp(12);
            hud.ContactFlash();
        }
        if (hud.bannerHold <= 0) hud.Banner("HOSTAGE CLOCK", "Find them before the time runs out.", 100);
        if (hud.cardT < 0) hud.MissionCard("FIXTURE", std::string(180, 'x'));
    }
};

void BM_HudFrame(benchmark::State& state) {
    Mission m;
    m.Busy(0);
    m.Step();
    Hud& hud = *Game::Hud;
    if (!hud.GameplayVisible() || !hud.btnKick->Shown() || !hud.trapMarks[0]->GetNode().ActiveSelf() ||
        !hud.spotMarks[0]->GetNode().ActiveSelf()) {
        state.SkipWithError("the HUD is not fully busy");
        return;
    }
    UiBatcher batcher;
    int frame = 0;
    size_t calls = 0, vertices = 0;
    uint64_t allocs = 0, frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        m.Busy(frame++);
        Time::Advance(1.0f / 60);
        // the frames that start an event (texts replaced) are not the steady state
        bool steady = frame % 20 != 1;
        uint64_t before = allocations.load(std::memory_order_relaxed);
        state.ResumeTiming();
        Game::Hud->Update();
        for (FitWidth* f : m.fits) f->LateUpdate();
        UiSystem::Build(batcher, Screen::width, Screen::height);
        state.PauseTiming();
        if (steady && frame > 100) allocs += allocations.load(std::memory_order_relaxed) - before, ++frames;
        state.ResumeTiming();
        calls = batcher.List().commands.size();
        vertices = batcher.List().vertices.size();
        benchmark::DoNotOptimize(calls);
    }
    state.counters["ui_draw_calls"] = static_cast<double>(calls);
    state.counters["ui_vertices"] = static_cast<double>(vertices);
    state.counters["allocs"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);
}   // namespace
