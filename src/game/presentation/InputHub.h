#pragma once
// The mission's merged input: held values and one-frame flags that the operator and the
// mission flow read. Keyboard, mouse and gamepad fill it here each frame; the touch controls
// fill it too and, once any touch has been seen, own movement, aim and fire for the scene.
#include <glm/vec2.hpp>

#include "engine/scene/Component.h"
#include "game/presentation/AndroidHaptics.h"

class InputHub final : public Component {
public:
    int ExecutionOrder() const override { return -100; }
    void Update() override;

    /// The kind's pulse, when the haptics setting is on.
    void Haptic(HapticKind kind);

    // held
    glm::vec2 Move{0};     ///< screen axes (x right, y up), length 0..1
    glm::vec2 Aim{0, 1};   ///< unit direction in screen axes
    bool AimActive = false;
    float AimStrength = 0;   ///< 0..1
    bool Fire = false;
    bool ThrowAiming = false;
    glm::vec2 ThrowAim{0, 1};
    float ThrowPower = 0;
    // one frame
    bool TapFire = false;
    bool ReloadPressed = false;
    bool ThrowPressed = false;
    bool ThrowAimed = false;
    int SelectThrow = -1;   ///< −1 nothing; 0, 1, 2 Flash, Frag, Smoke
    bool NextThrow = false;
    bool UsePressed = false;
    bool KickPressed = false;
    bool ShoutPressed = false;
    bool BreachPressed = false;
    bool PeekPressed = false;
    bool PausePressed = false;
    /// Set by the touch layer once any touch has been seen; never cleared.
    bool TouchActive = false;

private:
    void Mouse();
    void Gamepad();

    glm::vec2 lastMouse{0};
    bool mouseSeeded = false;
    float mouseIdle = 10;   ///< s since the mouse last moved
    bool leftTriggerHeld = false;
};
