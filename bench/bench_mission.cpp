// A whole mission frame in the largest house, played by the autoplay bot: the game runs headless
// without a GPU (no rendering), deployed straight into the mission, on a fixed step, and every
// frame after the warm-up is timed from its start to its end (game logic and physics), beside
// each system's own share. One iteration is one whole run; the figures are the counters:
// frame_p50_ms and frame_p99_ms, and <system>_p50_ms / <system>_p99_ms.
// Budget: the frame at most 2 ms at the median and 4 ms at the 99th percentile (release build);
// over_p50_ms / over_p99_ms say by how much a budget is missed (0 when met).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/app/AppModule.h"
#include "engine/core/Log.h"
#include "engine/core/SystemTimes.h"
#include "game/platform/GameMain.h"

namespace {
constexpr int WarmUp = 180;    // frames before timing: the deployment and the first sight lines
constexpr int Frames = 2400;   // 40 s of game time at 60 frames a second

using Clock = std::chrono::steady_clock;

/// Times every frame from the start of its input to its end.
struct FrameClock final : AppModule {
    static inline std::vector<double>* samples = nullptr;
    Clock::time_point start{};
    int frame = 0;
    const char* Name() const override { return "bench frame clock"; }
    void FeedInput() override { start = Clock::now(); }
    void EndFrame() override {
        if (++frame > WarmUp && samples)
            samples->push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
};

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

void BM_MissionFrame(benchmark::State& state) {
    // Settings and the profile go to a scratch folder, never to the user's.
    auto dir = std::filesystem::temp_directory_path() / "qb-bench-mission";
    std::filesystem::create_directories(dir);
    setenv("QB_CONFIG_DIR", (dir / "config").c_str(), 1);
    setenv("QB_DATA_DIR", (dir / "data").c_str(), 1);
    std::vector<double> samples;
    samples.reserve(Frames);
    nlohmann::json systems;
    for (auto _ : state) {
        samples.clear();
        FrameClock::samples = &samples;
        SystemTimes::Reset();
        AppConfig config = GameMain::Config();
        auto onStart = config.onStart;
        config.onStart = [onStart] {
            if (onStart) onStart();
            SystemTimes::Enable(true);
            App::AddModule(std::make_unique<FrameClock>());
        };
        std::string frames = std::to_string(Frames);
        std::vector<const char*> argv = {"bench",     "--headless", "--no-gpu", "--scene",      "MeridianOffices",
                                         "--deploy",  "--autoplay", "--frames", frames.c_str(), "--fixed-dt",
                                         "0.0166667", "--seed",     "1",        "--round-seed", "7"};
        int rc = App::Run(static_cast<int>(argv.size()), argv.data(), config);
        FrameClock::samples = nullptr;
        if (rc != 0) {
            state.SkipWithError("the game did not run");
            return;
        }
        systems = nlohmann::json::object();
        SystemTimes::Report(systems);
    }
    double p50 = Percentile(samples, 0.5), p99 = Percentile(samples, 0.99);
    state.counters["frames"] = static_cast<double>(samples.size());
    state.counters["frame_p50_ms"] = p50;
    state.counters["frame_p99_ms"] = p99;
    state.counters["over_p50_ms"] = std::max(0.0, p50 - 2.0);
    state.counters["over_p99_ms"] = std::max(0.0, p99 - 4.0);
    for (const auto& [name, times] : systems.items()) {
        if (!times.is_object()) continue;
        state.counters[name + "_p50_ms"] = times.value("p50", 0.0);
        state.counters[name + "_p99_ms"] = times.value("p99", 0.0);
    }
}
BENCHMARK(BM_MissionFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
}   // namespace
