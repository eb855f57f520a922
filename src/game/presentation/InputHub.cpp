/*
 * Gathers keyboard, mouse and gamepad into one set of values each frame. Update clears the
 * one-frame flags, then returns early while TouchActive is set, leaving movement, aim and fire as
 * they stand. Otherwise keys come first, then Mouse, the throw key and Gamepad. The order matters:
 * a deflected stick replaces the movement or aim set before it, while buttons can only add to the
 * flags.
 */
#include "game/presentation/InputHub.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/core/Device.h"
#include "engine/input/Input.h"
#include "engine/scene/Time.h"
#include "game/actors/PlayerController.h"
#include "game/core/Game.h"
#include "game/core/Settings.h"
#include "game/presentation/CameraRig.h"

void InputHub::Haptic(HapticKind kind) {
    if (!Settings::Haptics()) return;
    int64_t ms = 0;
    int32_t amplitude = 0;
    AndroidHaptics::Pulse(kind, ms, amplitude);
    AndroidHaptics::Play(ms, amplitude);
}

void InputHub::Update() {
    ReloadPressed = ThrowPressed = NextThrow = UsePressed = KickPressed = ShoutPressed = false;
    ThrowAimed = TapFire = BreachPressed = PeekPressed = PausePressed = false;
    SelectThrow = -1;
    // Read before the touch return, so Escape still pauses when touch owns the other controls.
    if (::Input::GetKeyDown(Key::Escape)) PausePressed = true;
    if (TouchActive) return;

    Fire = AimActive = false;
    Move = {0, 0};
    if (::Input::GetKey(Key::W)) Move.y += 1;
    if (::Input::GetKey(Key::S)) Move.y -= 1;
    if (::Input::GetKey(Key::D)) Move.x += 1;
    if (::Input::GetKey(Key::A)) Move.x -= 1;
    if (!::Input::GetKey(Key::LeftShift)) Move *= 0.8f;
    // Only lengths above 1 are cut. W alone gives 0.8; W and D give (0.8, 0.8), squared length
    // 1.28, which becomes about (0.71, 0.71).
    float len2 = glm::dot(Move, Move);
    if (len2 > 1) Move /= std::sqrt(len2);
    if (::Input::GetKeyDown(Key::R)) ReloadPressed = true;
    if (::Input::GetKeyDown(Key::E)) UsePressed = true;
    if (::Input::GetKeyDown(Key::F)) KickPressed = true;
    if (::Input::GetKeyDown(Key::Q)) ShoutPressed = true;
    if (::Input::GetKeyDown(Key::B)) BreachPressed = true;
    if (::Input::GetKeyDown(Key::C)) PeekPressed = true;
    if (::Input::GetKeyDown(Key::Alpha1)) SelectThrow = 0;
    if (::Input::GetKeyDown(Key::Alpha2)) SelectThrow = 1;
    if (::Input::GetKeyDown(Key::Alpha3)) SelectThrow = 2;

    Mouse();

    // Runs after Mouse so the throw copies this frame's pointer aim. Letting go of G raises both
    // throw flags for one frame, with ThrowAim and ThrowPower still holding the last aimed values.
    if (::Input::GetKey(Key::G)) {
        ThrowAiming = true;
        ThrowAim = Aim;
        ThrowPower = AimStrength;
    } else if (ThrowAiming) {
        ThrowAiming = false;
        ThrowPressed = ThrowAimed = true;
    }

    Gamepad();
}

void InputHub::Mouse() {
    if (!::Input::MousePresent() || !Game::Player || !Game::Cam) return;
    glm::vec2 pointer = ::Input::MousePosition();
    // Seeding from the first reading keeps the jump from (0, 0) from counting as movement.
    if (!mouseSeeded) {
        lastMouse = pointer;
        mouseSeeded = true;
    }
    glm::vec2 moved = pointer - lastMouse;
    lastMouse = pointer;
    if (glm::dot(moved, moved) > 1)
        mouseIdle = 0;
    else
        mouseIdle += Time::unscaledDeltaTime;
    bool held = ::Input::GetMouseButton(0);
    // The pointer steers while the button is held or for 2 s after it last moved. After that
    // AimActive stays false, but Aim keeps its last direction.
    if (held || mouseIdle < 2) {
        auto origin = Game::Cam->WorldToScreen(Game::Player->Position() + glm::vec3(0, 1, 0));
        if (origin) {
            glm::vec2 to = pointer - *origin;
            float d2 = glm::dot(to, to);
            // Within 4 pixels of the operator the direction is too unsteady to use, and at zero it
            // would divide by zero.
            if (d2 > 16) {
                float d = std::sqrt(d2);
                Aim = to / d;
                AimActive = true;
                // Full strength is reached at 35 % of the screen height: on a 1080-pixel screen
                // that is 378 pixels, and 189 pixels give 0.5.
                AimStrength = std::clamp(d / (0.35f * Screen::height), 0.0f, 1.0f);
            }
        }
    }
    Fire = held;
}

void InputHub::Gamepad() {
    const GamepadState* pad = ::Input::Gamepad(0);
    if (!pad || !pad->connected) return;
    glm::vec2 left{pad->Axis(GamepadAxis::LeftX), pad->Axis(GamepadAxis::LeftY)};
    // The limit is on squared length, so the dead zone is about 0.14; the aim stick's 0.06 below
    // makes about 0.24.
    if (glm::dot(left, left) > 0.02f) Move = left;
    glm::vec2 right{pad->Axis(GamepadAxis::RightX), pad->Axis(GamepadAxis::RightY)};
    float r2 = glm::dot(right, right);
    if (r2 > 0.06f) {
        float len = std::sqrt(r2);
        Aim = right / len;
        AimActive = true;
        AimStrength = std::min(len, 1.0f);
    }
    if (pad->Axis(GamepadAxis::TriggerRight) > 0.5f) Fire = true;
    if (pad->Down(GamepadButton::West)) ReloadPressed = true;
    if (pad->Down(GamepadButton::South)) UsePressed = true;
    if (pad->Down(GamepadButton::East)) KickPressed = true;
    if (pad->Down(GamepadButton::North)) ShoutPressed = true;
    if (pad->Down(GamepadButton::DpadUp)) BreachPressed = true;
    if (pad->Down(GamepadButton::DpadDown)) PeekPressed = true;
    if (pad->Down(GamepadButton::DpadRight)) NextThrow = true;
    if (pad->Down(GamepadButton::Start)) PausePressed = true;
    bool trigger = pad->Axis(GamepadAxis::TriggerLeft) > 0.5f;
    // The trigger is an axis, so the press is found by comparing with last frame. ThrowAimed stays
    // unset here.
    if (trigger && !leftTriggerHeld) ThrowPressed = true;
    leftTriggerHeld = trigger;
}
