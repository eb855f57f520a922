/*
 * Passes each drag step and the drag's end to the optional callbacks; the height is clamped to at
 * least 1 before dividing.
 */
#include "game/presentation/DragZone.h"

#include <algorithm>

#include "engine/core/Device.h"

void DragZone::OnDrag(PointerEventData& e) {
    if (dragged) dragged(e.delta.x * 1080.0f / static_cast<float>(std::max(Screen::height, 1)));
}

void DragZone::OnEndDrag(PointerEventData& /*e*/) {
    if (released) released();
}
