/*
 * Turns anchors, pivot and size into a local rectangle and a transform to the screen, and caches
 * both. Resolve works from the root down: it resolves the parent first, then recomputes if its own
 * version, the node's transform version or the parent's stamp differs from the cached one. A
 * recompute takes a new stamp, which is how children notice it when they are next asked. The
 * caches and pass counters have no locks, so all calls must stay on one thread.
 */
#include "engine/ui/RectTransform.h"

#include <atomic>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"

namespace {
// One counter serves all transforms, so a different parent cannot show the old parent's stamp. It
// starts at 1, leaving 0 for no parent or no result yet.
uint64_t NextStamp() {
    static uint64_t stamp = 0;
    return ++stamp;
}
uint64_t currentPass = 0, lastPass = 0;
int passDepth = 0;
}   // namespace

// Nested passes join the outermost one. Within it, Resolve returns early for a transform already
// checked, without comparing versions again.
RectTransform::Pass::Pass() {
    if (passDepth++ == 0) currentPass = ++lastPass;
}
RectTransform::Pass::~Pass() {
    if (--passDepth == 0) currentPass = 0;
}

// Comparing component pointers is enough to notice an added, removed or reordered component, and
// it saves the casts on each call. A rebuild overwrites the object that earlier returned
// references point to.
const RectTransform::Parts& RectTransform::UiParts() const {
    if (!NodePtr()) return parts_;
    const Node& n = GetNode();
    size_t count = n.ComponentCount();
    bool same = count == partsSeen_.size();
    for (size_t i = 0; same && i < count; ++i) same = n.ComponentAt(i) == partsSeen_[i];
    if (same) return parts_;
    partsSeen_.clear();
    parts_ = Parts{};
    for (size_t i = 0; i < count; ++i) {
        Component* c = n.ComponentAt(i);
        partsSeen_.push_back(c);
        parts_.Add(c);
    }
    return parts_;
}

// All graphics are kept in component order, but only the first group, mask and canvas count.
void RectTransform::Parts::Add(Component* c) {
    if (auto* g = dynamic_cast<Graphic*>(c))
        graphics.push_back(g);
    else if (auto* cg = dynamic_cast<CanvasGroup*>(c))
        group = group ? group : cg;
    else if (auto* m = dynamic_cast<RectMask*>(c))
        mask = mask ? mask : m;
    else if (auto* cv = dynamic_cast<Canvas*>(c))
        canvas = canvas ? canvas : cv;
}

RectTransform* RectTransform::ChildRect(size_t i) const {
    if (!NodePtr() || i >= GetNode().ChildCount()) return nullptr;
    const Node* child = GetNode().Child(i);
    if (children_.size() < GetNode().ChildCount()) children_.resize(GetNode().ChildCount());
    ChildEntry& e = children_[i];
    RectTransform* r = e.rect.Get();
    // Looks again when another child holds this index, when the cached rect sits on another node,
    // or when none was found but the child has components, as one may have been added since.
    if (e.node != child || (r && r->NodePtr() != child) || (!r && child->ComponentCount() != 0)) {
        e.node = child;
        e.rect = Of(child);
        r = e.rect.Get();
    }
    return r;
}

RectTransform* RectTransform::Of(const Node* node) { return node ? node->GetComponent<RectTransform>() : nullptr; }

void RectTransform::SetAnchorMin(glm::vec2 a) { anchorMin_ = a, Touch(); }
void RectTransform::SetAnchorMax(glm::vec2 a) { anchorMax_ = a, Touch(); }
void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) { anchorMin_ = min, anchorMax_ = max, Touch(); }
void RectTransform::SetPivot(glm::vec2 p) { pivot_ = p, Touch(); }
void RectTransform::SetAnchoredPosition(glm::vec2 p) {
    // Setting the same value again, say every frame, does not invalidate the layout.
    if (p == anchoredPosition_) return;
    anchoredPosition_ = p, Touch();
}
void RectTransform::SetSizeDelta(glm::vec2 s) {
    if (s == sizeDelta_) return;
    sizeDelta_ = s, Touch();
}

// Moves the lower-left edges and keeps the upper-right ones, so OffsetMax is read before the
// fields change. With pivot 0.5, an upper offset of 100 and a new lower offset of 20, the size
// delta is 80 and the position 60.
void RectTransform::SetOffsetMin(glm::vec2 o) {
    glm::vec2 offsetMax = OffsetMax();
    sizeDelta_ = offsetMax - o;
    anchoredPosition_ = o + sizeDelta_ * pivot_;
    Touch();
}

void RectTransform::SetOffsetMax(glm::vec2 o) {
    glm::vec2 offsetMin = OffsetMin();
    sizeDelta_ = o - offsetMin;
    anchoredPosition_ = offsetMin + sizeDelta_ * pivot_;
    Touch();
}

// Reverses the size formula in Resolve: to be 200 wide in a parent 300 wide with anchors 0 and 1,
// the delta is −100. The pivot point stays put, so the rectangle grows around it.
void RectTransform::SetSize(int axis, float size) {
    float parentSize = 0;
    if (auto* parent = ParentRect()) parentSize = parent->Rect().Size()[axis];
    sizeDelta_[axis] = size - parentSize * (anchorMax_[axis] - anchorMin_[axis]);
    Touch();
}

RectTransform* RectTransform::ParentRect() const {
    const Node* parent = NodePtr() ? GetNode().Parent() : nullptr;
    // parentLooked_ tells a known lack of parent from no lookup yet. A parent without a
    // RectTransform is searched again each time, so one added later is found.
    if (!parentLooked_ || parent != cachedParentNode_ || (parent && !parentRect_)) {
        cachedParentNode_ = parent;
        parentRect_ = Of(parent);
        parentLooked_ = true;
    }
    return parentRect_.Get();
}

const RectTransform::Resolved& RectTransform::Resolve() const {
    if (!NodePtr()) return resolved_;
    if (currentPass && validatedPass_ == currentPass) return resolved_;
    const Node& node = GetNode();
    RectTransform* parent = ParentRect();
    UiRect parentRect;
    UiAffine parentToScreen;
    uint64_t parentStamp = 0;
    // A canvas matters only at the root; below another RectTransform it is laid out like any other
    // node.
    const Canvas* canvas = parent ? nullptr : UiParts().canvas;
    if (parent) {
        const Resolved& p = parent->Resolve();
        parentRect = p.rect, parentToScreen = p.toScreen, parentStamp = p.stamp;
    } else {
        glm::vec3 root{static_cast<float>(Screen::width), static_cast<float>(Screen::height),
                       canvas ? canvas->ScaleFactor() : 1.0f};
        // A root has no parent stamp to compare, so a new screen size or scale clears the cached
        // version to force a recompute.
        if (root != cachedRoot_) cachedRoot_ = root, cachedVersion_ = 0;
        // An orphan lays out inside the screen at scale 1; a canvas covers the screen.
        parentRect = {0, 0, root.x, root.y};
    }
    validatedPass_ = currentPass;
    if (resolved_.stamp && cachedVersion_ == version_ && cachedParentStamp_ == parentStamp &&
        cachedNodeVersion_ == node.TransformVersion())
        return resolved_;

    // Rotation about the view axis and scale of the node, about the pivot.
    glm::quat q = node.LocalRotation();
    glm::vec3 s = node.LocalScale();
    // Only x and y of the turned axes are kept, so a tilt flattens the rectangle: 60° about y
    // halves its width.
    glm::vec3 ax = q * glm::vec3(s.x, 0, 0), ay = q * glm::vec3(0, s.y, 0);
    UiAffine local{{ax.x, ax.y}, {ay.x, ay.y}, {0, 0}};

    // A canvas ignores its own anchors, rotation and scale. On a 1920x1080 screen at scale 2 its
    // rectangle is 960x540, centred on an origin at pixel (960, 540).
    if (canvas) {
        float k = cachedRoot_.z;
        glm::vec2 size{cachedRoot_.x / k, cachedRoot_.y / k};
        resolved_.rect = {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
        resolved_.toScreen = UiAffine::Translate({cachedRoot_.x * 0.5f, cachedRoot_.y * 0.5f}) * UiAffine::Scale(k);
    } else {
        // For a parent spanning −100 to 100, anchors 0 and 1, size delta −20, pivot 0.5 and
        // position 5, the size is 180 and the pivot point 5, so the edges lie at −85 and 95.
        glm::vec2 pMin = parentRect.Min(), pSize = parentRect.Size();
        glm::vec2 aMin = pMin + anchorMin_ * pSize, aMax = pMin + anchorMax_ * pSize;
        glm::vec2 size = (aMax - aMin) + sizeDelta_;
        glm::vec2 pivotPoint = aMin + (aMax - aMin) * pivot_ + anchoredPosition_;
        // The pivot is the local origin, which makes rotation and scale act about it. Children
        // therefore start from the parent's Min, not from zero.
        resolved_.rect = {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
        resolved_.toScreen = parentToScreen * UiAffine::Translate(pivotPoint) * local;
    }
    resolved_.stamp = NextStamp();
    cachedVersion_ = version_;
    cachedParentStamp_ = parentStamp;
    cachedNodeVersion_ = node.TransformVersion();
    return resolved_;
}

UiRect RectTransform::Rect() const { return Resolve().rect; }
const UiAffine& RectTransform::LocalToScreen() const { return Resolve().toScreen; }
// For a rotated node these bounds are larger than the rectangle itself; ContainsScreenPoint tests
// the exact shape in local space.
UiRect RectTransform::ScreenRect() const {
    const Resolved& r = Resolve();
    return r.toScreen.Bounds(r.rect);
}
glm::vec2 RectTransform::ScreenPosition() const { return Resolve().toScreen.t; }
bool RectTransform::ContainsScreenPoint(glm::vec2 screen) const {
    const Resolved& r = Resolve();
    // A node scaled to zero has no inverse transform and contains no point.
    if (r.toScreen.Determinant() == 0) return false;
    return r.rect.Contains(r.toScreen.Inverse().Apply(screen));
}
glm::vec2 RectTransform::ScreenToLocal(glm::vec2 screen) const { return Resolve().toScreen.Inverse().Apply(screen); }
float RectTransform::PixelScale() const { return glm::length(Resolve().toScreen.x); }
uint64_t RectTransform::LayoutStamp() const { return Resolve().stamp; }

// The climb ends at the first ancestor without a RectTransform, and canvases passed on the way are
// ignored.
Canvas* RectTransform::RootCanvas() const {
    const RectTransform* r = this;
    while (RectTransform* p = r->ParentRect()) r = p;
    return r->NodePtr() ? r->GetNode().GetComponent<Canvas>() : nullptr;
}
