#pragma once
// One snapshot of the player's devices per frame. The platform layer (and tests) push raw
// events; BeginFrame folds everything pushed since the last frame into the snapshot the
// game reads. Positions are in pixels with the origin at the bottom-left of the screen,
// y growing upwards.
//
// Touches: a finger that goes down reads Began for one frame, then Moved or Stationary, then
// Ended (or Cancelled) for one frame; a finger that goes down and up between two frames
// still reads Began, then Ended on the next frame. Ids are stable while the finger is down.
#include <array>
#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

/// Keys by their USB HID usage (the physical key, whatever the layout).
// clang-format off
enum class Key : int {
    None = 0,
    A = 4, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha1 = 30, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9, Alpha0,
    Return = 40, Escape = 41, Backspace = 42, Tab = 43, Space = 44,
    Minus = 45, Equals = 46, LeftBracket = 47, RightBracket = 48, Backslash = 49,
    Semicolon = 51, Quote = 52, BackQuote = 53, Comma = 54, Period = 55, Slash = 56,
    CapsLock = 57,
    F1 = 58, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Pause = 72, Insert = 73, Home = 74, PageUp = 75, Delete = 76, End = 77, PageDown = 78,
    RightArrow = 79, LeftArrow = 80, DownArrow = 81, UpArrow = 82,
    KeypadEnter = 88,
    LeftControl = 224, LeftShift = 225, LeftAlt = 226, LeftSuper = 227,
    RightControl = 228, RightShift = 229, RightAlt = 230, RightSuper = 231,
};
// clang-format on
constexpr int kKeyCount = 512;

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
    int fingerId = -1;
    glm::vec2 position{0};        ///< px from bottom-left
    glm::vec2 deltaPosition{0};   ///< px moved since the last frame
    TouchPhase phase = TouchPhase::Began;
};

enum class GamepadAxis : uint8_t { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };
enum class GamepadButton : uint8_t {
    South,
    East,
    West,
    North,   // A, B, X, Y on the usual layout
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};

struct GamepadState {
    int id = -1;   ///< device instance id
    bool connected = false;
    std::array<float, static_cast<size_t>(GamepadAxis::Count)> axes{};   ///< sticks −1..1 (y up), triggers 0..1
    uint32_t held = 0, down = 0, up = 0;                                 ///< bit per GamepadButton
    float Axis(GamepadAxis a) const { return axes[static_cast<size_t>(a)]; }
    bool Held(GamepadButton b) const { return held >> static_cast<int>(b) & 1; }
    bool Down(GamepadButton b) const { return down >> static_cast<int>(b) & 1; }
    bool Up(GamepadButton b) const { return up >> static_cast<int>(b) & 1; }
};

/// A raw device event, as the platform layer reports it.
struct InputEvent {
    enum class Type : uint8_t {
        KeyDown,
        KeyUp,
        MouseMove,
        MouseDown,
        MouseUp,
        MouseWheel,
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        GamepadAdded,
        GamepadRemoved,
        GamepadAxisMotion,
        GamepadButtonDown,
        GamepadButtonUp,
        FocusLost,   ///< everything held is let go
    };
    Type type = Type::KeyDown;
    Key key = Key::None;
    int button = 0;          ///< mouse button (0 left, 1 right, 2 middle) or GamepadButton
    int id = 0;              ///< finger id or gamepad id
    int axis = 0;            ///< GamepadAxis
    float value = 0;         ///< axis value or wheel steps
    glm::vec2 position{0};   ///< px from bottom-left

    static InputEvent KeyEvent(Key k, bool down) {
        InputEvent e;
        e.type = down ? Type::KeyDown : Type::KeyUp;
        e.key = k;
        return e;
    }
    static InputEvent TouchEvent(Type t, int finger, glm::vec2 p) {
        InputEvent e;
        e.type = t;
        e.id = finger;
        e.position = p;
        return e;
    }
};

class Input {
public:
    // Reading (this frame's snapshot).
    static bool GetKey(Key k);       ///< held
    static bool GetKeyDown(Key k);   ///< went down this frame
    static bool GetKeyUp(Key k);     ///< went up this frame
    static bool AnyKeyDown();

    static glm::vec2 MousePosition();
    static glm::vec2 MouseDelta();
    static float MouseScroll();   ///< wheel steps this frame, up positive
    static bool GetMouseButton(int b);
    static bool GetMouseButtonDown(int b);
    static bool GetMouseButtonUp(int b);
    static bool MousePresent();   ///< a mouse event has been seen

    static int TouchCount();
    static const Touch& GetTouch(int i);
    static const std::vector<Touch>& Touches();

    static int GamepadCount();                           ///< connected pads
    static const GamepadState* Gamepad(int index = 0);   ///< null when none

    // Rumble.
    /// Drives a pad's two motors (`low` the heavy one, `high` the light one, 0..1) for `ms`
    /// milliseconds: true when it plays, else false with the reason in `error`.
    using Rumbler = std::function<bool(int padId, float low, float high, int ms, std::string& error)>;
    /// The platform layer's rumble (null: no pad can rumble). It survives Reset.
    static void SetRumbler(Rumbler rumbler);
    /// Rumbles the first connected pad that can; false with the reason when none can.
    static bool Rumble(float low, float high, int ms, std::string& error);

    // Feeding.
    static void Push(const InputEvent& e);
    /// Folds the pushed events into this frame's snapshot.
    static void BeginFrame();
    static void Reset();
};
