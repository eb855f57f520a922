#pragma once
// Shrinks a single-line label until it fits its box, never below 60 % of its designed size
// (beyond that it overflows). Runs after all per-frame updates and measures only when the
// text or the box width changed, so a static label costs one comparison a frame.
#include <string>

#include "engine/scene/Component.h"

class Label;

class FitWidth final : public Component {
public:
    void Awake() override;
    void LateUpdate() override;

    Label* text = nullptr;   ///< the label on this node
    float size = 0;          ///< the designed font size, captured on the first pass
    std::string fitted;      ///< the text last fitted
    float width = 0;         ///< the box width last fitted
};
