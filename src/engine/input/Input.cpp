/*
 * Holds the state behind the static Input calls in one process-wide object. Push only queues;
 * BeginFrame clears the previous frame's edges, replays the queue in arrival order and rebuilds
 * the touch list, and the getters read the result. What they return therefore changes once per
 * BeginFrame, not with each Push. Keys, buttons and pads keep a held state plus down and up edges,
 * while fingers pass through a short life cycle that spreads a quick tap over two frames. Nothing
 * locks, so pushing and reading belong on one thread.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <bitset>

namespace {
// A finger's life between its TouchDown and the frame after its end was shown. Down and up both
// queued before frame 10: frame 10 shows Began, frame 11 shows Ended and sets endReported, and
// frame 12 erases the track before reading its queue.
struct FingerTrack {
    int id;
    glm::vec2 position, lastReported;
    bool beganReported = false;   // its Began frame has been shown
    bool lifted = false;          // up or cancelled, waiting to be shown
    bool cancelled = false;
    bool endReported = false;
    bool moved = false;
};

struct State {
    std::vector<InputEvent> queue;
    std::bitset<kKeyCount> held, down, up;
    std::bitset<kKeyCount> pressedSince, releasedSince;   // between frames
    glm::vec2 mouse{0}, lastMouse{0};
    bool mouseSeen = false;
    float scroll = 0;
    std::bitset<8> mouseHeld, mouseDown, mouseUp;
    std::vector<FingerTrack> fingers;
    std::vector<Touch> touches;
    std::vector<GamepadState> pads;
};
State& S() {
    static State s;
    return s;
}

// Kept outside State because Reset replaces the whole State, which would otherwise drop the
// platform's callback.
Input::Rumbler& TheRumbler() {
    static Input::Rumbler rumbler;
    return rumbler;
}

bool ValidKey(Key k) { return static_cast<int>(k) > 0 && static_cast<int>(k) < kKeyCount; }

// The pointer goes into the pad vector, so it is good only until a pad is added or removed.
GamepadState* Pad(int id) {
    for (auto& p : S().pads)
        if (p.id == id && p.connected) return &p;
    return nullptr;
}
}   // namespace

void Input::Push(const InputEvent& e) { S().queue.push_back(e); }

void Input::BeginFrame() {
    auto& s = S();
    s.down.reset();
    s.up.reset();
    s.mouseDown.reset();
    s.mouseUp.reset();
    s.scroll = 0;
    // Taken before the queue is replayed, so MouseDelta covers all motion folded into this frame.
    s.lastMouse = s.mouse;
    for (auto& p : s.pads) p.down = p.up = 0;
    // Fingers reported as ended last frame are gone now.
    std::erase_if(s.fingers, [](const FingerTrack& f) { return f.endReported; });
    for (auto& f : s.fingers) f.moved = false;

    for (const InputEvent& e : s.queue) {
        using T = InputEvent::Type;
        switch (e.type) {
        case T::KeyDown:
            if (!ValidKey(e.key)) break;
            // The edge is set only when the key was not held, so a repeated KeyDown gives no
            // second press. A down and up in one batch leaves both edges set and held false;
            // GetKey then misses the tap, but GetKeyDown and GetKeyUp see it.
            if (!s.held[static_cast<int>(e.key)]) s.down[static_cast<int>(e.key)] = true;
            s.held[static_cast<int>(e.key)] = true;
            break;
        case T::KeyUp:
            if (!ValidKey(e.key)) break;
            if (s.held[static_cast<int>(e.key)]) s.up[static_cast<int>(e.key)] = true;
            s.held[static_cast<int>(e.key)] = false;
            break;
        case T::MouseMove:
            s.mouse = e.position;
            s.mouseSeen = true;
            break;
        case T::MouseDown:
        case T::MouseUp: {
            // The mouse bitsets have eight bits, so other button numbers are dropped before they
            // index anything; the event's position is then ignored too.
            if (e.button < 0 || e.button >= 8) break;
            s.mouse = e.position;
            s.mouseSeen = true;
            bool isDown = e.type == T::MouseDown;
            if (isDown && !s.mouseHeld[e.button]) s.mouseDown[e.button] = true;
            if (!isDown && s.mouseHeld[e.button]) s.mouseUp[e.button] = true;
            s.mouseHeld[e.button] = isDown;
            break;
        }
        case T::MouseWheel: s.scroll += e.value; break;
        case T::TouchDown: {
            // A lifted track does not count as down, so an id reused before its end was shown gets
            // a second track, and the touch list can hold the same fingerId twice for a frame.
            auto it =
                std::find_if(s.fingers.begin(), s.fingers.end(), [&](auto& f) { return f.id == e.id && !f.lifted; });
            if (it != s.fingers.end()) break;   // already down
            s.fingers.push_back({e.id, e.position, e.position});
            break;
        }
        case T::TouchMove:
            for (auto& f : s.fingers)
                if (f.id == e.id && !f.lifted) {
                    if (f.position != e.position) f.moved = true;
                    f.position = e.position;
                }
            break;
        case T::TouchUp:
        case T::TouchCancel:
            for (auto& f : s.fingers)
                if (f.id == e.id && !f.lifted) {
                    f.lifted = true;
                    f.cancelled = e.type == T::TouchCancel;
                    // A cancel keeps the last known position; only a real lift brings its own.
                    if (e.type == T::TouchUp) f.position = e.position;
                }
            break;
        case T::GamepadAdded:
            if (!Pad(e.id)) {
                GamepadState p;
                p.id = e.id;
                p.connected = true;
                s.pads.push_back(p);
            }
            break;
        // The pad's whole state goes at once, so buttons held at that moment give no up edge.
        case T::GamepadRemoved: std::erase_if(s.pads, [&](auto& p) { return p.id == e.id; }); break;
        case T::GamepadAxisMotion:
            if (auto* p = Pad(e.id); p && e.axis >= 0 && e.axis < static_cast<int>(GamepadAxis::Count))
                p->axes[e.axis] = e.value;
            break;
        case T::GamepadButtonDown:
        case T::GamepadButtonUp:
            if (auto* p = Pad(e.id); p && e.button >= 0 && e.button < static_cast<int>(GamepadButton::Count)) {
                uint32_t bit = 1u << e.button;
                if (e.type == T::GamepadButtonDown) {
                    if (!(p->held & bit)) p->down |= bit;
                    p->held |= bit;
                } else {
                    if (p->held & bit) p->up |= bit;
                    p->held &= ~bit;
                }
            }
            break;
        case T::FocusLost:
            // The up edges are copied from held before it is cleared; in the other order no
            // release would be seen. Using |= keeps releases from earlier events of the same
            // batch.
            s.up |= s.held;
            s.held.reset();
            s.mouseUp |= s.mouseHeld;
            s.mouseHeld.reset();
            // Cancelled rather than Ended, so losing focus does not look like a deliberate lift.
            for (auto& f : s.fingers)
                if (!f.lifted) f.lifted = f.cancelled = true;
            for (auto& p : s.pads) {
                p.up |= p.held;
                p.held = 0;
            }
            break;
        }
    }
    s.queue.clear();

    // Rebuilt from the tracks after the queue is drained, so several moves of one finger become
    // one Touch whose delta spans them all.
    s.touches.clear();
    for (auto& f : s.fingers) {
        Touch t;
        t.fingerId = f.id;
        t.position = f.position;
        t.deltaPosition = f.position - f.lastReported;
        if (!f.beganReported) {
            // Lifted before it was ever shown: Began now, Ended on the next frame.
            t.phase = TouchPhase::Began;
            // Moves in the same batch as the TouchDown have already changed position, so the
            // finger begins at its latest point with no delta, and lastReported catches up below.
            t.deltaPosition = {0, 0};
            f.beganReported = true;
        } else if (f.lifted) {
            t.phase = f.cancelled ? TouchPhase::Cancelled : TouchPhase::Ended;
            f.endReported = true;
        } else {
            t.phase = f.moved ? TouchPhase::Moved : TouchPhase::Stationary;
        }
        f.lastReported = f.position;
        s.touches.push_back(t);
    }
}

// Also drops events that were pushed but not yet folded in.
void Input::Reset() { S() = State{}; }

bool Input::GetKey(Key k) { return ValidKey(k) && S().held[static_cast<int>(k)]; }
bool Input::GetKeyDown(Key k) { return ValidKey(k) && S().down[static_cast<int>(k)]; }
bool Input::GetKeyUp(Key k) { return ValidKey(k) && S().up[static_cast<int>(k)]; }
bool Input::AnyKeyDown() { return S().down.any() || S().mouseDown.any(); }

glm::vec2 Input::MousePosition() { return S().mouse; }
glm::vec2 Input::MouseDelta() { return S().mouse - S().lastMouse; }
float Input::MouseScroll() { return S().scroll; }
bool Input::GetMouseButton(int b) { return b >= 0 && b < 8 && S().mouseHeld[b]; }
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < 8 && S().mouseDown[b]; }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < 8 && S().mouseUp[b]; }
bool Input::MousePresent() { return S().mouseSeen; }

int Input::TouchCount() { return static_cast<int>(S().touches.size()); }
// A bad index yields a shared default Touch with fingerId -1. Otherwise the reference goes into
// the list that BeginFrame rebuilds, so copy the Touch to keep it longer.
const Touch& Input::GetTouch(int i) {
    static const Touch none;
    if (i < 0 || i >= TouchCount()) return none;
    return S().touches[i];
}
const std::vector<Touch>& Input::Touches() { return S().touches; }

int Input::GamepadCount() { return static_cast<int>(S().pads.size()); }
const GamepadState* Input::Gamepad(int index) {
    if (index < 0 || index >= GamepadCount()) return nullptr;
    return &S().pads[index];
}

void Input::SetRumbler(Rumbler rumbler) { TheRumbler() = std::move(rumbler); }

bool Input::Rumble(float low, float high, int ms, std::string& error) {
    auto& pads = S().pads;
    if (pads.empty()) {
        error = "no gamepad connected";
        return false;
    }
    if (!TheRumbler()) {
        error = "no gamepad rumble on this platform";
        return false;
    }
    low = std::clamp(low, 0.0f, 1.0f);
    high = std::clamp(high, 0.0f, 1.0f);
    ms = std::max(ms, 0);
    // Pads are tried in order until one plays. When all refuse, `error` holds what the callback
    // calls left in it.
    for (const auto& p : pads)
        if (p.connected && TheRumbler()(p.id, low, high, ms, error)) return true;
    return false;
}
