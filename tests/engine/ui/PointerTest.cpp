/*
 * Feeds made-up mouse and touch frames to the UI and checks which node reacts, and in what order.
 * A frame's events move or press a pointer, a raycast finds the node under it, and the handlers
 * found there or further up the tree run. Recorders write those calls into one log owned by the
 * fixture, while buttons and scroll views are judged by their clicks, tint and content position.
 * Hover, press and drag state carry over from one frame to the next, so the order of the frames
 * within a test matters. Targets are placed from the lower-left corner at one unit per pixel, so
 * their positions read as screen coordinates.
 */
#include <glm/gtc/quaternion.hpp>

#include "UiTestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollView.h"

namespace {
using T = InputEvent::Type;

/// Writes every pointer event it gets into a shared log, tagged with its name.
class Recorder final : public Component,
                       public IPointerEnterHandler,
                       public IPointerExitHandler,
                       public IPointerDownHandler,
                       public IPointerUpHandler,
                       public IPointerClickHandler,
                       public IBeginDragHandler,
                       public IDragHandler,
                       public IEndDragHandler {
public:
    // The log is borrowed, not owned. It must exist whenever a pointer handler runs, as each
    // handler appends to it.
    Recorder(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    void OnPointerEnter(PointerEventData&) override { Note("enter"); }
    void OnPointerExit(PointerEventData&) override { Note("exit"); }
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    void OnPointerClick(PointerEventData&) override { Note("click"); }
    void OnBeginDrag(PointerEventData&) override { Note("begin"); }
    // Adds up the deltas as well as logging, so a test can check how much movement reached the
    // handler and not just how many calls.
    void OnDrag(PointerEventData& e) override { Note("drag"), dragged += e.delta; }
    void OnEndDrag(PointerEventData&) override { Note("end"); }
    glm::vec2 dragged{0};

private:
    void Note(const char* what) { log_->push_back(name_ + ":" + what); }
    std::string name_;
    std::vector<std::string>* log_;
};

class PointerFixture : public UiFixture {
protected:
    // Anchors and pivot all sit at the lower-left, so pos and size give the covered area directly,
    // relative to the parent. The Image is what a raycast can hit.
    Image* Target(RectTransform* parent, const std::string& name, glm::vec2 pos, glm::vec2 size) {
        RectTransform* r = Rect(parent, name, {0, 0}, {0, 0}, {0, 0}, pos, size);
        return Add<Image>(r);
    }
    // All recorders share one log, which makes the order of events between different nodes
    // visible.
    Recorder* Record(Image* img, const std::string& name) { return img->GetNode().AddComponent<Recorder>(name, &log); }
    // The release comes in a frame of its own. The pointer stays over p afterwards, so a later
    // press at the same place logs no second enter.
    void Click(glm::vec2 p) {
        PointerFrame({Mouse(T::MouseMove, p), Mouse(T::MouseDown, p)});
        PointerFrame({Mouse(T::MouseUp, p)});
    }
    std::vector<std::string> log;
};
using Events = std::vector<std::string>;
}   // namespace

TEST_F(PointerFixture, RaycastFindsTheTopMostTarget) {
    Image* back = Target(root, "Back", {0, 0}, {400, 400});
    Image* front = Target(root, "Front", {100, 100}, {100, 100});
    Image* ghost = Target(root, "Ghost", {100, 100}, {100, 100});
    ghost->raycastTarget = false;   // drawn on top, but not a target
    // Later siblings lie on top: Front beats Back here, and Ghost would beat both if it were a
    // target.
    EXPECT_EQ(UiSystem::Raycast({150, 150}), front);
    EXPECT_EQ(UiSystem::Raycast({50, 50}), back);
    EXPECT_EQ(UiSystem::Raycast({500, 500}), nullptr);

    front->GetNode().SetActive(false);
    EXPECT_EQ(UiSystem::Raycast({150, 150}), back);
    front->GetNode().SetActive(true);
    // A group that does not block raycasts lets the pointer through; alpha 0 alone does not.
    auto* g = Add<CanvasGroup>(front->Rect());
    g->alpha = 0;
    EXPECT_EQ(UiSystem::Raycast({150, 150}), front);
    g->blocksRaycasts = false;
    EXPECT_EQ(UiSystem::Raycast({150, 150}), back);

    // A masked child is hit only inside its mask; a higher canvas wins over a lower one.
    RectTransform* view = Rect(root, "View", {0, 0}, {0, 0}, {0, 0}, {600, 0}, {100, 100});
    Add<RectMask>(view);
    // The row reaches from y = 50 to 150 but its mask ends at 100. At y = 90 the point is in both,
    // and at 120 it is in the row alone. The view has no image of its own to catch the miss.
    Image* inList = Target(view, "Row", {0, 50}, {100, 100});
    EXPECT_EQ(UiSystem::Raycast({650, 90}), inList);
    EXPECT_EQ(UiSystem::Raycast({650, 120}), nullptr);
    Node* over = scene.CreateNode("Overlay");
    RectTransform* overRoot = over->AddComponent<RectTransform>();
    over->AddComponent<Canvas>()->sortingOrder = 900;
    Image* shade = Target(overRoot, "Shade", {0, 0}, {1920, 1080});
    EXPECT_EQ(UiSystem::Raycast({150, 150}), shade);
    // The order is changed on a live canvas and must count for the next raycast. Back is hit
    // rather than Front because Front's group still lets the pointer through.
    canvas->sortingOrder = 1000;
    EXPECT_EQ(UiSystem::Raycast({150, 150}), back);
}

TEST_F(PointerFixture, RotatedTargetsAreHitByTheirShape) {
    Image* bar = Target(root, "Bar", {0, 0}, {200, 20});
    // Target anchors at the lower-left, so this moves the bar to the screen centre, and the
    // centred pivot makes it turn about its middle.
    bar->Rect()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    bar->Rect()->SetPivot({0.5f, 0.5f});
    bar->GetNode().SetLocalRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1)));
    // This point lies along the bar, 70.7 from the centre and short of its half length of 100. The
    // next one is 70.7 across it, far past the half height of 10, yet within the bounds, which
    // reach about 77.8 each way.
    EXPECT_EQ(UiSystem::Raycast({960 + 50, 540 + 50}), bar);
    EXPECT_EQ(UiSystem::Raycast({960 + 50, 540 - 50}), nullptr);   // inside the bounds, off the bar
}

TEST_F(PointerFixture, ClickDispatchOrderAndBubbling) {
    Image* panel = Target(root, "Panel", {0, 0}, {400, 400});
    Record(panel, "panel");
    Image* icon = Target(panel->Rect(), "Icon", {10, 10}, {50, 50});   // no handlers of its own
    (void)icon;
    // The point lies on the icon, which has no handlers, so the events have to climb to the panel.
    Click({20, 20});
    EXPECT_EQ(log, (Events{"panel:enter", "panel:down", "panel:up", "panel:click"}));

    log.clear();
    Image* other = Target(root, "Other", {500, 0}, {100, 100});
    Record(other, "other");
    // Pressed on one, released on another: the press drags along, nobody clicks.
    PointerFrame({Mouse(T::MouseMove, {20, 20}), Mouse(T::MouseDown, {20, 20})});
    // Hover follows the move first, giving exit and enter. The jump of more than 500 pixels then
    // starts a drag on the pressed panel, which also gets the up although the pointer is over the
    // other node. The end of the drag comes last.
    PointerFrame({Mouse(T::MouseMove, {550, 50}), Mouse(T::MouseUp, {550, 50})});
    EXPECT_EQ(
        log, (Events{"panel:down", "panel:exit", "other:enter", "panel:begin", "panel:drag", "panel:up", "panel:end"}));
}

TEST_F(PointerFixture, TouchesPressAndLeaveWithTheirFinger) {
    Image* a = Target(root, "A", {0, 0}, {100, 100});
    Record(a, "a");
    PointerFrame({InputEvent::TouchEvent(T::TouchDown, 3, {50, 50})});
    PointerFrame({InputEvent::TouchEvent(T::TouchUp, 3, {50, 50})});
    PointerFrame({});
    EXPECT_EQ(log, (Events{"a:enter", "a:down", "a:up", "a:click", "a:exit"}));
    // Pointer data is kept per finger id and must be gone once the finger has lifted.
    EXPECT_EQ(UiSystem::Pointer(3), nullptr);
    // A cancelled touch releases without a click.
    log.clear();
    PointerFrame({InputEvent::TouchEvent(T::TouchDown, 4, {50, 50})});
    PointerFrame({InputEvent::TouchEvent(T::TouchCancel, 4, {50, 50})});
    // No empty frame follows the cancel, so the exit has to come in the same frame as the cancel
    // itself.
    EXPECT_EQ(log, (Events{"a:enter", "a:down", "a:up", "a:exit"}));
}

TEST_F(PointerFixture, DragsBeginPastTheThresholdAndSuppressTheClick) {
    Image* zone = Target(root, "Zone", {0, 0}, {800, 800});
    Recorder* rec = Record(zone, "zone");
    PointerFrame({Mouse(T::MouseMove, {100, 100}), Mouse(T::MouseDown, {100, 100})});
    PointerFrame({Mouse(T::MouseMove, {105, 100})});   // under the threshold
    EXPECT_EQ(std::count(log.begin(), log.end(), "zone:begin"), 0);
    PointerFrame({Mouse(T::MouseMove, {130, 100})});
    PointerFrame({Mouse(T::MouseMove, {160, 110})});
    PointerFrame({Mouse(T::MouseUp, {160, 110})});
    EXPECT_EQ(log, (Events{"zone:enter", "zone:down", "zone:begin", "zone:drag", "zone:drag", "zone:up", "zone:end"}));
    // The steps from 105 to 130 and from 130 to 160 add up to 55. The first 5 pixels, moved before
    // the threshold was passed, are not made up for.
    EXPECT_EQ(rec->dragged, glm::vec2(55, 10));   // the moves after the drag began
}

TEST_F(PointerFixture, ButtonsClickTintAndRespectGroups) {
    Image* img = Target(root, "Button", {0, 0}, {200, 80});
    auto* button = Add<Button>(img->Rect());
    button->colors.highlighted = glm::vec4(1.1f, 1.1f, 1.1f, 1);
    button->colors.pressed = glm::vec4(0.72f, 0.72f, 0.72f, 1);
    button->colors.disabled = glm::vec4(0.6f, 0.6f, 0.6f, 0.6f);
    button->colors.fadeDuration = 0.08f;
    int clicks = 0;
    button->onClick.Add([&] { ++clicks; });
    PointerFrame({Mouse(T::MouseMove, {50, 40})});
    // Longer than the fade of 0.08, so the tint has reached its target when it is read.
    StepFor(0.1f);
    EXPECT_NEAR(img->tint.r, 1.1f, 1e-4f) << "highlighted while hovered";
    PointerFrame({Mouse(T::MouseDown, {50, 40})});
    StepFor(0.1f);
    EXPECT_NEAR(img->tint.r, 0.72f, 1e-4f) << "pressed";
    PointerFrame({Mouse(T::MouseUp, {50, 40})});
    EXPECT_EQ(clicks, 1);

    auto* group = Add<CanvasGroup>(img->Rect());
    // The group sits on the button's own node. It must stop the click and also move the tint to
    // the disabled colour, although nothing on the button itself changes.
    group->interactable = false;
    Click({50, 40});
    EXPECT_EQ(clicks, 1);
    StepFor(0.1f);
    EXPECT_NEAR(img->tint.a, 0.6f, 1e-4f) << "disabled";
}

TEST_F(PointerFixture, ScrollViewsDragWheelAndStopAtBothEnds) {
    RectTransform* view = Rect(root, "View", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {300, 400});
    Add<Image>(view);   // catches the pointer between rows
    Add<RectMask>(view);
    auto* scroll = Add<ScrollView>(view);
    scroll->horizontal = false;
    scroll->movementType = ScrollMovement::Clamped;
    scroll->scrollSensitivity = 60;
    // Hangs from the view's top edge with its pivot at its own top, so y = 0 shows the start and a
    // growing y moves the content up. With 1000 units in a 400 high view the range is 0 to 600.
    RectTransform* content = Rect(view, "Content", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1000});
    scroll->content = content;
    Image* row = Target(content, "Row", {0, -100}, {300, 90});
    row->Rect()->SetAnchors({0, 1}, {0, 1});
    auto* button = Add<Button>(row->Rect());
    int clicks = 0;
    button->onClick.Add([&] { ++clicks; });

    // Wheel: 60 units a step, up to the end of the content and no further.
    EXPECT_EQ(scroll->NormalizedPosition().y, 1);   // at the top
    // The wheel event is given no position, so the move in the same frame first puts the pointer
    // over the view. Two steps of 60 then scroll by 120.
    PointerFrame({Mouse(T::MouseMove, {250, 300}), [] {
                      InputEvent e;
                      e.type = T::MouseWheel;
                      e.value = -2;
                      return e;
                  }()});
    EXPECT_NEAR(content->AnchoredPosition().y, 120, 1e-3f);
    // Asks for 10 · 3 · 60 = 1800 more units, far past the end.
    for (int i = 0; i < 10; ++i)
        PointerFrame({[] {
            InputEvent e;
            e.type = T::MouseWheel;
            e.value = -3;
            return e;
        }()});
    EXPECT_NEAR(content->AnchoredPosition().y, 600, 1e-3f);   // 1000 tall in a 400 view
    EXPECT_EQ(scroll->NormalizedPosition().y, 0);

    // A drag that starts on a button scrolls and does not click; it stops at the top.
    scroll->SetNormalizedPosition({0, 1});
    // The view's top is at y = 500 and the row's lower edge 100 below it, so 45 more is the middle
    // of the 90 high row.
    glm::vec2 onRow{250, 500 - 100 + 45};
    EXPECT_EQ(UiSystem::Raycast(onRow), row);
    PointerFrame({Mouse(T::MouseMove, onRow), Mouse(T::MouseDown, onRow)});
    PointerFrame({Mouse(T::MouseMove, onRow + glm::vec2(0, 50))});
    PointerFrame({Mouse(T::MouseMove, onRow + glm::vec2(0, 150))});
    // The content has moved the full 150 from the press point, including the first 50 that started
    // the drag.
    EXPECT_NEAR(content->AnchoredPosition().y, 150, 1e-3f);
    PointerFrame({Mouse(T::MouseMove, onRow + glm::vec2(0, -300))});
    EXPECT_NEAR(content->AnchoredPosition().y, 0, 1e-3f);   // clamped: never pulled below the top
    PointerFrame({Mouse(T::MouseUp, onRow + glm::vec2(0, -300))});
    EXPECT_EQ(clicks, 0);

    // Elastic: pulled past the end it springs back once let go.
    scroll->movementType = ScrollMovement::Elastic;
    PointerFrame({Mouse(T::MouseMove, onRow), Mouse(T::MouseDown, onRow)});
    PointerFrame({Mouse(T::MouseMove, onRow + glm::vec2(0, -100))});
    // Read while the button is still held, because the content springs back after the release.
    float pulled = content->AnchoredPosition().y;
    EXPECT_LT(pulled, 0);
    EXPECT_GT(pulled, -100);   // follows the finger less than one to one
    PointerFrame({Mouse(T::MouseUp, onRow + glm::vec2(0, -100))});
    // One second is enough for the spring to settle within the tolerance below.
    StepFor(1.0f);
    EXPECT_NEAR(content->AnchoredPosition().y, 0, 0.05f);
}
