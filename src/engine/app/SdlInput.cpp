/*
 * Maps one SDL event to at most one input event; an empty result means the event is to be ignored.
 * Most cases only convert numbers, but two kinds keep state between calls. Fingers live in a
 * shared map that a touch down fills, motion reads, and a lift or loss of focus empties. Gamepads
 * are opened when SDL announces them and closed when they go, and the first step also installs the
 * rumble function, which finds its pad again by instance id.
 */
#include "engine/app/SdlInput.h"

#include <cmath>
#include <map>
#include <string>

namespace {
std::map<SDL_FingerID, int>& Fingers() {
    static std::map<SDL_FingerID, int> fingers;
    return fingers;
}

// Only a touch down passes `create`; for an unknown finger the others get -1.
int FingerIndex(SDL_FingerID id, bool create) {
    auto& fingers = Fingers();
    auto it = fingers.find(id);
    if (it != fingers.end()) return it->second;
    if (!create) return -1;
    // The smallest id no finger holds now.
    int next = 0;
    // With ids 0 and 2 held, 0 is found taken, `next` becomes 1, nothing holds it, and the break
    // leaves before the increment, so 1 is returned.
    for (bool taken = true; taken; ++next) {
        taken = false;
        for (auto& [sdl, ours] : fingers)
            if (ours == next) taken = true;
        if (!taken) break;
    }
    fingers[id] = next;
    return next;
}

// SDL numbers left, middle, right as 1, 2, 3; here right is 1 and middle 2. Further buttons just
// shift down by one, so SDL's 4 becomes 3.
int MouseButton(uint8_t sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return sdlButton - 1;
    }
}

/// Both motors of the pad with SDL instance id `id`.
bool Rumble(int id, float low, float high, int ms, std::string& error) {
    SDL_GameController* pad = SDL_GameControllerFromInstanceID(id);
    if (!pad) {
        error = "the gamepad is gone";
        return false;
    }
    // Maps 0..1 onto SDL's 16-bit range, 0.5 becoming 32768. Nothing clamps here, so levels must
    // already lie within 0..1.
    auto motor = [](float v) { return static_cast<Uint16>(std::lround(v * 65535.0f)); };
    if (SDL_GameControllerRumble(pad, motor(low), motor(high), static_cast<Uint32>(ms)) != 0) {
        error = SDL_GetError();
        // A failure must carry some message even when SDL gives none.
        if (error.empty()) error = "the gamepad cannot rumble";
        return false;
    }
    return true;
}

float AxisValue(SDL_GameControllerAxis axis, int16_t raw) {
    // The 16-bit range is lopsided, so each side has its own divisor: -32768 gives exactly -1 and
    // 32767 exactly 1.
    float v = raw < 0 ? raw / 32768.0f : raw / 32767.0f;
    if (axis == SDL_CONTROLLER_AXIS_LEFTY || axis == SDL_CONTROLLER_AXIS_RIGHTY) v = -v;   // y up
    return v;
}
}   // namespace

// Key values are numbered like SDL scancodes, so a range check and a cast are enough; 0 and codes
// past the table become None.
Key SdlInput::KeyFromScancode(SDL_Scancode code) {
    int v = static_cast<int>(code);
    return v > 0 && v < kKeyCount ? static_cast<Key>(v) : Key::None;
}

void SdlInput::ResetFingers() { Fingers().clear(); }

std::optional<InputEvent> SdlInput::Translate(const SDL_Event& e, int w, int h, float pixelScale) {
    using T = InputEvent::Type;
    InputEvent out;
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Held keys repeat their down event; only the first press counts.
        if (e.key.repeat) return std::nullopt;
        out.type = e.type == SDL_KEYDOWN ? T::KeyDown : T::KeyUp;
        out.key = KeyFromScancode(e.key.keysym.scancode);
        if (out.key == Key::None) return std::nullopt;
        return out;
    case SDL_MOUSEMOTION:
        // The same touch also arrives as finger events and would be counted twice.
        if (e.motion.which == SDL_TOUCH_MOUSEID) return std::nullopt;
        out.type = T::MouseMove;
        // Scale first, then flip: with `h` 1440 and a scale of 2, a y of 100 points from the top
        // becomes 1240 pixels from the bottom.
        out.position = {e.motion.x * pixelScale, h - e.motion.y * pixelScale};
        return out;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) return std::nullopt;
        out.type = e.type == SDL_MOUSEBUTTONDOWN ? T::MouseDown : T::MouseUp;
        out.button = MouseButton(e.button.button);
        out.position = {e.button.x * pixelScale, h - e.button.y * pixelScale};
        return out;
    case SDL_MOUSEWHEEL:
        if (e.wheel.which == SDL_TOUCH_MOUSEID) return std::nullopt;
        out.type = T::MouseWheel;
        out.value = e.wheel.preciseY;
        return out;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        bool down = e.type == SDL_FINGERDOWN;
        int id = FingerIndex(e.tfinger.fingerId, down);
        // A finger forgotten when focus was lost may still move or lift; those events are dropped.
        if (id < 0) return std::nullopt;
        out.type = down ? T::TouchDown : e.type == SDL_FINGERUP ? T::TouchUp : T::TouchMove;
        out.id = id;
        // Finger positions are fractions of the window, so they take the drawable size directly
        // and no `pixelScale`.
        out.position = {e.tfinger.x * w, (1.0f - e.tfinger.y) * h};
        // Erased only after the id was copied out; the next finger down may reuse it.
        if (e.type == SDL_FINGERUP) Fingers().erase(e.tfinger.fingerId);
        return out;
    }
    case SDL_CONTROLLERDEVICEADDED: {
        // `which` is a device index here; the controller is opened and known by its instance id.
        SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
        if (!pad) return std::nullopt;
        out.type = T::GamepadAdded;
        out.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        Input::SetRumbler(Rumble);   // pads opened through SDL rumble through it
        return out;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
        // Here `which` is already the instance id. The removal is reported even if no open
        // controller is found.
        if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.cdevice.which)) SDL_GameControllerClose(pad);
        out.type = T::GamepadRemoved;
        out.id = e.cdevice.which;
        return out;
    case SDL_CONTROLLERAXISMOTION:
        if (e.caxis.axis >= SDL_CONTROLLER_AXIS_MAX) return std::nullopt;
        out.type = T::GamepadAxisMotion;
        out.id = e.caxis.which;
        out.axis = e.caxis.axis;   // SDL's axis order is ours
        out.value = AxisValue(static_cast<SDL_GameControllerAxis>(e.caxis.axis), e.caxis.value);
        return out;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        // Buttons beyond our own list have no counterpart and are dropped.
        if (e.cbutton.button >= static_cast<int>(GamepadButton::Count)) return std::nullopt;
        out.type = e.type == SDL_CONTROLLERBUTTONDOWN ? T::GamepadButtonDown : T::GamepadButtonUp;
        out.id = e.cbutton.which;
        out.button = e.cbutton.button;   // SDL's button order is ours up to the d-pad
        return out;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // Every finger is cancelled; one whose lift never arrives must not keep its id.
            ResetFingers();
            out.type = T::FocusLost;
            return out;
        }
        return std::nullopt;
    default: return std::nullopt;
    }
}
