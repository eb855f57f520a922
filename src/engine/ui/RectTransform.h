#pragma once
// The rectangle of a canvas node: anchors (fractions of the parent's box), a pivot, an
// anchored position and a size delta, as canvas units. Every UI node carries one.
//
// Layout is resolved on demand and cached: reading a rectangle recomputes only what a setter,
// a node transform change (rotation and scale of the node apply about the pivot) or the
// canvas scale has made stale since the last read. The node's own local position is not used.
//
//   anchor box   = parent box corners lerped by anchorMin / anchorMax
//   size         = anchor box size + sizeDelta
//   pivot point  = lerp(anchor box, pivot) + anchoredPosition      (in the parent's local units)
//   local rect   = size placed so that the pivot sits at the local origin
#include <cstdint>
#include <glm/vec2.hpp>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/UiGeometry.h"

class Canvas;
class CanvasGroup;
class Graphic;
class RectMask;

class RectTransform final : public Component {
public:
    /// The rect transform of a node, or null.
    static RectTransform* Of(const Node* node);

    // authored layout
    glm::vec2 AnchorMin() const { return anchorMin_; }
    glm::vec2 AnchorMax() const { return anchorMax_; }
    glm::vec2 Pivot() const { return pivot_; }
    glm::vec2 AnchoredPosition() const { return anchoredPosition_; }
    glm::vec2 SizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(glm::vec2 a);
    void SetAnchorMax(glm::vec2 a);
    void SetAnchors(glm::vec2 min, glm::vec2 max);
    void SetPivot(glm::vec2 p);
    void SetAnchoredPosition(glm::vec2 p);
    void SetSizeDelta(glm::vec2 s);
    /// Lower-left corner relative to the lower-left anchor (keeps the other corner).
    glm::vec2 OffsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }
    /// Upper-right corner relative to the upper-right anchor (keeps the other corner).
    glm::vec2 OffsetMax() const { return anchoredPosition_ + sizeDelta_ * (glm::vec2(1) - pivot_); }
    void SetOffsetMin(glm::vec2 o);
    void SetOffsetMax(glm::vec2 o);
    /// Sets the size along one axis (0 x, 1 y) whatever the anchors are.
    void SetSize(int axis, float size);

    // resolved layout
    UiRect Rect() const;   ///< local rectangle, canvas units, pivot at the origin
    glm::vec2 Size() const { return Rect().Size(); }
    const UiAffine& LocalToScreen() const;   ///< local units → screen pixels
    UiRect ScreenRect() const;               ///< screen-pixel bounds of Rect()
    glm::vec2 ScreenPosition() const;        ///< the pivot in screen pixels
    bool ContainsScreenPoint(glm::vec2 screen) const;
    glm::vec2 ScreenToLocal(glm::vec2 screen) const;
    /// Canvas scale factor times the scales of the nodes above (and of this one) on x.
    float PixelScale() const;
    Canvas* RootCanvas() const;   ///< the canvas whose subtree this is, or null
    /// Changes whenever anything that places this rectangle changed.
    uint64_t LayoutStamp() const;

    /// While a pass lives nothing moves, so each rectangle is validated once per pass.
    class Pass {
    public:
        Pass();
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
    };

    /// The UI components of this node, for the UI pass (re-read when the node's components change).
    struct Parts {
        std::vector<Graphic*> graphics;
        CanvasGroup* group = nullptr;
        RectMask* mask = nullptr;
        Canvas* canvas = nullptr;
        /// Files one component of the node under its kind (the first group, mask and canvas count).
        void Add(Component* c);
    };
    const Parts& UiParts() const;
    /// The rect transform of child `i` of this node, or null; cached.
    RectTransform* ChildRect(size_t i) const;

private:
    struct Resolved {
        UiRect rect;
        UiAffine toScreen;
        uint64_t stamp = 0;
    };
    const Resolved& Resolve() const;
    RectTransform* ParentRect() const;
    void Touch() { ++version_; }

    glm::vec2 anchorMin_{0.5f}, anchorMax_{0.5f}, pivot_{0.5f}, anchoredPosition_{0}, sizeDelta_{100, 100};
    uint64_t version_ = 1;

    // cache
    mutable Resolved resolved_;
    mutable uint64_t cachedVersion_ = 0, cachedNodeVersion_ = 0, cachedParentStamp_ = 0;
    mutable glm::vec3 cachedRoot_{-1};   // screen width, height and scale of a root
    mutable const Node* cachedParentNode_ = nullptr;
    mutable Weak<RectTransform> parentRect_;
    mutable bool parentLooked_ = false;
    mutable uint64_t validatedPass_ = 0;
    // parts and children
    mutable Parts parts_;
    mutable std::vector<Component*> partsSeen_;
    struct ChildEntry {
        const Node* node = nullptr;
        Weak<RectTransform> rect;
    };
    mutable std::vector<ChildEntry> children_;
};
