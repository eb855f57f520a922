#pragma once
// Scrolls a content rectangle inside a viewport by dragging and with the mouse wheel:
// inertia after a release, elastic or clamped edges. Put it on the viewport's node (which
// usually also holds a RectMask and a touch-catching image) and set `content`.
#include <glm/vec2.hpp>

#include "engine/scene/Component.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiGeometry.h"

class RectTransform;

enum class ScrollMovement { Unrestricted, Elastic, Clamped };

class ScrollView final : public Component,
                         public IBeginDragHandler,
                         public IDragHandler,
                         public IEndDragHandler,
                         public IScrollHandler {
public:
    void LateUpdate() override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;

    /// 0..1 on each axis: 0 shows the content's left / bottom end, 1 its right / top end.
    glm::vec2 NormalizedPosition();
    void SetNormalizedPosition(glm::vec2 p);
    glm::vec2 Velocity() const { return velocity_; }
    void StopMovement() { velocity_ = {0, 0}; }

    RectTransform* content = nullptr;
    RectTransform* viewport = nullptr;   ///< this node's rectangle when not set
    bool horizontal = true, vertical = true;
    ScrollMovement movementType = ScrollMovement::Elastic;
    float elasticity = 0.1f;   ///< s to spring back
    bool inertia = true;
    float decelerationRate = 0.135f;   ///< velocity kept per second
    float scrollSensitivity = 1;       ///< canvas units per wheel step

private:
    RectTransform* View() const;
    UiRect ContentBounds() const;                 ///< content rectangle in viewport-local units
    glm::vec2 Overshoot(glm::vec2 delta) const;   ///< how far bounds + delta lie outside the view
    void MoveContent(glm::vec2 delta);
    glm::vec2 ScreenToViewVector(glm::vec2 px) const;

    bool dragging_ = false;
    int dragPointer_ = -2;
    glm::vec2 velocity_{0};
    glm::vec2 prevPosition_{0};
    glm::vec2 pointerStart_{0}, contentStart_{0};
    glm::vec2 springVelocity_{0};
};
