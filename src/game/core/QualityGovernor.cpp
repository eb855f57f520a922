/*
 * Turns a smoothed frame time into a render scale and a shadow type, and can lengthen frames
 * artificially so that the reaction can be watched. Init picks and applies the starting level;
 * Update then maintains the average and, once per window, may have Step move the level by one and
 * apply it. The scale is a global in Graphics, which the load module samples at each frame's end.
 */
#include "game/core/QualityGovernor.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/app/App.h"
#include "engine/app/AppModule.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/scene/Time.h"
#include "game/actors/PlayerController.h"
#include "game/core/Game.h"
#include "game/core/Trace.h"

namespace {
using Clock = std::chrono::steady_clock;

/// Sleeps out the rest of each frame's floor and keeps the render scale in force at every
/// frame's end for --stats (the lowest one seen, and the last before the scene went).
class FrameLoad final : public AppModule {
public:
    explicit FrameLoad(double ms)
        : floor(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms))) {}
    const char* Name() const override { return "frame load"; }
    void FeedInput() override { start = Clock::now(); }
    void EndFrame() override {
        lowest = std::min(lowest, Graphics::renderScale);
        // The deadline counts from FeedInput, so work already done is part of the floor. A frame
        // past its deadline doesn't sleep.
        std::this_thread::sleep_until(start + floor);
    }
    void AddStats(nlohmann::json& stats) override {
        stats["load"] = {{"frame_ms", std::chrono::duration<double, std::milli>(floor).count()},
                         {"lowest_render_scale", std::round(lowest * 1000.0) / 1000.0}};
    }

private:
    Clock::duration floor;
    Clock::time_point start = Clock::now();
    float lowest = 1;
};
}   // namespace

void QualityGovernor::InstallLoad() {
    if (!CommandLine::Has("--load-ms")) return;
    std::string v = CommandLine::After("--load-ms").value_or("");
    double ms = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), ms);
    // Comparing the end pointer rejects trailing text such as "22.2ms". The finite check is needed
    // because from_chars also accepts "inf" and "nan".
    if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(ms) || ms <= 0 || ms > 1000) {
        QB_WARN("Quality", "--load-ms wants milliseconds in (0, 1000], not \"{}\"; no load", v);
        return;
    }
    QB_INFO("Quality", "artificial load: every frame takes at least {:.1f} ms", ms);
    App::AddModule(std::make_unique<FrameLoad>(ms));
}

void QualityGovernor::Init() {
    level = 0;
    if (Device::isMobilePlatform) {
        // Taking the longer side gives the same level in portrait and landscape.
        int m = std::max(Screen::width, Screen::height);
        level = m > 2600 ? 2 : m > 2000 ? 1 : 0;
    }
    baseLevel = level;
    Apply();
}

void QualityGovernor::Apply() {
    Graphics::renderScale = Scale();
    if (Game::Player && Game::Player->flashlight)
        Game::Player->flashlight->shadows = SoftShadows() ? LightShadows::Soft : LightShadows::Hard;
}

void QualityGovernor::Step(int by) {
    level += by;
    // Another step back up needs a full new run of calm windows.
    calm = 0;
    Apply();
    QB_INFO("Quality", "level {} (render scale {:.2f}) after a {:.1f} ms average frame", level, Scale(),
            average * 1000);
    Trace::Event("quality")
        .Add("level", level)
        .Add("scale", Scale())
        .Add("average_ms", average * 1000)
        .Add("clock", static_cast<float>(Time::unscaledTime));
}

void QualityGovernor::Update() {
    float dt = Time::unscaledDeltaTime;
    // Such frames count towards neither the average nor the window, so one long hitch can't cost a
    // level.
    if (dt <= 0 || dt > 0.25f) return;
    // Each frame closes 4% of the gap: a single 66.7 ms frame amid 16.7 ms ones lifts the average
    // only to about 18.7 ms.
    average += (dt - average) * 0.04f;
    timer += dt;
    if (timer < 2) return;
    timer = 0;
    // The bounds on level here and below keep it a valid index into Scales, as Step doesn't check.
    // Averages between about 17.1 and 20 ms change nothing but restart the calm count, which stops
    // the level flickering.
    if (average > 0.02f && level < 3) {
        Step(+1);
    } else if (average < 1 / 58.5f) {
        calm += 2;
        if (calm >= 24 && level > baseLevel) Step(-1);
    } else {
        calm = 0;
    }
}

// The scale is global and would otherwise carry over into the next scene.
void QualityGovernor::OnDestroy() { Graphics::renderScale = 1; }
