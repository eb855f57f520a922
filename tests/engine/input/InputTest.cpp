/*
 * Drives the Input state with hand-made events and checks what a game would read each frame. Push
 * queues an event, BeginFrame folds the queue into held states, one-frame edges, touch phases and
 * deltas, and the queries then read that result until the next BeginFrame. All of this is static
 * and shared, so tests start from Reset. The rumble callback is the exception: it survives Reset
 * and must be cleared separately.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace {
using T = InputEvent::Type;

// Resets Input before and after each test, so held keys, touches and pads do not leak from one
// into another.
class InputFrames : public ::testing::Test {
protected:
    InputFrames() { Input::Reset(); }
    ~InputFrames() override { Input::Reset(); }

    static InputEvent Touch(T type, int id, float x = 0, float y = 0) {
        return InputEvent::TouchEvent(type, id, {x, y});
    }
    // Sets the type alone; callers fill in the button, id, position or value that the type needs.
    static InputEvent Of(T type) {
        InputEvent e;
        e.type = type;
        return e;
    }
    /// Pushes the frame's events, folds them, and returns the touches as "id:Phase".
    static std::vector<std::string> Frame(std::initializer_list<InputEvent> events = {}) {
        for (auto& e : events) Input::Push(e);
        // Pushed events become visible here, so the touches must be read after this call.
        Input::BeginFrame();
        std::vector<std::string> out;
        for (const auto& t : Input::Touches()) out.push_back(std::to_string(t.fingerId) + ":" + Name(t.phase));
        return out;
    }
    static const char* Name(TouchPhase p) {
        switch (p) {
        case TouchPhase::Began: return "Began";
        case TouchPhase::Moved: return "Moved";
        case TouchPhase::Stationary: return "Stationary";
        case TouchPhase::Ended: return "Ended";
        case TouchPhase::Cancelled: return "Cancelled";
        }
        // Reached only by a value outside the enum; the switch covers the named phases without a
        // default.
        return "?";
    }
};
using Touches = std::vector<std::string>;
}   // namespace

TEST_F(InputFrames, TouchPhasesFrameByFrame) {
    struct Case {
        const char* name;
        std::vector<std::vector<InputEvent>> frames;
        std::vector<Touches> expected;
    };
    // A touch that goes down and up between two frames is spread over two: Began first, Ended in
    // the next, so a quick tap is not lost. Lifting a held finger and putting it down again with
    // the same id gives two entries in one frame, the ended touch and then the new one. A move to
    // the same position counts as Stationary.
    const Case cases[] = {
        {"hold, move, lift",
         {{Touch(T::TouchDown, 0, 10, 10)}, {}, {Touch(T::TouchMove, 0, 15, 10)}, {Touch(T::TouchUp, 0, 15, 10)}, {}},
         {{"0:Began"}, {"0:Stationary"}, {"0:Moved"}, {"0:Ended"}, {}}},
        {"tap between two frames",
         {{Touch(T::TouchDown, 0, 5, 5), Touch(T::TouchUp, 0, 5, 5)}, {}, {}},
         {{"0:Began"}, {"0:Ended"}, {}}},
        {"moved to where it was",
         {{Touch(T::TouchDown, 0, 5, 5)}, {Touch(T::TouchMove, 0, 5, 5)}},
         {{"0:Began"}, {"0:Stationary"}}},
        {"cancelled",
         {{Touch(T::TouchDown, 3, 1, 1)}, {Touch(T::TouchCancel, 3)}, {}},
         {{"3:Began"}, {"3:Cancelled"}, {}}},
        {"two fingers, ids kept",
         {{Touch(T::TouchDown, 0)},
          {Touch(T::TouchDown, 1, 9, 9)},
          {Touch(T::TouchUp, 0)},
          {Touch(T::TouchMove, 1, 8, 8)},
          {}},
         {{"0:Began"}, {"0:Stationary", "1:Began"}, {"0:Ended", "1:Stationary"}, {"1:Moved"}, {"1:Stationary"}}},
        {"a second down of a held finger is ignored",
         {{Touch(T::TouchDown, 0)}, {Touch(T::TouchDown, 0)}},
         {{"0:Began"}, {"0:Stationary"}}},
        {"events for unknown fingers are ignored", {{Touch(T::TouchMove, 4), Touch(T::TouchUp, 5)}}, {{}}},
        {"quick second tap with the same id",
         {{Touch(T::TouchDown, 0)}, {Touch(T::TouchUp, 0), Touch(T::TouchDown, 0)}, {}},
         {{"0:Began"}, {"0:Ended", "0:Began"}, {"0:Stationary"}}},
    };
    for (const auto& c : cases) {
        Input::Reset();
        // Frames and expectations are indexed together, so a mismatch must stop the test before
        // the loop reads past the end.
        ASSERT_EQ(c.frames.size(), c.expected.size());
        for (size_t f = 0; f < c.frames.size(); ++f) {
            for (auto& e : c.frames[f]) Input::Push(e);
            // The events are already queued by the loop above, so Frame is called without
            // arguments and just folds them.
            EXPECT_EQ(Frame(), c.expected[f]) << c.name << ", frame " << f;
            EXPECT_EQ(Input::TouchCount(), static_cast<int>(c.expected[f].size())) << c.name;
        }
    }
}

TEST_F(InputFrames, TouchPositionsAndDeltas) {
    Frame({Touch(T::TouchDown, 2, 100, 200)});
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(100, 200));
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(0));
    Frame({Touch(T::TouchMove, 2, 110, 190), Touch(T::TouchMove, 2, 130, 180)});
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(130, 180));
    // Two moves in one frame add up: from (100, 200) by way of (110, 190) to (130, 180) is (30,
    // -20), not just the last hop.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(30, -20));   // over the whole frame
    Frame({Touch(T::TouchUp, 2, 131, 180)});
    // The lift carries its own position, and the ended touch reports it rather than the last move.
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(131, 180));
    EXPECT_EQ(Input::GetTouch(5).fingerId, -1);   // out of range: an empty touch
}

TEST_F(InputFrames, KeyIsDownForOneFrameOnly) {
    struct Case {
        const char* name;
        std::vector<std::vector<bool>> frames;   // per frame: the key events in order (true = down)
        std::vector<std::string> expected;       // per frame: held/down/up as "HDU" letters or '-'
    };
    // H is the state after the frame's last event, while D and U record that an edge happened at
    // all. Down then up in one frame is therefore "-DU", and a held key let go and pressed again
    // is "HDU". Repeated downs and an up without a down give no edge.
    const Case cases[] = {
        {"press and hold", {{true}, {}, {}}, {"HD-", "H--", "H--"}},
        {"press, release", {{true}, {false}, {}}, {"HD-", "--U", "---"}},
        {"down and up in one frame", {{true, false}, {}}, {"-DU", "---"}},
        {"up and down again in one frame", {{true}, {false, true}, {}}, {"HD-", "HDU", "H--"}},
        {"repeat downs while held", {{true}, {true}, {true}}, {"HD-", "H--", "H--"}},
        {"up without down", {{false}}, {"---"}},
    };
    for (const auto& c : cases) {
        Input::Reset();
        for (size_t f = 0; f < c.frames.size(); ++f) {
            for (bool down : c.frames[f]) Input::Push(InputEvent::KeyEvent(Key::Space, down));
            Input::BeginFrame();
            std::string got = {Input::GetKey(Key::Space) ? 'H' : '-', Input::GetKeyDown(Key::Space) ? 'D' : '-',
                               Input::GetKeyUp(Key::Space) ? 'U' : '-'};
            EXPECT_EQ(got, c.expected[f]) << c.name << ", frame " << f;
            // Space is the one key the cases press, so any key down must agree with its D letter.
            EXPECT_EQ(Input::AnyKeyDown(), got[1] == 'D') << c.name;
            EXPECT_FALSE(Input::GetKey(Key::W)) << "other keys stay up";
        }
    }
}

TEST_F(InputFrames, FocusLostReleasesEverything) {
    InputEvent mouse = Of(T::MouseDown);
    mouse.button = 0;
    InputEvent padAdded = Of(T::GamepadAdded);
    padAdded.id = 7;
    InputEvent padButton = Of(T::GamepadButtonDown);
    padButton.id = 7;
    padButton.button = static_cast<int>(GamepadButton::South);
    Frame({InputEvent::KeyEvent(Key::W, true), InputEvent::KeyEvent(Key::LeftShift, true), mouse, padAdded, padButton,
           Touch(T::TouchDown, 0), Touch(T::TouchDown, 1)});
    // These checks make sure that everything is really held; otherwise the releases below would
    // prove nothing.
    ASSERT_TRUE(Input::GetKey(Key::W));
    ASSERT_TRUE(Input::GetMouseButton(0));
    ASSERT_TRUE(Input::Gamepad()->Held(GamepadButton::South));

    // Touches end as Cancelled, not Ended, so a game can tell an interrupted gesture from a
    // finished one. Keys and buttons get an ordinary up edge instead, and the pad itself stays
    // connected.
    EXPECT_EQ(Frame({Of(T::FocusLost)}), (Touches{"0:Cancelled", "1:Cancelled"}));
    EXPECT_FALSE(Input::GetKey(Key::W));
    EXPECT_TRUE(Input::GetKeyUp(Key::W));
    EXPECT_TRUE(Input::GetKeyUp(Key::LeftShift));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::Gamepad()->Held(GamepadButton::South));
    EXPECT_TRUE(Input::Gamepad()->Up(GamepadButton::South));
    EXPECT_EQ(Frame(), Touches{});
    // The up edge lasts one frame, as with a normal release.
    EXPECT_FALSE(Input::GetKeyUp(Key::W));
    // A key let go while away sends its up late: nothing more happens.
    Frame({InputEvent::KeyEvent(Key::W, false)});
    EXPECT_FALSE(Input::GetKeyUp(Key::W));
}

TEST_F(InputFrames, MouseButtonsPositionAndWheel) {
    InputEvent move = Of(T::MouseMove);
    move.position = {10, 20};
    // No mouse is reported until its first event has been folded in.
    EXPECT_FALSE(Input::MousePresent());
    Frame({move});
    EXPECT_TRUE(Input::MousePresent());
    InputEvent down = Of(T::MouseDown), up = Of(T::MouseUp), wheel = Of(T::MouseWheel), bad = Of(T::MouseDown);
    down.button = up.button = 1;
    down.position = {40, 60};
    up.position = {50, 60};
    wheel.value = 1.5f;
    bad.button = 12;
    // The order matters: the release at (50, 60) comes after the press at (40, 60), so its
    // position is the one that stays. The wheel events and the out-of-range button follow it and
    // must not move the pointer.
    Frame({down, up, wheel, wheel, bad});
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_TRUE(Input::GetMouseButtonUp(1));
    EXPECT_FALSE(Input::GetMouseButton(1));
    EXPECT_EQ(Input::MousePosition(), glm::vec2(50, 60));
    // Measured from the previous frame's (10, 20) to the final (50, 60), not from the press.
    EXPECT_EQ(Input::MouseDelta(), glm::vec2(40, 40));
    // Wheel steps within a frame are summed: 1.5 + 1.5 = 3.
    EXPECT_FLOAT_EQ(Input::MouseScroll(), 3.0f);
    EXPECT_FALSE(Input::GetMouseButton(12));
    Frame();
    EXPECT_EQ(Input::MouseDelta(), glm::vec2(0));
    EXPECT_EQ(Input::MouseScroll(), 0);
    EXPECT_FALSE(Input::GetMouseButtonDown(1));
}

TEST_F(InputFrames, GamepadsComeAndGo) {
    // Builds any pad event; each type uses only some of the fields and the rest stay 0.
    auto pad = [](T type, int id, int button = 0, int axis = 0, float value = 0) {
        InputEvent e = Of(type);
        e.id = id;
        e.button = button;
        e.axis = axis;
        e.value = value;
        return e;
    };
    const int start = static_cast<int>(GamepadButton::Start);
    const int lx = static_cast<int>(GamepadAxis::LeftX), rt = static_cast<int>(GamepadAxis::TriggerRight);
    // Pad 3 is announced twice but counts once, which leaves two pads.
    Frame({pad(T::GamepadAdded, 3), pad(T::GamepadAdded, 3), pad(T::GamepadAdded, 9)});
    EXPECT_EQ(Input::GamepadCount(), 2);
    // Pad 42 was never added and axis 99 does not exist, so both events must be dropped without
    // disturbing pad 9.
    Frame({pad(T::GamepadButtonDown, 9, start), pad(T::GamepadAxisMotion, 9, 0, lx, -0.5f),
           pad(T::GamepadAxisMotion, 9, 0, rt, 1.0f), pad(T::GamepadButtonDown, 42, start),
           pad(T::GamepadAxisMotion, 9, 0, 99, 1.0f)});
    // The argument is a place in the list, not the pad's id: 3 was added first, so 9 sits at index
    // 1.
    const GamepadState* p = Input::Gamepad(1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->id, 9);
    EXPECT_TRUE(p->Down(GamepadButton::Start));
    EXPECT_TRUE(p->Held(GamepadButton::Start));
    EXPECT_FLOAT_EQ(p->Axis(GamepadAxis::LeftX), -0.5f);
    EXPECT_FLOAT_EQ(p->Axis(GamepadAxis::TriggerRight), 1.0f);
    EXPECT_FALSE(Input::Gamepad(0)->Held(GamepadButton::Start));
    Frame();
    EXPECT_FALSE(Input::Gamepad(1)->Down(GamepadButton::Start));
    EXPECT_TRUE(Input::Gamepad(1)->Held(GamepadButton::Start));
    Frame({pad(T::GamepadRemoved, 3)});
    EXPECT_EQ(Input::GamepadCount(), 1);
    // Removing pad 3 closes the gap, so pad 9 moves from index 1 to 0. Code that holds on to an
    // index must expect this; the id stays the same.
    EXPECT_EQ(Input::Gamepad(0)->id, 9);
    EXPECT_EQ(Input::Gamepad(1), nullptr);
}

TEST_F(InputFrames, OutOfRangeKeysAreIgnored) {
    // Covers a negative key, the first value past the end and None. The query below checks that
    // reading out of range is harmless as well.
    Frame({InputEvent::KeyEvent(static_cast<Key>(-3), true), InputEvent::KeyEvent(static_cast<Key>(kKeyCount), true),
           InputEvent::KeyEvent(Key::None, true)});
    EXPECT_FALSE(Input::AnyKeyDown());
    EXPECT_FALSE(Input::GetKey(static_cast<Key>(kKeyCount + 5)));
}

TEST(InputRumble, RumblesTheFirstPadThatCanWithClampedStrengths) {
    Input::Reset();
    std::string error;
    // A callback outlives Reset, so an earlier one has to be removed by hand.
    Input::SetRumbler(nullptr);
    EXPECT_FALSE(Input::Rumble(0.5f, 0.5f, 20, error));
    // Neither a pad nor a callback exists at this point; the missing pad is the one reported.
    EXPECT_EQ(error, "no gamepad connected");
    for (int id : {3, 4}) {
        InputEvent e;
        e.type = InputEvent::Type::GamepadAdded;
        e.id = id;
        Input::Push(e);
    }
    Input::BeginFrame();
    EXPECT_FALSE(Input::Rumble(0.5f, 0.5f, 20, error));
    EXPECT_EQ(error, "no gamepad rumble on this platform");

    struct Call {
        int pad;
        float low, high;
        int ms;
    };
    std::vector<Call> calls;
    // Stands in for the platform: it records each attempt, and pad 3 refuses so that the search
    // has to go on to pad 4.
    Input::SetRumbler([&](int pad, float low, float high, int ms, std::string& why) {
        calls.push_back({pad, low, high, ms});
        if (pad == 3) why = "pad 3 has no motors";
        return pad != 3;
    });
    // The pads are gone after this, so the loop below adds them again.
    Input::Reset();   // the rumbler belongs to the platform layer and stays
    for (int id : {3, 4}) {
        InputEvent e;
        e.type = InputEvent::Type::GamepadAdded;
        e.id = id;
        Input::Push(e);
    }
    Input::BeginFrame();
    // Strengths are clamped to 0..1 and a negative duration to 0: 1.5 becomes 1, -1 becomes 0 and
    // -5 ms becomes 0.
    EXPECT_TRUE(Input::Rumble(1.5f, -1, -5, error));
    ASSERT_EQ(calls.size(), 2u) << "pad 3 refused, pad 4 rumbled";
    EXPECT_EQ(calls[1].pad, 4);
    EXPECT_EQ(calls[1].low, 1);
    EXPECT_EQ(calls[1].high, 0);
    EXPECT_EQ(calls[1].ms, 0);
    // The callback holds a reference to the local list of calls, so it must be removed before the
    // test returns.
    Input::SetRumbler(nullptr);
    Input::Reset();
}
