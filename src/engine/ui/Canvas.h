#pragma once
// The root of one screen of UI, drawn as an overlay over the 3D frame. Its rect transform
// covers the whole screen in canvas units (screen pixels ÷ scale factor); everything below it
// is laid out in those units and drawn in hierarchy order (children after their parent, in
// sibling order). Canvases draw in ascending sortingOrder, ties in creation order.
//
// The scaler decides the scale factor:
//   ConstantPixelSize     the factor set by code (scaleFactor)
//   ScaleWithScreenSize   against referenceResolution, matching width (0) to height (1) in log space
//   ConstantPhysicalSize  screen dpi ÷ referenceDpi (fallbackDpi when the density is unknown)
#include <glm/vec2.hpp>
#include <vector>

#include "engine/scene/Component.h"

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };

class Canvas final : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;

    /// The effective scale factor for the current screen (at least 0.01).
    float ScaleFactor() const;
    /// The scale factor for a screen of w × h pixels at `dpi`.
    float ScaleFactorFor(float w, float h, float dpi) const;
    /// The canvas size in canvas units for the current screen.
    glm::vec2 CanvasSize() const;

    /// Enabled canvases of live scenes, in creation order.
    static const std::vector<Canvas*>& EnabledCanvases();

    // drawing
    int sortingOrder = 0;
    // scaler
    CanvasScaleMode scaleMode = CanvasScaleMode::ConstantPixelSize;
    float scaleFactor = 1;                       ///< ConstantPixelSize
    glm::vec2 referenceResolution{1920, 1080};   ///< ScaleWithScreenSize, canvas units
    float matchWidthOrHeight = 0;                ///< ScaleWithScreenSize: 0 width … 1 height
    float referenceDpi = 96;                     ///< ConstantPhysicalSize: dots per canvas unit × 96
    float fallbackDpi = 96;                      ///< ConstantPhysicalSize, when the screen does not say

private:
    bool listed_ = false;
};
