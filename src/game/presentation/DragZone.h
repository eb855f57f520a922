#pragma once
// Turns pointer drags on its node (a full-screen invisible image) into horizontal drag
// amounts in units of a 1080-pixel-high screen, so a drag turns a model the same on every
// screen. The lobby turns the operator figure with it.
#include <functional>

#include "engine/scene/Component.h"
#include "engine/ui/PointerEvents.h"

class DragZone final : public Component, public IDragHandler, public IEndDragHandler {
public:
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

    std::function<void(float)> dragged;   ///< horizontal movement × 1080 / screen height
    std::function<void()> released;       ///< the drag ended
};
