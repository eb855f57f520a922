#pragma once
// One tappable on-screen button of the HUD: its box (whose screen rectangle the touch layer
// hit-tests), its ring, glyph and optional caption, what a tap does, and the press pulse that
// makes it jump to 112 % and shrink back within 1/6 s.
#include <functional>
#include <glm/vec2.hpp>

class RectTransform;
class Image;
class Label;

class HudButton {
public:
    /// Shows or hides the button's node; nothing when it already is so.
    void SetVisible(bool v);
    /// Advances the press pulse by `dt` unscaled seconds; the owner calls it every frame.
    void Tick(float dt);
    /// The node and its ancestors are shown.
    bool Shown() const;
    /// The screen point (px) lies in the button's screen rectangle.
    bool Contains(glm::vec2 screen) const;

    RectTransform* rect = nullptr;   ///< the button's box
    Image* ring = nullptr;           ///< recoloured by owners to show state
    Image* glyph = nullptr;          ///< may be absent
    Label* label = nullptr;          ///< optional caption
    std::function<void()> onPress;
    bool enabled = true;    ///< a disabled button ignores taps but stays visible
    float pressPulse = 0;   ///< 0..1; 1 on each accepted tap
    float scale = 1;        ///< base scale of the node
};
