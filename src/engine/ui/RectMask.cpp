/*
 * Returns the node's screen bounds, or a default rectangle without a RectTransform.
 */
#include "engine/ui/RectMask.h"

#include "engine/ui/RectTransform.h"

UiRect RectMask::ClipRect() const {
    auto* r = RectTransform::Of(NodePtr());
    return r ? r->ScreenRect() : UiRect{};
}
