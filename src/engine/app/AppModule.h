#pragma once
// An engine service that rides the frame loop beside the scenes: the renderer, the audio
// device, the UI canvases. The application calls the hooks in this order every frame:
// FeedInput (after the device's events, before the frame's input snapshot), BeginFrame (after
// input), Render (after the after-update pass), EndFrame (after deferred destroys, before the
// frame is shown).
#include <nlohmann/json_fwd.hpp>
#include <vector>

class Scene;

class AppModule {
public:
    virtual ~AppModule() = default;
    virtual const char* Name() const = 0;
    /// Raw device events pushed into Input here (a recorded script) are read by this frame.
    virtual void FeedInput() {}
    virtual void BeginFrame() {}
    virtual void Render(const std::vector<Scene*>& /*scenes*/) {}
    virtual void EndFrame() {}
    virtual void OnResize(int /*width*/, int /*height*/) {}
    virtual void OnPause(bool /*paused*/) {}
    virtual void AddStats(nlohmann::json& /*stats*/) {}   ///< keys for the --stats line
    virtual void Shutdown() {}                            ///< before the GL context goes
};
