// Steady frames make no heap allocations. This program replaces the global allocator with one
// that counts what the main thread asks for, charged to the system running at the time (the
// scope timers' label), runs the game headless without a GPU in a house, and reads the count
// frame by frame once the scene has warmed up.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "../../../bench/MissionPressure.h"
#include "engine/app/App.h"
#include "engine/core/SystemTimes.h"
#include "engine/scene/Time.h"
#include "game/platform/GameMain.h"

namespace {
std::atomic<int64_t> allocations{0};
std::thread::id mainThread;
// Per system label; the last slot takes what runs under no label (the engine, the bot, sequences).
constexpr int Labels = 64;
std::array<std::atomic<int64_t>, Labels + 1> bySystem{};

void Count() {
    if (std::this_thread::get_id() != mainThread) return;
    allocations.fetch_add(1, std::memory_order_relaxed);
    int label = SystemTimes::Current();
    bySystem[label >= 0 && label < Labels ? static_cast<size_t>(label) : Labels].fetch_add(1,
                                                                                           std::memory_order_relaxed);
}

void* Allocate(std::size_t n, std::size_t align = 0) {
    Count();
    if (n == 0) n = 1;
    void* p =
        align > alignof(std::max_align_t) ? std::aligned_alloc(align, (n + align - 1) / align * align) : std::malloc(n);
    if (!p) throw std::bad_alloc();
    return p;
}
}   // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) { return Allocate(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return Allocate(n, static_cast<std::size_t>(a)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    Count();
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {
/// Reads the allocation count at the end of every frame.
struct Meter final : AppModule {
    static inline std::vector<int64_t>* perFrame = nullptr;
    int64_t last = 0;
    const char* Name() const override { return "allocation meter"; }
    void EndFrame() override {
        int64_t now = allocations.load();
        if (perFrame) perFrame->push_back(now - last);
        last = now;
    }
};

/// From frame `from` on, counts per system the allocations and the frames that made any: in
/// steady frames, and apart in the frames of an event of the fight and the two after it.
struct SystemMeter final : AppModule {
    static inline int from = -1;
    static inline int steadyFrames = 0, eventFrames = 0;
    static inline std::array<int64_t, Labels + 1> total{}, frames{}, atEvents{}, last{};
    int frame = 0;
    const char* Name() const override { return "system allocation meter"; }
    void EndFrame() override {
        bool event = static_cast<int64_t>(Time::frameCount) - MissionPressure::lastEvent <= 2;
        if (++frame > from) ++(event ? eventFrames : steadyFrames);
        for (size_t i = 0; i < last.size(); ++i) {
            int64_t now = bySystem[i].load(), made = now - last[i];
            last[i] = now;
            if (frame <= from || made == 0) continue;
            if (event) {
                atEvents[i] += made;
                continue;
            }
            total[i] += made;
            ++frames[i];
        }
    }
};

std::vector<int64_t> RunFrames(const char* scene, bool overview, int frames, bool pressure = false) {
    std::vector<int64_t> perFrame;
    perFrame.reserve(static_cast<size_t>(frames) + 8);   // the meter itself must not allocate
    Meter::perFrame = &perFrame;
    AppConfig config = GameMain::Config();
    auto start = config.onStart;
    config.onStart = [start, pressure] {
        if (start) start();
        if (pressure) {
            SystemTimes::Enable(true);   // the scope timers name the running system
            MissionPressure::ForceRound();
            App::AddModule(std::make_unique<MissionPressure>());
            App::AddModule(std::make_unique<SystemMeter>());
        }
        App::AddModule(std::make_unique<Meter>());
    };
    std::string count = std::to_string(frames);
    std::vector<const char*> argv = {"test",     "--headless",  "--no-gpu",   "--scene",  scene,
                                     "--frames", count.c_str(), "--fixed-dt", "0.0166667"};
    if (overview) argv.push_back("--overview");
    if (pressure) {
        argv.push_back("--deploy");
        argv.push_back("--autoplay");
        argv.push_back("--seed");
        argv.push_back("1");
    }
    mainThread = std::this_thread::get_id();
    EXPECT_EQ(App::Run(static_cast<int>(argv.size()), argv.data(), config), 0);
    Meter::perFrame = nullptr;
    return perFrame;
}
}   // namespace

TEST(SteadyFrames, AHouseFrameAllocatesNothingOnceWarm) {
    // The largest house, with its mission flow, camera, UI and audio running; two seconds of
    // warm-up, then every frame is counted.
    const int warmUp = 120, frames = 240;
    std::vector<int64_t> perFrame = RunFrames("MeridianOffices", false, frames);
    ASSERT_EQ(perFrame.size(), static_cast<size_t>(frames));
    int64_t total = 0;
    std::string list;
    for (int i = warmUp; i < frames; ++i) {
        total += perFrame[i];
        if (perFrame[i] != 0) list += " frame " + std::to_string(i) + ": " + std::to_string(perFrame[i]);
    }
    EXPECT_EQ(total, 0) << "allocations in steady frames:" << list;
}

TEST(SteadyFrames, TheForcedFightAllocatesNothingInTheGameSystemsOnceWarm) {
    // Twelve hostiles engaged, the reinforcement wave landed, the bot fighting: after six
    // seconds of warm-up, six seconds are counted system by system. The frames of an event (a
    // hostile going down into a ragdoll or giving up his gun, a room cleared and called out)
    // are counted apart; every other frame allocates nothing in the game systems.
    const int warmUp = 360, frames = 720;
    SystemMeter::from = warmUp;
    std::vector<int64_t> perFrame = RunFrames(MissionPressure::Scene, false, frames, true);
    SystemTimes::Enable(false);
    ASSERT_EQ(perFrame.size(), static_cast<size_t>(frames));
    EXPECT_GE(MissionPressure::peakHostiles, 12);
    EXPECT_GE(MissionPressure::peakEngaged, 10);
    EXPECT_GE(SystemMeter::steadyFrames, (frames - warmUp) / 2);
    const char* game[] = {"input", "operator", "hostiles", "hostages", "vision", "rooms",
                          "walls", "camera",   "effects",  "audio",    "hud",    "flow"};
    std::string table;
    auto row = [&](const std::string& name, size_t slot) {
        table += "  " + name + ": " + std::to_string(SystemMeter::total[slot]) + " in " +
                 std::to_string(SystemMeter::frames[slot]) + " steady frames; " +
                 std::to_string(SystemMeter::atEvents[slot]) + " at events\n";
    };
    for (const char* name : game) row(name, static_cast<size_t>(SystemTimes::Label(name)));
    for (const char* name : {"physics", "render"}) row(name, static_cast<size_t>(SystemTimes::Label(name)));
    row("(engine, bot, sequences)", Labels);
    std::cout << "allocations per system, " << SystemMeter::steadyFrames << " steady frames and "
              << SystemMeter::eventFrames << " event frames:\n"
              << table;
    for (const char* name : game)
        EXPECT_EQ(SystemMeter::total[static_cast<size_t>(SystemTimes::Label(name))], 0)
            << name << " allocates in steady frames:\n"
            << table;
}
