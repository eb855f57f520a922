/*
 * Drives one frame by calling the host and the scenes in a fixed order. Each phase finishes for
 * all scenes before the next begins, and destroyed objects are flushed only after rendering, so
 * they still exist while the frame is drawn.
 */
#include "engine/scene/FrameStep.h"

#include "engine/core/SystemTimes.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

int FrameStep::RunFixedSteps(const std::vector<Scene*>& scenes) {
    static const int physics = SystemTimes::Label("physics");
    QB_TIME_SCOPE(physics);
    int steps = 0;
    // With a step of 0.02 and 0.05 owed, two steps run and about 0.01 stays for the next frame. A
    // step of zero or less is excluded because it would never reduce the debt.
    while (Time::fixedDeltaTime > 0 && Time::fixedTimeAccumulator >= Time::fixedDeltaTime) {
        if (steps >= MaxFixedSteps) {
            Time::fixedTimeAccumulator = 0;
            break;
        }
        ++steps;
        for (Scene* s : scenes) s->FixedStep(Time::fixedDeltaTime);
        Time::fixedTimeAccumulator -= Time::fixedDeltaTime;
    }
    return steps;
}

void FrameStep::Run(float realSeconds, FrameHost& host) {
    // The frame's scene list keeps its storage: the loop allocates nothing once warm.
    static std::vector<Scene*> scenes;
    Time::Advance(realSeconds);
    host.PumpEvents();
    host.FeedInput();
    Input::BeginFrame();
    host.BeginFrame();

    scenes.clear();
    host.CollectScenes(scenes);
    RunFixedSteps(scenes);
    for (Scene* s : scenes) s->RunUpdate();
    for (Scene* s : scenes) s->RunSequences();
    for (Scene* s : scenes) s->RunLateUpdate();
    for (Scene* s : scenes) s->RunAfterLateUpdate();
    {
        static const int render = SystemTimes::Label("render");
        QB_TIME_SCOPE(render);
        host.Render(scenes);
    }
    for (Scene* s : scenes) s->FlushDestroyed();
    host.EndFrame();
    SystemTimes::EndFrame();
}
