/*
 * Draws the canvases and dispatches pointer events by two matching walks over the node trees.
 * DrawNode collects geometry back to front, and HitNode visits nodes in the same order, so the
 * last hit is the one on top. Process runs one pointer's state machine on the raycast result, and
 * ProcessPointers calls it for the mouse and then for the touches. All state sits in one
 * function-local static, including scratch vectors that are reused from call to call.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLayout.h"

namespace {
// What is remembered of a pointer between frames. Nodes are held weakly because handlers may
// destroy them while a press or drag is still going on, so a stored node is read through Get() and
// may come back null.
struct PointerState {
    PointerEventData data;
    Weak<Node> enter, press, drag, click;
    bool seen = false;   // reported this frame
};

struct State {
    std::unique_ptr<UiBackend> backend = CreateCountingUiBackend();
    UiBatcher batcher;
    UiFrameStats stats;
    std::vector<Canvas*> order;
    std::vector<PointerState> pointers;
    std::vector<Node*> oldChain, newChain;
};
State& S() {
    static State s;
    return s;
}

bool Live(const Canvas* c) { return c->ActiveAndEnabled() && c->GetScene().Live(); }

/// Enabled canvases of live scenes, by ascending sort order (ties: creation order).
const std::vector<Canvas*>& DrawOrder() {
    // Refilled on each call, so the returned reference shows the latest call's result. Equal
    // orders stay put: canvases with orders 2, 0, 2 come out as 0, 2, 2 with the first 2 still
    // ahead of the second.
    auto& order = S().order;
    order.clear();
    for (Canvas* c : Canvas::EnabledCanvases())
        if (Live(c)) order.push_back(c);
    // Insertion sort: stable, in place (no buffer), and there are only a few canvases.
    for (size_t i = 1; i < order.size(); ++i)
        for (size_t j = i; j > 0 && order[j - 1]->sortingOrder > order[j]->sortingOrder; --j)
            std::swap(order[j - 1], order[j]);
    return order;
}

// The UI parts of a node: cached on its rect transform, scanned for a node without one.
const RectTransform::Parts& PartsOf(const Node* node, const RectTransform* rect, RectTransform::Parts& scratch) {
    // The result refers either to the cache or to the caller's `scratch`, which must therefore
    // live as long as the result is used.
    if (rect) return rect->UiParts();
    scratch = RectTransform::Parts{};
    for (size_t i = 0; i < node->ComponentCount(); ++i) scratch.Add(node->ComponentAt(i));
    return scratch;
}

RectTransform* ChildOf(const Node* node, const RectTransform* rect, size_t i) {
    return rect ? rect->ChildRect(i) : RectTransform::Of(node->Child(i));
}

void DrawNode(Node* node, const RectTransform* rect, float alpha, const UiRect* clip, bool root, UiBatcher& batcher,
              UiFrameStats& stats) {
    // A parent's graphics are emitted before its children's and earlier siblings before later
    // ones, so later nodes cover earlier ones. Alpha and clip are handed down by value, so what a
    // node changes reaches its own subtree and not its siblings.
    if (!node->ActiveSelf()) return;
    RectTransform::Parts scratch;
    const RectTransform::Parts& parts = PartsOf(node, rect, scratch);
    if (parts.canvas && !root && parts.canvas->Enabled()) return;   // a nested canvas draws in its own turn
    // Group alphas multiply down the tree: 0.5 above and 0.4 here give 0.2, or 0.4 when the group
    // ignores its parents.
    if (parts.group && parts.group->Enabled())
        alpha = parts.group->ignoreParentGroups ? parts.group->alpha : alpha * parts.group->alpha;
    if (alpha <= 0) return;
    // Declared outside the branch because `clip` points at it until the recursion into the
    // children is done.
    UiRect ownClip;
    if (parts.mask && parts.mask->Enabled()) {
        ownClip = clip ? clip->Intersect(parts.mask->ClipRect()) : parts.mask->ClipRect();
        clip = &ownClip;
    }
    if (clip && (clip->width <= 0 || clip->height <= 0)) return;
    for (Graphic* g : parts.graphics) {
        // Without a rect transform there is no screen matrix to draw with, so such a node's
        // graphics are passed over while its children are still visited.
        if (!g->Enabled() || g->Destroying() || !rect) continue;
        batcher.SetClip(g->maskable ? clip : nullptr);
        UiDrawContext ctx;
        ctx.batcher = &batcher;
        ctx.toScreen = rect->LocalToScreen();
        ctx.alpha = alpha;
        ctx.pixelScale = rect->PixelScale();
        // An unchanged index count after Draw means that the graphic emitted nothing and is not
        // counted.
        size_t before = batcher.List().indices.size();
        g->Draw(ctx);
        if (batcher.List().indices.size() != before) ++stats.graphics;
    }
    for (size_t i = 0; i < node->ChildCount(); ++i)
        DrawNode(node->Child(i), ChildOf(node, rect, i), alpha, clip, false, batcher, stats);
}

void HitNode(Node* node, const RectTransform* rect, glm::vec2 p, bool allowed, bool root, Graphic*& hit) {
    // `hit` is overwritten by each later match, which leaves the top-most graphic in it. The walk
    // goes on when `allowed` is false, because a group further down that ignores its parents can
    // turn it on again.
    if (!node->ActiveSelf()) return;
    RectTransform::Parts scratch;
    const RectTransform::Parts& parts = PartsOf(node, rect, scratch);
    if (parts.canvas && !root && parts.canvas->Enabled()) return;
    if (parts.group && parts.group->Enabled())
        allowed = (parts.group->ignoreParentGroups ? true : allowed) && parts.group->blocksRaycasts;
    if (parts.mask && parts.mask->Enabled() && !parts.mask->ClipRect().Contains(p)) return;   // nothing below
    if (allowed)
        for (Graphic* g : parts.graphics)
            if (g->Enabled() && !g->Destroying() && g->raycastTarget && g->HitTest(p)) hit = g;
    for (size_t i = 0; i < node->ChildCount(); ++i)
        HitNode(node->Child(i), ChildOf(node, rect, i), p, allowed, false, hit);
}

// Climbs from `from` towards the root and returns the nearest node with an active component that
// implements I. A hit on a label inside a button thus reaches the button.
template <typename I>
Node* FindHandler(Node* from) {
    for (Node* n = from; n; n = n->Parent())
        for (size_t i = 0; i < n->ComponentCount(); ++i) {
            Component* c = n->ComponentAt(i);
            if (c->ActiveAndEnabled() && dynamic_cast<I*>(c)) return n;
        }
    return nullptr;
}

// Calls every active component on the node that implements I, not just the first. The loop goes by
// index and reads the count again each time, so a handler may add components without invalidating
// an iterator.
template <typename I, typename F>
void Execute(Node* n, F call) {
    if (!n || n->Destroying()) return;
    for (size_t i = 0; i < n->ComponentCount(); ++i) {
        Component* c = n->ComponentAt(i);
        if (auto* h = dynamic_cast<I*>(c); h && c->ActiveAndEnabled()) call(*h);
    }
}

void Chain(Node* n, std::vector<Node*>& out) {
    out.clear();
    for (; n; n = n->Parent()) out.push_back(n);
}

// Sends exit and enter events just to the nodes that the old and new ancestor chains do not share.
// Moving from A/B/C to A/D sends exit to C and then B, and enter to D; A hears nothing. The stored
// node changes between the two rounds, so exit handlers still see the old pointerEnter and enter
// handlers the new one.
void MoveHover(PointerState& ps, Node* hover) {
    Node* old = ps.enter.Get();
    if (old == hover) return;
    auto& st = S();
    Chain(old, st.oldChain);
    Chain(hover, st.newChain);
    auto in = [](const std::vector<Node*>& v, Node* n) { return std::find(v.begin(), v.end(), n) != v.end(); };
    PointerEventData& e = ps.data;
    for (Node* n : st.oldChain)
        if (!in(st.newChain, n)) Execute<IPointerExitHandler>(n, [&](auto& h) { h.OnPointerExit(e); });
    ps.enter = hover;
    e.pointerEnter = hover;
    for (Node* n : st.newChain)
        if (!in(st.oldChain, n)) Execute<IPointerEnterHandler>(n, [&](auto& h) { h.OnPointerEnter(e); });
}

PointerState& StateFor(int id) {
    auto& ps = S().pointers;
    for (auto& p : ps)
        if (p.data.pointerId == id) return p;
    // Growing the vector can move its elements, so a reference from an earlier call must not be
    // kept across this one.
    PointerState& p = ps.emplace_back();
    p.data.pointerId = id;
    return p;
}

/// One pointer's frame: hover, press, drag, release, wheel.
void Process(int id, glm::vec2 pos, glm::vec2 delta, bool down, bool up, bool cancelled, glm::vec2 scroll, bool touch) {
    PointerState& ps = StateFor(id);
    ps.seen = true;
    PointerEventData& e = ps.data;
    e.position = pos;
    e.delta = delta;
    e.scrollDelta = scroll;
    e.used = false;
    // Read again from the weak references, so handlers get null rather than a node that was
    // destroyed since the last frame.
    e.pointerPress = ps.press.Get();
    e.pointerDrag = ps.drag.Get();
    Graphic* g = UiSystem::Raycast(pos);
    Node* hit = g ? g->NodePtr() : nullptr;
    e.hit = hit;

    // A mouse hovers at all times, a finger just while it is down. `pressed` is still true in the
    // frame a finger lifts, so hover follows it to its last position before the release clears it.
    if (!touch || down || e.pressed) MoveHover(ps, hit);

    if (down) {
        e.pressPosition = pos;
        e.pressed = true;
        e.dragging = false;
        // Both targets are looked up before OnPointerDown runs, because that handler may change
        // the tree.
        Node* downTarget = FindHandler<IPointerDownHandler>(hit);
        Node* clickTarget = FindHandler<IPointerClickHandler>(hit);
        Execute<IPointerDownHandler>(downTarget, [&](auto& h) { h.OnPointerDown(e); });
        // A control that handles clicks but not presses still becomes the press target.
        ps.press = downTarget ? downTarget : clickTarget;
        ps.click = clickTarget;
        ps.drag = FindHandler<IDragHandler>(hit);
        e.pointerPress = ps.press.Get();
        e.pointerDrag = ps.drag.Get();
    } else if (e.pressed) {
        Node* drag = ps.drag.Get();
        // Measured from the press position, not from the last frame, so slow movement adds up.
        // Once on, `dragging` stays on until release, even if the pointer comes back.
        if (drag && !e.dragging && glm::length(pos - e.pressPosition) >= PointerEventData::kDragThreshold) {
            e.dragging = true;
            Execute<IBeginDragHandler>(drag, [&](auto& h) { h.OnBeginDrag(e); });
            Node* press = ps.press.Get();
            if (press && press != drag) {
                // Dragging something else cancels the press: no click follows.
                Execute<IPointerUpHandler>(press, [&](auto& h) { h.OnPointerUp(e); });
                ps.press = nullptr;
                ps.click = nullptr;
                e.pointerPress = nullptr;
            }
        }
        if (e.dragging && drag && delta != glm::vec2(0)) Execute<IDragHandler>(drag, [&](auto& h) { h.OnDrag(e); });
    }

    // Not part of the branch above, so a mouse button that goes down and up within one frame still
    // gets its down, up and click.
    if (up && e.pressed) {
        Node* press = ps.press.Get();
        Execute<IPointerUpHandler>(press, [&](auto& h) { h.OnPointerUp(e); });
        Node* click = ps.click.Get();
        // A click needs the release to be over the same click handler as the press. `dragging`
        // turns on only when a drag handler was found, so over a plain button the pointer may
        // wander off and back and still click.
        if (!cancelled && !e.dragging && click && FindHandler<IPointerClickHandler>(hit) == click)
            Execute<IPointerClickHandler>(click, [&](auto& h) { h.OnPointerClick(e); });
        if (e.dragging) Execute<IEndDragHandler>(ps.drag.Get(), [&](auto& h) { h.OnEndDrag(e); });
        e.pressed = false;
        e.dragging = false;
        ps.press = nullptr, ps.drag = nullptr, ps.click = nullptr;
        e.pointerPress = e.pointerDrag = nullptr;
        // A lifted finger hovers over nothing, so the whole chain gets its exit events.
        if (touch) MoveHover(ps, nullptr);
    }

    if (scroll != glm::vec2(0))
        if (Node* s = FindHandler<IScrollHandler>(hit)) Execute<IScrollHandler>(s, [&](auto& h) { h.OnScroll(e); });
}
}   // namespace

void UiSystem::SetBackend(std::unique_ptr<UiBackend> backend) {
    S().backend = backend ? std::move(backend) : CreateCountingUiBackend();
}
UiBackend& UiSystem::Backend() { return *S().backend; }

// Writes into the caller's batcher but updates the shared statistics. LastDrawList reads the
// batcher that Render uses, so building into another one leaves that list as it was.
void UiSystem::Build(UiBatcher& batcher, int width, int height) {
    auto& st = S();
    RectTransform::Pass pass;   // nothing moves while the frame is collected
    batcher.Begin(width, height);
    st.stats.canvases = 0;
    st.stats.graphics = 0;
    for (Canvas* c : DrawOrder()) {
        ++st.stats.canvases;
        DrawNode(c->NodePtr(), RectTransform::Of(c->NodePtr()), 1, nullptr, true, batcher, st.stats);
    }
    batcher.SetClip(nullptr);
    const UiDrawList& list = batcher.List();
    st.stats.drawCalls = static_cast<int>(list.commands.size());
    st.stats.vertices = list.vertices.size();
    st.stats.triangles = list.Triangles();
    st.stats.shapedTotal = TextLayout::ShapeCount();
    st.stats.glyphsRasterized = GlyphAtlas::Shared().Rasterized();
}

void UiSystem::Render(int width, int height) {
    auto& st = S();
    Build(st.batcher, width, height);
    st.backend->Submit(st.batcher.List());
}

const UiFrameStats& UiSystem::Stats() { return S().stats; }
const UiDrawList& UiSystem::LastDrawList() { return S().batcher.List(); }

Graphic* UiSystem::Raycast(glm::vec2 screen) {
    RectTransform::Pass pass;
    const auto& order = DrawOrder();
    // Goes from the top canvas down and stops at the first with a hit, so lower canvases are
    // searched only where the upper ones have no target.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Graphic* hit = nullptr;
        HitNode((*it)->NodePtr(), RectTransform::Of((*it)->NodePtr()), screen, true, true, hit);
        if (hit) return hit;
    }
    return nullptr;
}

void UiSystem::ProcessPointers() {
    auto& st = S();
    for (auto& p : st.pointers) p.seen = false;
    // The mouse uses id −1, which keeps it apart from the fingers and out of the clean-up below.
    if (Input::MousePresent())
        Process(-1, Input::MousePosition(), Input::MouseDelta(), Input::GetMouseButtonDown(0),
                Input::GetMouseButtonUp(0), false, {0, Input::MouseScroll()}, false);
    for (const Touch& t : Input::Touches()) {
        bool down = t.phase == TouchPhase::Began;
        bool up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled;
        Process(t.fingerId, t.position, t.deltaPosition, down, up, t.phase == TouchPhase::Cancelled, {0, 0}, true);
    }
    // Fingers that are gone leave no state behind.
    auto& ps = st.pointers;
    // Runs after the touch loop, since erasing shifts the elements that Process refers to. A
    // finger that ended this frame was still seen, so its state goes in the next one.
    ps.erase(
        std::remove_if(ps.begin(), ps.end(), [](const PointerState& p) { return p.data.pointerId >= 0 && !p.seen; }),
        ps.end());
}

const PointerEventData* UiSystem::Pointer(int id) {
    for (auto& p : S().pointers)
        if (p.data.pointerId == id) return &p.data;
    return nullptr;
}

// Drops the states silently: no exit, up or end-drag event is sent.
void UiSystem::ResetPointers() { S().pointers.clear(); }
