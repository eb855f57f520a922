/*
 * Each input handler and the per-frame update work out a shift for the content and write it to the
 * content's anchored position. Overshoot is the shared test: it measures the content in the view's
 * units and tells how far a proposed shift would leave it past an edge. OnBeginDrag stores the
 * start points that OnDrag measures from. LateUpdate samples the speed while the drag lasts and,
 * once OnEndDrag has cleared the flag, runs the spring or the inertia from that speed.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Time.h"
#include "engine/ui/RectTransform.h"

RectTransform* ScrollView::View() const { return viewport ? viewport : RectTransform::Of(NodePtr()); }

glm::vec2 ScrollView::ScreenToViewVector(glm::vec2 px) const {
    RectTransform* v = View();
    if (!v) return px;
    return v->LocalToScreen().Inverse().ApplyVector(px);
}

// Goes from content to screen to view units, so the content need not be a direct child of the
// view. With no view or no content the result is a default rectangle.
UiRect ScrollView::ContentBounds() const {
    RectTransform* v = View();
    if (!v || !content) return {};
    UiAffine toView = v->LocalToScreen().Inverse() * content->LocalToScreen();
    return toView.Bounds(content->Rect());
}

glm::vec2 ScrollView::Overshoot(glm::vec2 delta) const {
    RectTransform* v = View();
    if (!v || !content) return {0, 0};
    UiRect view = v->Rect(), c = ContentBounds();
    c.x += delta.x, c.y += delta.y;
    glm::vec2 out{0, 0};
    for (int axis = 0; axis < 2; ++axis) {
        float vMin = view.Min()[axis], vMax = view.Max()[axis];
        float cMin = c.Min()[axis], cMax = c.Max()[axis];
        float cSize = cMax - cMin, vSize = vMax - vMin;
        if (cSize <= vSize) {
            // Short content rests against the view's top (y) or left (x) edge.
            out[axis] = axis == 1 ? cMax - vMax : cMin - vMin;
        } else if (cMin > vMin) {
            // Content larger than the view can leave a gap at one end only: positive here for the
            // low end, negative below for the high end.
            out[axis] = cMin - vMin;
        } else if (cMax < vMax) {
            out[axis] = cMax - vMax;
        }
    }
    // A locked axis reports no overshoot, so neither the spring nor the clamp moves it.
    if (!horizontal) out.x = 0;
    if (!vertical) out.y = 0;
    return out;
}

void ScrollView::MoveContent(glm::vec2 delta) {
    if (!content) return;
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    if (delta == glm::vec2(0)) return;
    // The locked axes are zeroed first, so that the overshoot is that of the move really made.
    if (movementType == ScrollMovement::Clamped) delta -= Overshoot(delta);
    // The content moves in its parent's units; the view's units are assumed to match (same scale).
    content->SetAnchoredPosition(content->AnchoredPosition() + delta);
}

void ScrollView::OnBeginDrag(PointerEventData& e) {
    RectTransform* v = View();
    // A second pointer cannot take over a drag that is under way.
    if (!content || !v || dragging_) return;
    dragging_ = true;
    dragPointer_ = e.pointerId;
    velocity_ = {0, 0};
    pointerStart_ = v->ScreenToLocal(e.pressPosition);   // the content keeps to the finger from the press
    contentStart_ = prevPosition_ = content->AnchoredPosition();
}

void ScrollView::OnDrag(PointerEventData& e) {
    RectTransform* v = View();
    if (!dragging_ || e.pointerId != dragPointer_ || !v) return;
    // Measured from the press and not from the last event, so rounding does not add up and the
    // content returns when the finger does.
    glm::vec2 drag = v->ScreenToLocal(e.position) - pointerStart_;
    if (!horizontal) drag.x = 0;
    if (!vertical) drag.y = 0;
    glm::vec2 want = contentStart_ + drag;
    glm::vec2 now = content->AnchoredPosition();
    if (movementType != ScrollMovement::Unrestricted) {
        // Overshoot expects a shift from where the content is now, hence the difference and not
        // the wanted position.
        glm::vec2 over = Overshoot(want - now);
        want -= over;
        if (movementType == ScrollMovement::Elastic) {
            // Past an edge the content follows the finger less and less.
            glm::vec2 viewSize = v->Rect().Size();
            for (int axis = 0; axis < 2; ++axis)
                if (over[axis] != 0) {
                    float size = std::max(viewSize[axis], 1.0f);
                    // Approaches the view size but never reaches it: 100 units past the edge of a
                    // 200 unit view show as about 43.
                    float rubber = (1 - 1 / (std::abs(over[axis]) * 0.55f / size + 1)) * size;
                    want[axis] += std::copysign(rubber, over[axis]);
                }
        }
    }
    content->SetAnchoredPosition(want);
}

void ScrollView::OnEndDrag(PointerEventData& e) {
    // The velocity is kept here, because LateUpdate carries it on as inertia.
    if (e.pointerId != dragPointer_) return;
    dragging_ = false;
    dragPointer_ = -2;
}

void ScrollView::OnScroll(PointerEventData& e) {
    glm::vec2 d = e.scrollDelta;
    // The wheel scrolls the only axis there is; wheel up moves the content down (towards its top).
    if (vertical && !horizontal) d = {0, d.y != 0 ? d.y : d.x};
    // A plain vertical wheel also drives a horizontal view: (0, 3) becomes (3, 0).
    if (horizontal && !vertical) d = {d.x != 0 ? d.x : d.y, 0};
    glm::vec2 delta{d.x * scrollSensitivity, -d.y * scrollSensitivity};
    if (movementType == ScrollMovement::Elastic) {
        // The wheel never pulls past an edge.
        MoveContent(delta - Overshoot(delta));
    } else {
        // Clamped content is still held at the edge, by MoveContent itself.
        MoveContent(delta);
    }
    velocity_ = {0, 0};
}

void ScrollView::LateUpdate() {
    if (!content) return;
    float dt = Time::unscaledDeltaTime;
    if (dt <= 0) return;
    glm::vec2 pos = content->AnchoredPosition();
    if (dragging_) {
        // Track the drag speed for the release.
        glm::vec2 v = (pos - prevPosition_) / dt;
        // Smooths over several frames: at 0.02 s a fifth of the difference is taken, from 0.1 s on
        // all of it.
        velocity_ = velocity_ + (v - velocity_) * std::min(1.0f, dt * 10);
        prevPosition_ = pos;
        return;
    }
    glm::vec2 over = Overshoot({0, 0});
    glm::vec2 delta{0, 0};
    for (int axis = 0; axis < 2; ++axis) {
        if (movementType == ScrollMovement::Elastic && over[axis] != 0) {
            // Critically damped return to the edge over `elasticity` seconds.
            float x = over[axis];
            float& sv = springVelocity_[axis];
            // An elasticity of 0.1 gives 20 per second; the floor avoids a division by zero.
            float omega = 2 / std::max(elasticity, 1e-3f);
            float e = std::exp(-omega * dt);
            float temp = (sv + omega * x) * dt;
            float nx = (x + temp) * e;
            // Position and speed follow the exact spring solution, so a long frame stays stable.
            // The new position must be computed before this line overwrites the speed.
            sv = (sv - omega * temp) * e;
            // The curve only nears the edge, so the last hundredth of a unit is cut off to let the
            // content rest.
            if (std::abs(nx) < 0.01f) nx = 0, sv = 0;
            delta[axis] = nx - x;
            velocity_[axis] = 0;
        } else if (inertia) {
            springVelocity_[axis] = 0;
            // The power makes the decay independent of frame rate: a rate of 0.135 leaves about
            // 0.37 of the speed after half a second.
            velocity_[axis] *= std::pow(decelerationRate, dt);
            if (std::abs(velocity_[axis]) < 1) velocity_[axis] = 0;
            delta[axis] = velocity_[axis] * dt;
        } else {
            velocity_[axis] = 0;
        }
    }
    if (delta != glm::vec2(0)) {
        if (movementType == ScrollMovement::Clamped) {
            // MoveContent shortens the move but not the speed, so the speed into an edge is
            // dropped here.
            glm::vec2 clampOver = Overshoot(delta);
            if (clampOver.x != 0) velocity_.x = 0;
            if (clampOver.y != 0) velocity_.y = 0;
        }
        MoveContent(delta);
    }
    prevPosition_ = content->AnchoredPosition();
}

glm::vec2 ScrollView::NormalizedPosition() {
    RectTransform* v = View();
    if (!v || !content) return {0, 0};
    UiRect view = v->Rect(), c = ContentBounds();
    glm::vec2 out;
    for (int axis = 0; axis < 2; ++axis) {
        float range = c.Size()[axis] - view.Size()[axis];
        // With a view of 0..100 and content of -50..250 the range is 200 and the result 0.25.
        // Content that fits gives 0.
        out[axis] = range <= 0 ? 0 : std::clamp((view.Min()[axis] - c.Min()[axis]) / range, 0.0f, 1.0f);
    }
    return out;
}

void ScrollView::SetNormalizedPosition(glm::vec2 p) {
    RectTransform* v = View();
    if (!v || !content) return;
    UiRect view = v->Rect(), c = ContentBounds();
    glm::vec2 delta{0, 0};
    for (int axis = 0; axis < 2; ++axis) {
        float range = c.Size()[axis] - view.Size()[axis];
        if (range <= 0) continue;
        float wantMin = view.Min()[axis] - std::clamp(p[axis], 0.0f, 1.0f) * range;
        delta[axis] = wantMin - c.Min()[axis];
    }
    // The limits are lifted for this one move, so that a locked axis can be set from code too, and
    // put back right after.
    bool h = horizontal, vv = vertical;
    horizontal = vertical = true;
    auto type = movementType;
    movementType = ScrollMovement::Unrestricted;
    MoveContent(delta);
    movementType = type, horizontal = h, vertical = vv;
    velocity_ = {0, 0};
}
