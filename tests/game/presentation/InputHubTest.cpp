/*
 * Checks how the hub turns keyboard, gamepad and mouse events into movement, aim and presses that
 * last one frame. Each test pushes events, steps the scene so the hub reads them, and then looks
 * at the hub's fields. A key or trigger stays down until its release is pushed, so a second step
 * without events tells a press from a hold. The mouse test also needs a camera rig and an
 * operator, because the aim is measured from the operator's place on screen.
 */
#include <glm/geometric.hpp>

#include "InputFixture.h"
#include "engine/render/Camera.h"
#include "game/actors/PlayerController.h"
#include "game/presentation/CameraRig.h"

using T = InputEvent::Type;

class InputHubTest : public InputFixture {
protected:
    void Pad(T type, int index, float value = 0) {
        InputEvent e;
        e.type = type;
        e.id = 0;
        // Axis and button both get the index, so one helper serves motion and button events; the
        // type decides which of the two counts.
        e.axis = e.button = index;
        e.value = value;
        Input::Push(e);
    }
};

TEST_F(InputHubTest, KeysWalkAtEightyPercentAndRunWithShift) {
    Key(::Key::W, true);
    Key(::Key::D, true);
    Step();
    // 0.8 × (1, 1) is longer than 1: normalised
    EXPECT_NEAR(hub->Move.x, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(hub->Move.y, std::sqrt(0.5f), 1e-5f);
    Key(::Key::D, false);
    Step();
    // With one key left the vector is (0, 0.8), shorter than 1, so it is not normalised and the
    // walking factor shows.
    EXPECT_NEAR(hub->Move.y, 0.8f, 1e-5f);
    Key(::Key::LeftShift, true);
    Step();
    EXPECT_EQ(hub->Move, glm::vec2(0, 1));
    Key(::Key::S, true);
    Step();
    // W and S are both down and cancel out. Shift is still held, so normalising must cope with a
    // zero vector.
    EXPECT_EQ(hub->Move, glm::vec2(0));
}

TEST_F(InputHubTest, KeysRaiseTheirOneFramePresses) {
    struct Case {
        ::Key key;
        // A pointer to member lets one loop check a different flag for each key.
        bool InputHub::*flag;
    };
    for (auto [key, flag] : {Case{::Key::R, &InputHub::ReloadPressed},
                             {::Key::E, &InputHub::UsePressed},
                             {::Key::F, &InputHub::KickPressed},
                             {::Key::Q, &InputHub::ShoutPressed},
                             {::Key::B, &InputHub::BreachPressed},
                             {::Key::C, &InputHub::PeekPressed},
                             {::Key::Escape, &InputHub::PausePressed}}) {
        Key(key, true);
        Step();
        EXPECT_TRUE(hub->*flag) << static_cast<int>(key);
        Step();
        EXPECT_FALSE(hub->*flag) << "held, not pressed again";
        Key(key, false);
        Step();
    }
    Key(::Key::Alpha3, true);
    Step();
    // Key 3 selects index 2, as the kinds count from 0. The -1 a step later means that nothing was
    // selected in that frame.
    EXPECT_EQ(hub->SelectThrow, 2);
    Step();
    EXPECT_EQ(hub->SelectThrow, -1);
}

TEST_F(InputHubTest, HoldingGAimsAThrowThatLeavesOnRelease) {
    Key(::Key::G, true);
    Step();
    EXPECT_TRUE(hub->ThrowAiming);
    EXPECT_FALSE(hub->ThrowPressed);
    Key(::Key::G, false);
    Step();
    EXPECT_FALSE(hub->ThrowAiming);
    // The throw is raised by the release, and ThrowAimed marks it as aimed. The gamepad's left
    // trigger differs: it throws on the press with ThrowAimed false.
    EXPECT_TRUE(hub->ThrowPressed);
    EXPECT_TRUE(hub->ThrowAimed);
}

TEST_F(InputHubTest, AGamepadMovesAimsFiresAndPresses) {
    Pad(T::GamepadAdded, 0);
    Pad(T::GamepadAxisMotion, static_cast<int>(GamepadAxis::LeftX), 0.1f);   // inside its dead zone
    Pad(T::GamepadAxisMotion, static_cast<int>(GamepadAxis::RightY), -0.9f);
    Step();
    EXPECT_EQ(hub->Move, glm::vec2(0));
    EXPECT_TRUE(hub->AimActive);
    // Direction and strength are kept apart: a stick at -0.9 gives a unit direction of -1 and a
    // strength of 0.9.
    EXPECT_NEAR(hub->Aim.y, -1, 1e-5f);
    EXPECT_NEAR(hub->AimStrength, 0.9f, 1e-5f);
    Pad(T::GamepadAxisMotion, static_cast<int>(GamepadAxis::LeftX), 0.6f);
    Pad(T::GamepadAxisMotion, static_cast<int>(GamepadAxis::TriggerRight), 1);
    Pad(T::GamepadAxisMotion, static_cast<int>(GamepadAxis::TriggerLeft), 1);
    Pad(T::GamepadButtonDown, static_cast<int>(GamepadButton::West));
    Pad(T::GamepadButtonDown, static_cast<int>(GamepadButton::Start));
    Step();
    EXPECT_NEAR(hub->Move.x, 0.6f, 1e-5f);
    EXPECT_TRUE(hub->Fire);
    EXPECT_TRUE(hub->ReloadPressed);
    EXPECT_TRUE(hub->PausePressed);
    EXPECT_TRUE(hub->ThrowPressed);
    EXPECT_FALSE(hub->ThrowAimed);
    Step();
    EXPECT_FALSE(hub->ThrowPressed) << "a held trigger throws once";
    EXPECT_TRUE(hub->Fire);
}

TEST_F(InputHubTest, TheMouseAimsFromTheOperatorWhileItMovesOrTheButtonIsHeld) {
    Camera* cam = scene.CreateNode("Main Camera")->AddComponent<Camera>();
    CameraRig* rig = cam->GetNode().AddComponent<CameraRig>();
    rig->Init(cam);
    // Leaves the menu view at once, so the projection below is that of the gameplay camera.
    rig->MenuMode = false;
    rig->MenuBlend = 0;
    Game::Cam = rig;
    Game::Player = scene.CreateNode("Operator")->AddComponent<PlayerController>();
    Step();
    // The operator stands at the world origin, and the aim is measured from the point 1 unit above
    // its feet.
    auto origin = rig->WorldToScreen({0, 1, 0});
    ASSERT_TRUE(origin.has_value());

    InputEvent move;
    move.type = T::MouseMove;
    move.position = *origin + glm::vec2(0, 100);
    Input::Push(move);
    Step();
    EXPECT_FALSE(hub->AimActive) << "the first reading only seeds the pointer";
    move.position = *origin + glm::vec2(0, 200);
    Input::Push(move);
    Step();
    // the pointer moves with the camera's own glide; what counts is where it lies now
    EXPECT_TRUE(hub->AimActive);
    EXPECT_GT(hub->Aim.y, 0.95f);
    // Full strength lies at 0.35 of the screen height, 378 pixels, so 200 pixels give about 0.53.
    // The tolerance covers the camera's drift.
    EXPECT_NEAR(hub->AimStrength, 200 / (0.35f * 1080), 0.05f);
    EXPECT_FALSE(hub->Fire);
    // a still pointer stops aiming after 2 s, unless the button is held
    StepFor(2.1f);
    EXPECT_FALSE(hub->AimActive);
    // Copies the last position, so the pointer does not move and the button alone must bring the
    // aim back.
    InputEvent down = move;
    down.type = T::MouseDown;
    Input::Push(down);
    Step();
    EXPECT_TRUE(hub->AimActive);
    EXPECT_TRUE(hub->Fire);
}
