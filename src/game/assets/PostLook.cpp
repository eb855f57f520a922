/*
 * Builds one post profile on the first call and returns the same pointer afterwards, so a change
 * made through it reaches every holder.
 */
#include "game/assets/PostLook.h"

#include "engine/render/PostProfile.h"

PostProfile* PostLook::Profile() {
    static PostProfile profile = [] {
        PostProfile p;
        Vignette v;
        v.intensity = 0.24f;
        v.smoothness = 0.42f;
        p.vignette = v;
        p.chromaticAberration = ChromaticAberration{};
        ColorAdjustments c;
        c.contrast = 6;
        p.colorAdjustments = c;
        return p;
    }();
    return &profile;
}
