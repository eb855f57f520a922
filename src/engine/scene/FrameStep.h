#pragma once
// One frame of the loop, the same for the application and for the tests' scene fixture:
//   time → device events → scripted input → input snapshot → services' frame start and the
//   scene loading step → fixed physics steps (at most MaxFixedSteps) → Update → sequences →
//   LateUpdate → after-update services → render → deferred destroys → services' frame end.
// The host supplies what differs between the two: where events come from, which scenes run,
// how the frame is drawn.
#include <vector>

class Scene;

class FrameHost {
public:
    virtual ~FrameHost() = default;
    /// The device's event queue (window, keyboard, touch...), after the clock advanced.
    virtual void PumpEvents() {}
    /// Scripted input: raw device events pushed into Input here are read by this very frame.
    virtual void FeedInput() {}
    /// After the frame's input snapshot: services' frame start, the scene loading step.
    virtual void BeginFrame() {}
    /// The scenes taking part in this frame, asked once the loading step ran. Fill `out`
    /// (it arrives empty and keeps its storage from frame to frame).
    virtual void CollectScenes(std::vector<Scene*>& out) = 0;
    virtual void Render(const std::vector<Scene*>& /*scenes*/) {}
    /// After deferred destroys, before the frame is shown.
    virtual void EndFrame() {}
};

struct FrameStep {
    /// A frame catches up at most this many fixed steps and forgets the rest of the debt, so a
    /// long hitch never snowballs into longer frames.
    static constexpr int MaxFixedSteps = 16;

    /// Runs one frame with `realSeconds` of real time.
    static void Run(float realSeconds, FrameHost& host);
    /// The fixed steps the game time owes; returns how many ran.
    static int RunFixedSteps(const std::vector<Scene*>& scenes);
};
