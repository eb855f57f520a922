#pragma once
// Sample scenes of the sandbox. Each file registers its own:
//     QB_SAMPLE(render) { scene.CreateNode("Floor")->AddComponent<…>(); }
// and `sandbox --scene render` builds it.
#include <functional>
#include <string>

#include "engine/scene/Scene.h"

namespace Samples {
void Register(const std::string& name, std::function<void(Scene&)> build);
}

struct SampleRegistrar {
    SampleRegistrar(const char* name, void (*build)(Scene&)) { Samples::Register(name, build); }
};

#define QB_SAMPLE(name)                                                        \
    static void Sample_##name(Scene& scene);                                   \
    static const SampleRegistrar sampleRegistrar_##name(#name, Sample_##name); \
    static void Sample_##name([[maybe_unused]] Scene& scene)
