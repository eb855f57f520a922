#pragma once
// A television left on: the picture cuts to a new colour and brightness every 0.25–2.6 s,
// eases there quickly, and shimmers with a smooth noise; the screen and the light it casts
// into the room follow it. The house loader gives every television one.
#include <glm/vec4.hpp>

#include "engine/render/PropertySheet.h"
#include "engine/scene/Component.h"

class Light;
class Renderer;

class TvFlicker final : public Component {
public:
    void Update() override;

    /// The picture at game time `t` after a frame of `dt`: what the screen and light show.
    void Step(float t, float dt);

    Light* glow = nullptr;        ///< the light the screen casts
    Renderer* screen = nullptr;   ///< the screen surface
    MaterialPropertyBlock block;
    glm::vec4 current{0.4f, 0.6f, 1, 1}, target{0.4f, 0.6f, 1, 1};
    float brightness = 0.7f, targetBrightness = 0.7f;
    float nextCut = 0;   ///< game time of the next change of picture
};
