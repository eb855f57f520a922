#pragma once
// Covers every switch between the lobby and a mission: fades the screen to near-black with a
// caption, loads the next scene asynchronously while an ellipsis ticks after the caption,
// waits two frames and fades back in. One instance, made on first use, survives scene loads;
// its canvas lies above every other one and swallows input for the whole transition.
#include <string>
#include <vector>

#include "engine/scene/Component.h"

struct GameAssets;
class Canvas;
class CanvasGroup;
class Label;

class Fader final : public Component {
public:
    /// The one fader, created on first use.
    static Fader& Instance();
    /// A transition is running.
    static bool Busy();
    /// Starts a transition to `scene` unless one is running.
    static void Go(const std::string& scene, const std::string& caption);

    void Build();
    Sequence Run(std::string scene, std::string text);
    Sequence Fade(float to, float seconds);

    float group = 0;     ///< the canvas's group alpha, 0 invisible
    std::string label;   ///< the caption as shown
    bool busy = false;
    bool blocking = false;   ///< the group blocks pointer input

    static constexpr int SortingOrder = 900;

private:
    void Show(float alpha, const std::string& text, bool block);
    /// Switches off the outgoing scene's cameras, lights and canvases once the screen is black.
    void HideOutgoing();
    void ShowOutgoing();

    std::vector<Weak<Component>> hidden;   ///< what HideOutgoing switched off
    static inline Weak<Fader> instance;
    GameAssets* assets = nullptr;
    Canvas* canvas = nullptr;
    CanvasGroup* groupComponent = nullptr;
    Label* caption = nullptr;
};
