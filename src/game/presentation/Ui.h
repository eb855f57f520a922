#pragma once
// The UI toolkit every screen is built with: the palette, the builders that create canvas
// nodes, images and labels with the game's standard settings, and the scales that size the
// mission HUD and full-page screens for the device.
//
// Images and labels made here are never pointer targets: HUD taps are hit-tested by the
// touch layer against the registered HudButton rectangles.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

class Font;
struct Sprite;

class Ui {
public:
    // palette (red, green, blue, alpha)
    static constexpr glm::vec4 Ink{0.93f, 0.94f, 0.92f, 1.0f};      ///< main text, glyphs
    static constexpr glm::vec4 Dim{0.93f, 0.94f, 0.92f, 0.55f};     ///< secondary text, idle rings
    static constexpr glm::vec4 Faint{0.93f, 0.94f, 0.92f, 0.22f};   ///< tertiary text, empty items
    static constexpr glm::vec4 Accent{1.0f, 0.74f, 0.26f, 1.0f};    ///< primary buttons, selection
    static constexpr glm::vec4 Clear{0.45f, 0.95f, 0.66f, 1.0f};    ///< success
    static constexpr glm::vec4 Danger{1.0f, 0.32f, 0.26f, 1.0f};    ///< threats, failure
    static constexpr glm::vec4 Shade{0.02f, 0.03f, 0.04f, 0.72f};   ///< dimming behind overlays

    /// The OpenType features every toolkit label has on: mark-to-base and mark-to-mark positioning.
    static inline const std::vector<std::string> Marks{"mark", "mkmk"};
    /// The density given with "-qbdpi", cached on the first read of Dpi(); ≤ 0 none.
    static inline float dpiOverride = -1;
    static inline bool dpiParsed = false;

    // builders
    /// A new empty canvas node under `parent` (not keeping a world position); its rect transform.
    static RectTransform* Node(::Node* parent, std::string name);
    static RectTransform* Node(RectTransform* parent, std::string name);
    /// Both anchors at `anchor` (0..1 of the parent box), then pivot, anchored position and size.
    static RectTransform* Place(RectTransform* r, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 pos, glm::vec2 size);
    /// Stretches `r` over its parent: anchors (0, 0) and (1, 1), both offsets zero.
    static RectTransform* Fill(RectTransform* r);
    /// A node with an image of `sprite` (none: a plain rectangle) in `color`.
    static Image* Img(RectTransform* parent, std::string name, const Sprite* sprite, glm::vec4 color);
    /// A node with a single-line label that may run past its box, the Marks features and a FitWidth.
    static Label* Text(RectTransform* parent, std::string name, Font* font, float size, glm::vec4 color,
                       TextAlign align, std::string_view value);

    // scales
    /// Screen density in dots per inch: the "-qbdpi" value when above 0, the screen's on a
    /// mobile platform, else 0.
    static float Dpi();
    /// Canvas scale of the 1728 × 1080 mission HUD: fitted to the screen, and on screens with a
    /// known density never taller than 3.1 inches; at least 0.1.
    static float ControlScale();
    /// Canvas scale of full-page screens: the screen height over 1080; at least 0.1.
    static float PageScale();
};
