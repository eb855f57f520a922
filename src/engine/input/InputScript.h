#pragma once
// A text script of raw device events played into the input layer (--input FILE), so that a
// run can be repeated without hands on the controls. One event a line:
//
//   TIME KIND ARGS…        TIME in seconds of unscaled time from the start
//   0.5 key W down         key NAME down|up      (letters, digits, Escape, Space, Return, Tab,
//   2.5 key W up                                  LeftShift, LeftControl, LeftAlt, arrows, F1–F12)
//   2.6 mouse 1200 400     pixels, top-left origin, as the window system reports them
//   2.7 button left down   button left|right|middle down|up, at the last mouse position
//   3.0 touch 1 begin 300 800    touch ID begin|move|end|cancel X Y (top-left origin)
//   3.2 pad axis leftx 0.8       pad axis leftx|lefty|rightx|righty|lt|rt VALUE (sticks −1..1, y up)
//   3.4 pad button south down    pad button south|east|west|north|start|dup|ddown|dleft|dright down|up
//   # a comment; blank lines are skipped
//
// A bad line is one warning naming its line number and is skipped. Events are fed in time
// order (lines with equal times keep their order); a pad line connects gamepad 0 first.
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"

class InputScript {
public:
    struct Entry {
        double time = 0;        ///< s of unscaled time
        InputEvent event;       ///< positions still top-left origin
        bool topLeft = false;   ///< the position is flipped against the screen height when fed
        int line = 0;
    };

    /// Reads `path`; false, with one warning, when it cannot be read. Bad lines are warned and skipped.
    bool Load(const std::string& path);
    /// Parses script text; `name` appears in the warnings. Returns the number of events.
    size_t Parse(std::string_view text, const std::string& name);
    /// Pushes every event due by `now` (s of unscaled time) into Input, flipping positions
    /// against `screenHeight` pixels.
    void Feed(double now, int screenHeight);
    bool Done() const { return next >= entries.size(); }
    const std::vector<Entry>& Entries() const { return entries; }

    /// The script the application plays (--input), empty when none.
    static InputScript& Played();

private:
    std::vector<Entry> entries;
    size_t next = 0;
    bool padAdded = false;
    glm::vec2 mouse{0};   ///< last scripted mouse position, top-left origin
};
