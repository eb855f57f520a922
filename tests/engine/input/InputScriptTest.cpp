/*
 * Parses small text scripts of timed input and plays them into the shared Input state. Parse
 * returns how many events it accepted, Feed hands over those due by the given time, and BeginFrame
 * must follow before queries see them. The second argument of Feed is the height used to flip y.
 */
#include "engine/input/InputScript.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

class InputScriptTest : public ::testing::Test {
protected:
    // Input is static, so keys or pads left by one test would show up in the next without a reset
    // on both sides.
    InputScriptTest() { Input::Reset(); }
    ~InputScriptTest() override { Input::Reset(); }
};

TEST_F(InputScriptTest, EventsArriveWhenDueInTimeOrder) {
    InputScript s;
    // Three of the five lines count; the comment and the blank line do not. The release stands
    // first in the text but is due last.
    EXPECT_EQ(s.Parse("# keys\n1.0 key W up\n0.5 key W down\n\n0.5 key LeftShift down\n", "walk"), 3u);
    s.Feed(0.4, 1080);
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKey(Key::W));
    // An event due exactly at the fed time is delivered.
    s.Feed(0.5, 1080);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyDown(Key::W));
    EXPECT_TRUE(Input::GetKey(Key::LeftShift));
    s.Feed(2.0, 1080);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyUp(Key::W));
    EXPECT_TRUE(s.Done());
}

TEST_F(InputScriptTest, PositionsAreFlippedFromTheTopAndButtonsPressWhereTheMouseIs) {
    InputScript s;
    s.Parse("0 mouse 100 80\n0 button left down\n0 touch 3 begin 50 1000\n", "pointer");
    s.Feed(0, 1080);
    Input::BeginFrame();
    // Scripts measure y from the top: 1080 - 80 = 1000 here, and 1080 - 1000 = 80 for the touch.
    EXPECT_EQ(Input::MousePosition(), glm::vec2(100, 1000));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(50, 80));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
}

TEST_F(InputScriptTest, APadLineConnectsAGamepad) {
    InputScript s;
    s.Parse("0 pad axis rt 1\n0 pad axis lefty -0.5\n0 pad button dup down\n", "pad");
    s.Feed(0, 1080);
    Input::BeginFrame();
    const GamepadState* pad = Input::Gamepad(0);
    // No line announces the pad; the first pad event has to connect it.
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->Axis(GamepadAxis::TriggerRight), 1);
    EXPECT_EQ(pad->Axis(GamepadAxis::LeftY), -0.5f);
    EXPECT_TRUE(pad->Down(GamepadButton::DpadUp));
}

TEST_F(InputScriptTest, ABadLineIsOneWarningWithItsNumberAndIsSkipped) {
    LogCapture log;
    InputScript s;
    const char* text = "0.1 key W down\n"
                       "soon key W up\n"               // no time
                       "0.2 key Hyper down\n"          // no such key
                       "0.3 key W sideways\n"          // neither down nor up
                       "0.4 touch -1 begin 1 1\n"      // no negative finger
                       "0.45 touch 3e75 begin 1 1\n"   // no finger beyond the whole numbers
                       "-1 key W up\n"                 // before the start
                       "0.5 pad button z down\n"       // no such button
                       "0.6 wiggle\n"
                       "0.7 key W up\n";
    // Ten lines, eight of them bad: only the first and the last are kept, and parsing goes on
    // after each warning.
    EXPECT_EQ(s.Parse(text, "bad.txt"), 2u);
    EXPECT_EQ(log.Warnings(), 8);
    for (int line : {2, 3, 4, 5, 6, 7, 8, 9})
        EXPECT_TRUE(log.Contains("bad.txt:" + std::to_string(line) + ":")) << line;
    InputScript missing;
    EXPECT_FALSE(missing.Load("/nonexistent/script.txt"));
}
