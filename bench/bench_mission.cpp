// A whole mission frame in the largest house, played by the autoplay bot: the game runs headless
// without a GPU (on the GL-less render device), deployed straight into the mission, on a fixed
// step, and every frame after the warm-up is timed from its start to its end, beside each
// system's own share. One iteration is one whole run; the figures are the counters.
//   BM_MissionFrame       the bot's own round (seed 7), as a player meets the house.
//   BM_MissionPressure    the forced fight (MissionPressure.h): twelve hostiles engaged, the
//                         reinforcement wave landing at the start of the timed frames.
// logic_p50_ms / logic_p99_ms: game logic and physics, the frame without its render pass and
// without the bot (it stands for the player's hands; its own time is bot_p50_ms / bot_p99_ms);
// frame_p50_ms / frame_p99_ms: the whole frame, rendering on the GL-less device included (the
// bot left out the same way);
// <system>_p50_ms / <system>_p99_ms: each system's own time (input, operator, hostiles, vision,
// rooms, walls, effects, audio, hud, motors, physics, render...); other_p50_ms / other_p99_ms:
// what the logic spends outside every named system (the scene's sequences, scene loading, the
// input devices, the UI's layout); cpu_p50_ms / cpu_p99_ms: the main thread's CPU time for the
// whole frame (render pass and bot included), which no other process on the machine can inflate:
// an upper bound of the logic's own work when a busy machine preempts the wall-clock figures.
// Budget: logic at most 2 ms at the median and 4 ms at the 99th percentile (release build);
// over_p50_ms / over_p99_ms say by how much it is missed (0 when met).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "MissionPressure.h"
#include "engine/app/App.h"
#include "engine/app/AppModule.h"
#include "engine/core/Log.h"
#include "engine/core/SystemTimes.h"
#include "game/platform/GameMain.h"

namespace {
constexpr int WarmUp = 180;    // frames before timing: the deployment and the first sight lines
constexpr int Frames = 2400;   // 40 s of game time at 60 frames a second

using Clock = std::chrono::steady_clock;

double ThreadCpuMs();

/// Times every frame from the start of its input to its end, with and without its render pass.
struct FrameClock final : AppModule {
    static inline std::vector<double>* whole = nullptr;
    static inline std::vector<double>* logic = nullptr;
    static inline int warmUp = WarmUp;
    Clock::time_point start{};
    int frame = 0;
    int render = SystemTimes::Label("render");
    int bot = SystemTimes::Label("bot");
    static inline std::vector<double>* other = nullptr;
    static inline std::vector<double>* cpu = nullptr;
    double cpuStart = 0;
    const char* Name() const override { return "bench frame clock"; }
    void FeedInput() override {
        start = Clock::now();
        cpuStart = ThreadCpuMs();
    }
    void EndFrame() override {
        // The systems' own figures cover the timed frames only.
        if (++frame == warmUp) SystemTimes::Reset();
        if (frame <= warmUp || !whole || !logic) return;
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (cpu) cpu->push_back(ThreadCpuMs() - cpuStart);
        ms -= SystemTimes::Running(bot);
        whole->push_back(ms);
        double game = ms - SystemTimes::Running(render);
        logic->push_back(game);
        double named = 0;
        for (int label : Named()) named += SystemTimes::Running(label);
        if (other) other->push_back(std::max(0.0, game - named));
    }
    static const std::vector<int>& Named() {
        static const std::vector<int> labels = [] {
            std::vector<int> out;
            for (const char* name : {"input", "operator", "hostiles", "hostages", "vision", "rooms", "walls", "camera",
                                     "effects", "audio", "hud", "flow", "motors", "physics"})
                out.push_back(SystemTimes::Label(name));
            return out;
        }();
        return labels;
    }
};

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

void RunMission(benchmark::State& state, bool pressure) {
    // Settings and the profile go to a scratch folder, never to the user's.
    auto dir = std::filesystem::temp_directory_path() / "qb-bench-mission";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    setenv("QB_CONFIG_DIR", (dir / "config").c_str(), 1);
    setenv("QB_DATA_DIR", (dir / "data").c_str(), 1);
    std::vector<double> whole, logic, other, cpu;
    cpu.reserve(Frames);
    whole.reserve(Frames);
    logic.reserve(Frames);
    other.reserve(Frames);
    FrameClock::Named();
    nlohmann::json systems;
    for (auto _ : state) {
        whole.clear();
        logic.clear();
        other.clear();
        cpu.clear();
        FrameClock::cpu = &cpu;
        FrameClock::whole = &whole;
        FrameClock::logic = &logic;
        FrameClock::other = &other;
        // The forced fight's wave lands over its first five seconds: those are part of the run.
        FrameClock::warmUp = pressure ? 60 : WarmUp;
        SystemTimes::Reset();
        MissionPressure::Reset();
        Round::ClearCurrent();
        AppConfig config = GameMain::Config();
        auto onStart = config.onStart;
        config.onStart = [onStart, pressure] {
            if (onStart) onStart();
            SystemTimes::Enable(true);
            if (pressure) {
                MissionPressure::ForceRound();
                App::AddModule(std::make_unique<MissionPressure>());
            }
            App::AddModule(std::make_unique<FrameClock>());
        };
        std::string frames = std::to_string(Frames);
        std::vector<const char*> argv = {"bench",     "--headless", "--no-gpu", "--scene",      MissionPressure::Scene,
                                         "--deploy",  "--autoplay", "--frames", frames.c_str(), "--fixed-dt",
                                         "0.0166667", "--seed",     "1"};
        if (!pressure) {
            argv.push_back("--round-seed");
            argv.push_back("7");
        }
        int rc = App::Run(static_cast<int>(argv.size()), argv.data(), config);
        FrameClock::whole = FrameClock::logic = FrameClock::other = FrameClock::cpu = nullptr;
        if (rc != 0) {
            state.SkipWithError("the game did not run");
            return;
        }
        systems = nlohmann::json::object();
        SystemTimes::Report(systems);
    }
    double p50 = Percentile(logic, 0.5), p99 = Percentile(logic, 0.99);
    state.counters["frames"] = static_cast<double>(logic.size());
    state.counters["logic_p50_ms"] = p50;
    state.counters["logic_p99_ms"] = p99;
    state.counters["frame_p50_ms"] = Percentile(whole, 0.5);
    state.counters["frame_p99_ms"] = Percentile(whole, 0.99);
    state.counters["cpu_p50_ms"] = Percentile(cpu, 0.5);
    state.counters["cpu_p99_ms"] = Percentile(cpu, 0.99);
    state.counters["other_p50_ms"] = Percentile(other, 0.5);
    state.counters["other_p99_ms"] = Percentile(other, 0.99);
    state.counters["over_p50_ms"] = std::max(0.0, p50 - 2.0);
    state.counters["over_p99_ms"] = std::max(0.0, p99 - 4.0);
    if (pressure) {
        int n = std::max(1, MissionPressure::playFrames);
        state.counters["hostiles"] = MissionPressure::peakHostiles;
        state.counters["engaged_peak"] = MissionPressure::peakEngaged;
        state.counters["engaged_mean"] = static_cast<double>(MissionPressure::engagedFrames) / n;
        state.counters["play_frames"] = MissionPressure::playFrames;
    }
    for (const auto& [name, times] : systems.items()) {
        if (!times.is_object()) continue;
        state.counters[name + "_p50_ms"] = times.value("p50", 0.0);
        state.counters[name + "_p99_ms"] = times.value("p99", 0.0);
    }
}

void BM_MissionFrame(benchmark::State& state) { RunMission(state, false); }
void BM_MissionPressure(benchmark::State& state) { RunMission(state, true); }
// Five whole runs each, the counters given as their median (and spread): one run's 99th
// percentile moves with whatever else the machine is doing.
BENCHMARK(BM_MissionFrame)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MissionPressure)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
}   // namespace
