/*
 * Blends the profiles of enabled volumes into one set of effect values. Volumes enter a registry
 * when enabled and leave it when disabled or destroyed; Resolve picks the usable ones, sorts them
 * by priority and folds each into an initially empty profile with BlendIn.
 */
#include "engine/render/PostProfile.h"

#include <algorithm>
#include <glm/common.hpp>

#include "engine/core/StableSort.h"
#include "engine/render/Registry.h"

void PostProfile::BlendIn(const PostProfile& over, float w) {
    w = std::clamp(w, 0.0f, 1.0f);
    if (over.vignette) {
        // An effect not yet present starts from its neutral defaults, so it fades in: intensity
        // 0.4 at weight 0.5 gives 0.2, and a later volume with 1.0 at weight 0.25 moves that to
        // 0.4.
        Vignette base = vignette.value_or(Vignette{});
        const Vignette& o = *over.vignette;
        base.intensity = glm::mix(base.intensity, o.intensity, w);
        base.smoothness = glm::mix(base.smoothness, o.smoothness, w);
        base.color = glm::mix(base.color, o.color, w);
        base.center = glm::mix(base.center, o.center, w);
        vignette = base;
    }
    if (over.chromaticAberration) {
        ChromaticAberration base = chromaticAberration.value_or(ChromaticAberration{});
        base.intensity = glm::mix(base.intensity, over.chromaticAberration->intensity, w);
        chromaticAberration = base;
    }
    if (over.colorAdjustments) {
        ColorAdjustments base = colorAdjustments.value_or(ColorAdjustments{});
        const ColorAdjustments& o = *over.colorAdjustments;
        base.postExposure = glm::mix(base.postExposure, o.postExposure, w);
        base.contrast = glm::mix(base.contrast, o.contrast, w);
        base.saturation = glm::mix(base.saturation, o.saturation, w);
        base.colorFilter = glm::mix(base.colorFilter, o.colorFilter, w);
        colorAdjustments = base;
    }
}

// An effect can be present yet neutral, so values are tested, not just presence.
bool PostProfile::Active() const {
    if (vignette && vignette->intensity > 0) return true;
    if (chromaticAberration && chromaticAberration->intensity > 0) return true;
    if (colorAdjustments) {
        auto& c = *colorAdjustments;
        if (c.postExposure != 0 || c.contrast != 0 || c.saturation != 0 || c.colorFilter != glm::vec4(1)) return true;
    }
    return false;
}

// Covers a volume destroyed while still registered, as Resolve dereferences the registry's raw
// pointers.
PostVolume::~PostVolume() { Registry<PostVolume>::Remove(this, registryIndex_); }
void PostVolume::OnEnable() { Registry<PostVolume>::Add(this, registryIndex_); }
void PostVolume::OnDisable() { Registry<PostVolume>::Remove(this, registryIndex_); }

PostProfile PostVolume::Resolve() {
    // Being shared by all calls, the list must be cleared first; its pointers are only meant for
    // the current call.
    static std::vector<PostVolume*> volumes;   // keeps its storage: resolved every frame
    volumes.clear();
    for (PostVolume* v : Registry<PostVolume>::Items())
        if (v->profile && v->weight > 0 && v->ActiveAndEnabled()) volumes.push_back(v);
    // Ascending order lets the highest priority blend last; at weight 1 it fully replaces the
    // values of the effects it holds.
    StableSortSmall(volumes.begin(), volumes.end(), [](auto* a, auto* b) { return a->priority < b->priority; });
    PostProfile out;
    for (PostVolume* v : volumes) out.BlendIn(*v->profile, v->weight);
    return out;
}
