/*
 * Keeps a list of the enabled canvases and works out how many screen pixels make one canvas unit,
 * from which the canvas size follows.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Device.h"

namespace {
std::vector<Canvas*>& List() {
    static std::vector<Canvas*> canvases;
    return canvases;
}
}   // namespace

void Canvas::OnEnable() {
    // `listed_` prevents a second entry. Enabling appends, so a canvas turned off and on again
    // moves to the end.
    if (!listed_) List().push_back(this), listed_ = true;
}

void Canvas::OnDisable() {
    auto& l = List();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
    listed_ = false;
}

const std::vector<Canvas*>& Canvas::EnabledCanvases() { return List(); }

float Canvas::ScaleFactorFor(float w, float h, float dpi) const {
    float k = scaleFactor;
    switch (scaleMode) {
    case CanvasScaleMode::ConstantPixelSize: break;
    case CanvasScaleMode::ScaleWithScreenSize: {
        float lw = std::log2(std::max(w, 1.0f) / std::max(referenceResolution.x, 1.0f));
        float lh = std::log2(std::max(h, 1.0f) / std::max(referenceResolution.y, 1.0f));
        float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
        // Blends in log space: 3840 × 1080 against 1920 × 1080 gives lw = 1 and lh = 0, so a match
        // of 0.5 yields 2^0.5 ≈ 1.41.
        k = std::exp2(lw + (lh - lw) * m);
        break;
    }
    case CanvasScaleMode::ConstantPhysicalSize: k = (dpi > 0 ? dpi : fallbackDpi) / std::max(referenceDpi, 1.0f); break;
    }
    // Keeps the result finite and above zero, as CanvasSize() divides by it.
    return std::isfinite(k) ? std::max(k, 0.01f) : 1.0f;
}

float Canvas::ScaleFactor() const {
    return ScaleFactorFor(static_cast<float>(Screen::width), static_cast<float>(Screen::height), Screen::dpi);
}

glm::vec2 Canvas::CanvasSize() const {
    float k = ScaleFactor();
    return {Screen::width / k, Screen::height / k};
}
