// Steady frames make no heap allocations. This program replaces the global allocator with one
// that counts what the main thread asks for, runs the game headless without a GPU in a house,
// and reads the count frame by frame once the scene has warmed up.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "engine/app/App.h"
#include "game/platform/GameMain.h"

namespace {
std::atomic<int64_t> allocations{0};
std::thread::id mainThread;

void* Allocate(std::size_t n, std::size_t align = 0) {
    if (std::this_thread::get_id() == mainThread) allocations.fetch_add(1, std::memory_order_relaxed);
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
    if (std::this_thread::get_id() == mainThread) allocations.fetch_add(1, std::memory_order_relaxed);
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

std::vector<int64_t> RunFrames(const char* scene, bool overview, int frames) {
    std::vector<int64_t> perFrame;
    perFrame.reserve(static_cast<size_t>(frames) + 8);   // the meter itself must not allocate
    Meter::perFrame = &perFrame;
    AppConfig config = GameMain::Config();
    auto start = config.onStart;
    config.onStart = [start] {
        if (start) start();
        App::AddModule(std::make_unique<Meter>());
    };
    std::string count = std::to_string(frames);
    std::vector<const char*> argv = {"test",     "--headless",  "--no-gpu",   "--scene",  scene,
                                     "--frames", count.c_str(), "--fixed-dt", "0.0166667"};
    if (overview) argv.push_back("--overview");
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
