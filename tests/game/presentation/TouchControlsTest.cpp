/*
 * Checks how touches, mouse clicks and keys become the hub's movement, aim, fire and throw values.
 * The tests send input events, step a frame so that the controls handle them, and then read the
 * hub. A finger keeps the role it took when it went down, and lifting it ends that role, so the
 * tests lift a finger before starting the next case. Distances are in canvas units and Px turns
 * them into screen pixels. The last test covers DragZone, which reports drags independently of the
 * screen height.
 */
#include <glm/geometric.hpp>

#include "InputFixture.h"
#include "game/presentation/DragZone.h"

using T = InputEvent::Type;

// Adds nothing to InputFixture; a type of its own gives these tests their suite name.
class TouchTest : public InputFixture {};

TEST_F(TouchTest, TheLeftStickFollowsPastItsRimAndScalesFromTheDeadZone) {
    glm::vec2 start{200, 300};
    Touch(T::TouchDown, 1, start);
    Step();
    // Finger ids serve as owners: the stick stores the id, and -1 means it is free.
    ASSERT_EQ(controls->leftFinger, 1);
    Touch(T::TouchMove, 1, start + Px({200, 0}));
    Step();
    // the stick's centre is dragged 200 − 136 = 64 units towards the finger
    EXPECT_NEAR(controls->ToCanvas(controls->leftOrigin - start).x, 64, 1e-3f);
    EXPECT_NEAR(glm::length(hub->Move), 1, 1e-5f);
    EXPECT_GT(hub->Move.x, 0.99f);
    Touch(T::TouchUp, 1, start + Px({200, 0}));
    Step();
    EXPECT_EQ(hub->Move, glm::vec2(0));
    EXPECT_EQ(controls->leftFinger, -1);

    struct Case {
        float units, length;
    };
    // Up to 16 units give nothing, and the rest up to 136 is stretched over 0 to 1: 76 gives (76 -
    // 16) / (136 - 16) = 0.5. Without the stretch the speed would jump at the edge of the dead
    // zone.
    for (auto [units, length] : {Case{10, 0}, {16, 0}, {76, 0.5f}, {136, 1}}) {
        Touch(T::TouchDown, 2, start);
        Step();
        Touch(T::TouchMove, 2, start + Px({0, units}));
        Step();
        EXPECT_NEAR(glm::length(hub->Move), length, 1e-4f) << units;
        // Lifting the finger frees the stick, so the next case starts from a fresh centre.
        Touch(T::TouchUp, 2, start);
        Step();
    }
}

TEST_F(TouchTest, AQuickRightTouchFiresABurstUnlessTheSystemCancelsIt) {
    glm::vec2 start{1500, 500};
    for (bool cancel : {false, true}) {
        Touch(T::TouchDown, 3, start);
        Step(0.1f);
        Touch(T::TouchMove, 3, start + Px({20, 0}));
        Step(0.05f);
        EXPECT_TRUE(hub->AimActive) << "20 units are past the dead zone";
        // Unlike Move, the aim strength is not counted from the dead zone: 20 units give 20 / 136
        // ≈ 0.147, where the rule for Move would give 4 / 120 ≈ 0.033.
        EXPECT_NEAR(hub->AimStrength, 20.0f / 136, 1e-4f);
        // Both runs have the same path and timing, so the kind of ending alone decides whether a
        // burst is fired.
        Touch(cancel ? T::TouchCancel : T::TouchUp, 3, start + Px({20, 0}));
        Step(0.05f);   // 0.2 s after the touch began
        EXPECT_EQ(hub->TapFire, !cancel);
        EXPECT_FALSE(hub->AimActive);
        Step();
        EXPECT_FALSE(hub->TapFire) << "one frame only";
    }
    // a touch that pushed past 24 units is an aim, not a tap
    Touch(T::TouchDown, 4, start);
    Step();
    Touch(T::TouchMove, 4, start + Px({30, 0}));
    Step();
    // The finger is lifted where it started, so the farthest push has to count, not the distance
    // at release.
    Touch(T::TouchUp, 4, start);
    Step();
    EXPECT_FALSE(hub->TapFire);
}

TEST_F(TouchTest, TheFireButtonFiresAndSteersUntilTheRightStickTakesTheAim) {
    // The frame comes first so that the controls are laid out before the button's position is
    // read.
    Step();
    glm::vec2 fire = controls->fireBase->ScreenPosition();
    EXPECT_NEAR(fire.x, 1920 - Px({505, 0}).x, 0.5f);
    // The touch area is a little larger than 109 units in radius and ends before 110.
    EXPECT_TRUE(controls->InFire(fire + Px({0, 109})));
    EXPECT_FALSE(controls->InFire(fire + Px({0, 110})));
    Touch(T::TouchDown, 5, fire);
    Step();
    EXPECT_TRUE(hub->Fire);
    Touch(T::TouchMove, 5, fire + Px({0, 40}));
    Step();
    EXPECT_TRUE(hub->AimActive);
    EXPECT_NEAR(hub->AimStrength, 40.0f / 136, 1e-4f);
    EXPECT_NEAR(hub->Aim.y, 1, 1e-5f);

    glm::vec2 right{1700, 700};
    Touch(T::TouchDown, 6, right);
    Step();
    // Both fingers move in the same frame, so this shows who wins: the button's finger pulls up,
    // yet the aim points left.
    Touch(T::TouchMove, 6, right + Px({-100, 0}));
    Touch(T::TouchMove, 5, fire + Px({0, 60}));
    Step();
    EXPECT_NEAR(hub->Aim.x, -1, 1e-5f) << "the right stick owns the aim";
    // Lifting the button's finger ends the fire without touching the aim, which belongs to finger
    // 6.
    Touch(T::TouchUp, 5, fire);
    Step();
    EXPECT_FALSE(hub->Fire);
    EXPECT_TRUE(hub->AimActive) << "the right stick still aims";
}

TEST_F(TouchTest, TheThrowButtonThrowsAimedTapsUnaimedAndADragBackCancels) {
    HudButton* throwButton = Button({900, 200}, {120, 120});
    controls->throwButton = throwButton;
    Step();
    glm::vec2 at = throwButton->rect->ScreenPosition();

    Touch(T::TouchDown, 7, at);
    Step();
    EXPECT_TRUE(pressed.empty()) << "a touch drags the throw instead of pressing";
    // Power is counted from a dead zone of 26 units over a range of 210: (236 - 26) / 210 = 1, and
    // the later 100 units give 74 / 210 ≈ 0.352.
    Touch(T::TouchMove, 7, at + Px({0, 236}));
    Step();
    EXPECT_TRUE(hub->ThrowAiming);
    EXPECT_NEAR(hub->ThrowPower, 1, 1e-5f);
    Touch(T::TouchUp, 7, at + Px({0, 236}));
    Step();
    EXPECT_TRUE(hub->ThrowPressed);
    EXPECT_TRUE(hub->ThrowAimed);
    EXPECT_FALSE(hub->ThrowAiming);

    Touch(T::TouchDown, 8, at);
    Step();
    Touch(T::TouchMove, 8, at + Px({100, 0}));
    Step();
    EXPECT_NEAR(hub->ThrowPower, 74.0f / 210, 1e-4f);
    // Coming back inside the dead zone after having left it cancels the throw. The last touch
    // below never leaves it, so it counts as a tap and throws unaimed.
    Touch(T::TouchMove, 8, at + Px({20, 0}));
    Step();
    Touch(T::TouchUp, 8, at + Px({20, 0}));
    Step();
    EXPECT_FALSE(hub->ThrowPressed) << "dragged out and back inside 26 units";

    Touch(T::TouchDown, 9, at);
    Step();
    Touch(T::TouchUp, 9, at);
    Step();
    EXPECT_TRUE(hub->ThrowPressed);
    EXPECT_FALSE(hub->ThrowAimed);
}

TEST_F(TouchTest, AButtonOnTheLeftTakesTheTouchBeforeTheStick) {
    HudButton* use = Button({300, 300}, {140, 140});
    HudButton* hidden = Button({300, 300}, {140, 140});   // registered later, on top, but hidden
    hidden->SetVisible(false);
    Step();
    Touch(T::TouchDown, 1, use->rect->ScreenPosition());
    Step();
    ASSERT_EQ(pressed.size(), 1u);
    // The hidden button covers the same spot, so this shows that it is skipped and the visible one
    // beneath gets the press.
    EXPECT_EQ(pressed[0], use);
    EXPECT_EQ(use->pressPulse, 1);
    EXPECT_EQ(controls->leftFinger, -1);
    // a disabled button lets the touch through to the stick
    use->enabled = false;
    // The first finger is lifted so that the second touch is a new press on the same spot.
    Touch(T::TouchUp, 1, use->rect->ScreenPosition());
    Step();
    Touch(T::TouchDown, 2, use->rect->ScreenPosition());
    Step();
    EXPECT_EQ(controls->leftFinger, 2);
}

TEST_F(TouchTest, AMouseClickPressesAHudButtonAndTheThrowButtonThrowsThroughItsPress) {
    HudButton* b = Button({900, 200}, {120, 120});
    controls->throwButton = b;
    Step();
    InputEvent move;
    move.type = T::MouseMove;
    move.position = b->rect->ScreenPosition();
    // The move goes in before the press so that the pointer is already over the button when it
    // goes down.
    Input::Push(move);
    InputEvent down = move;
    down.type = T::MouseDown;
    Input::Push(down);
    Step();
    ASSERT_EQ(pressed.size(), 1u);
    // The mouse presses the button in the ordinary way and takes no throw finger, so no drag is
    // started and touch mode stays off.
    EXPECT_EQ(controls->throwFinger, -1);
    EXPECT_FALSE(hub->TouchActive);
}

TEST_F(TouchTest, AfterTheFirstTouchTheKeysNoLongerMoveButEscapeStillPauses) {
    // The helper Key hides the enum of the same name, hence the leading colons. W is not released
    // in this test.
    Key(::Key::W, true);
    Step();
    EXPECT_NEAR(hub->Move.y, 0.8f, 1e-5f);
    Touch(T::TouchDown, 1, {1500, 900});
    Step();
    EXPECT_TRUE(hub->TouchActive);
    EXPECT_EQ(hub->Move, glm::vec2(0)) << "the key held before the touch no longer walks";
    Touch(T::TouchUp, 1, {1500, 900});
    Step();
    Step();
    // Lifting the finger does not hand control back to the keys, although W is still down.
    EXPECT_EQ(hub->Move, glm::vec2(0));
    Key(::Key::Escape, true);
    Step();
    EXPECT_TRUE(hub->PausePressed);
    Step();
    // The pause flag lasts one frame, so a held key does not pause again and again.
    EXPECT_FALSE(hub->PausePressed);
}

TEST_F(TouchTest, DisabledSticksIgnoreNewTouchesAndHide) {
    controls->SetSticksEnabled(false);
    Touch(T::TouchDown, 1, {200, 300});
    // The fire button is touched too, since it belongs to the controls that get switched off.
    Touch(T::TouchDown, 2, controls->fireBase->ScreenPosition());
    Step();
    EXPECT_EQ(controls->leftFinger, -1);
    EXPECT_EQ(controls->fireFinger, -1);
    EXPECT_FALSE(hub->Fire);
    EXPECT_FALSE(controls->leftBase->GetNode().ActiveSelf());
}

TEST(DragZone, DragsAreMeasuredOnAScreen1080PixelsHigh) {
    Scene scene("Drag");
    auto* zone = scene.CreateNode("Zone")->AddComponent<DragZone>();
    std::vector<float> moves;
    int releases = 0;
    zone->dragged = [&](float dx) { moves.push_back(dx); };
    zone->released = [&] { ++releases; };
    PointerEventData e;
    e.delta = {-30, 12};
    for (int h : {2160, 1080, 0}) {
        // Drags are scaled by 1080 over the height: at 2160, -30 becomes -15. A height of 0 counts
        // as 1, which avoids dividing by zero. The vertical 12 is ignored.
        Screen::height = h;
        zone->OnDrag(e);
    }
    zone->OnEndDrag(e);
    // The height is shared by the tests and no fixture restores it here.
    Screen::height = 1080;
    EXPECT_EQ(moves, (std::vector<float>{-15, -30, -30 * 1080.0f}));
    EXPECT_EQ(releases, 1);
}
