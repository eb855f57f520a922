#pragma once
// Clips everything below its node (drawing and pointer hits) to the node's screen rectangle,
// intersected with the masks above it. The clip is axis-aligned in screen space.
#include "engine/scene/Component.h"
#include "engine/ui/UiGeometry.h"

class RectMask final : public Component {
public:
    /// The screen rectangle this mask clips to (its node's screen bounds).
    UiRect ClipRect() const;
};
