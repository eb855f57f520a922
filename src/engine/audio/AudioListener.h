#pragma once
// The ears of the scene: sounds are heard from this node's position, turned with its rotation
// (+x right, +y up, +z ahead). The latest enabled listener is the one that hears; with none,
// sounds are heard from the world's origin facing +z. An AudioLowPassFilter on the listener's
// node filters everything that is heard.
//
// The master volume and the pause are the whole mix's (the same as AudioSystem's).
#include "engine/scene/Component.h"

class AudioListener final : public Component {
public:
    ~AudioListener() override;
    void OnEnable() override;
    void OnDisable() override;

    static void SetVolume(float volume);   ///< master volume 0..1, at once
    static float Volume();
    /// Pauses every sound except those with `ignoreListenerPause`; false resumes them.
    static void SetPaused(bool paused);
    static bool Paused();
};
