/*
 * Turns script text into timed input events and pushes them into Input as their time comes. Parse
 * checks one line at a time, warns about bad ones, and merges the good ones in time order into the
 * part of the list not yet fed. Feed then walks forward from `next`, connecting a pad when one is
 * first needed and converting positions to Input's bottom-left origin. It only queues events, so
 * they show up in the game's snapshot at the following Input::BeginFrame.
 */
#include "engine/input/InputScript.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/Log.h"

namespace {
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The whole word must be a finite number: "1.5x" stops short of the end and fails, and "inf" and
// "nan" parse but are refused by isfinite. On failure `out` is left untouched.
bool Number(const std::string& s, double& out) {
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

Key KeyNamed(const std::string& word) {
    std::string n = Lower(word);
    // Counts from Key::A, relying on the enum's letters being consecutive: "d" gives 4 + 3 = 7,
    // Key::D.
    if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z') return static_cast<Key>(static_cast<int>(Key::A) + (n[0] - 'a'));
    if (n.size() == 1 && n[0] >= '1' && n[0] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Alpha1) + (n[0] - '1'));
    // Zero needs its own case because Alpha0 follows Alpha9 in the enum; the digit formula would
    // give 30 - 1 = 29, which is Key::Z.
    if (n == "0") return Key::Alpha0;
    // A lone "f" was already taken as the letter. "f5" gives 58 + 5 - 1 = 62, while "f13" fails
    // the range check and ends as Key::None.
    if (n.size() >= 2 && n[0] == 'f') {
        int f = 0;
        auto [p, ec] = std::from_chars(n.data() + 1, n.data() + n.size(), f);
        if (ec == std::errc() && p == n.data() + n.size() && f >= 1 && f <= 12)
            return static_cast<Key>(static_cast<int>(Key::F1) + f - 1);
    }
    static const std::pair<const char*, Key> named[] = {
        {"escape", Key::Escape},
        {"esc", Key::Escape},
        {"space", Key::Space},
        {"return", Key::Return},
        {"enter", Key::Return},
        {"tab", Key::Tab},
        {"backspace", Key::Backspace},
        {"leftshift", Key::LeftShift},
        {"shift", Key::LeftShift},
        {"rightshift", Key::RightShift},
        {"leftcontrol", Key::LeftControl},
        {"ctrl", Key::LeftControl},
        {"leftalt", Key::LeftAlt},
        {"alt", Key::LeftAlt},
        {"up", Key::UpArrow},
        {"down", Key::DownArrow},
        {"left", Key::LeftArrow},
        {"right", Key::RightArrow},
    };
    for (auto& [name, key] : named)
        if (n == name) return key;
    return Key::None;
}

int PadButtonNamed(const std::string& n) {
    static const std::pair<const char*, GamepadButton> named[] = {
        {"south", GamepadButton::South},      {"east", GamepadButton::East},       {"west", GamepadButton::West},
        {"north", GamepadButton::North},      {"start", GamepadButton::Start},     {"back", GamepadButton::Back},
        {"dup", GamepadButton::DpadUp},       {"ddown", GamepadButton::DpadDown},  {"dleft", GamepadButton::DpadLeft},
        {"dright", GamepadButton::DpadRight}, {"lb", GamepadButton::LeftShoulder}, {"rb", GamepadButton::RightShoulder},
    };
    for (auto& [name, b] : named)
        if (n == name) return static_cast<int>(b);
    return -1;
}

int PadAxisNamed(const std::string& n) {
    static const std::pair<const char*, GamepadAxis> named[] = {
        {"leftx", GamepadAxis::LeftX},   {"lefty", GamepadAxis::LeftY},    {"rightx", GamepadAxis::RightX},
        {"righty", GamepadAxis::RightY}, {"lt", GamepadAxis::TriggerLeft}, {"rt", GamepadAxis::TriggerRight},
    };
    for (auto& [name, a] : named)
        if (n == name) return static_cast<int>(a);
    return -1;
}

/// Down/up words: true for down; false with `ok` cleared for anything else.
bool Pressed(const std::string& w, bool& ok) {
    std::string n = Lower(w);
    if (n == "down") return true;
    if (n != "up") ok = false;
    return false;
}
}   // namespace

InputScript& InputScript::Played() {
    static InputScript script;
    return script;
}

bool InputScript::Load(const std::string& path) {
    // Binary mode leaves any carriage returns in the text; they count as whitespace when a line is
    // split into words, so Windows line endings do no harm.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        QB_WARN("Input", "{}: cannot be read; no scripted input", path);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Load succeeds once the file is read, even if Parse accepts none of its lines.
    Parse(text.str(), path);
    return true;
}

// Can be called more than once; new events join those still waiting. The count returned covers
// this call's events only.
size_t InputScript::Parse(std::string_view text, const std::string& name) {
    std::vector<Entry> parsed;
    int lineNo = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        // Without a final newline, end is text.size(), so start passes the size and the loop stops
        // after the last line.
        start = end + 1;
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) {
            if (end == text.size()) break;
            continue;
        }

        Entry e;
        e.line = lineNo;
        // Number runs only when there are at least two words, so w[0] and w[1] exist. A failure
        // leaves `kind` empty and falls through the empty branch below to the shared warning.
        bool ok = w.size() >= 2 && Number(w[0], e.time) && e.time >= 0;
        std::string kind = ok ? Lower(w[1]) : std::string();
        InputEvent& ev = e.event;
        double x = 0, y = 0, v = 0;
        if (!ok) {
        } else if (kind == "key" && w.size() == 4) {
            ev.key = KeyNamed(w[2]);
            // Pressed clears `ok` for a word other than down or up, so it has to run before the
            // line that combines `ok` with the key check.
            ev.type = Pressed(w[3], ok) ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
            ok = ok && ev.key != Key::None;
        } else if (kind == "mouse" && w.size() == 4 && Number(w[2], x) && Number(w[3], y)) {
            ev.type = InputEvent::Type::MouseMove;
            ev.position = {static_cast<float>(x), static_cast<float>(y)};
            e.topLeft = true;
        } else if (kind == "button" && w.size() == 4) {
            std::string b = Lower(w[2]);
            ev.button = b == "left" ? 0 : b == "right" ? 1 : b == "middle" ? 2 : -1;
            ev.type = Pressed(w[3], ok) ? InputEvent::Type::MouseDown : InputEvent::Type::MouseUp;
            ok = ok && ev.button >= 0;
            e.topLeft = true;   // at the last scripted mouse position
        } else if (kind == "touch" && w.size() == 6 && Number(w[2], v) && Number(w[4], x) && Number(w[5], y) &&
                   v >= 0 && v <= std::numeric_limits<int>::max() && v == std::floor(v)) {
            std::string phase = Lower(w[3]);
            // KeyDown stands for an unknown phase here, since no touch word maps to it; the next
            // statement turns it into a rejected line.
            ev.type = phase == "begin"    ? InputEvent::Type::TouchDown
                      : phase == "move"   ? InputEvent::Type::TouchMove
                      : phase == "end"    ? InputEvent::Type::TouchUp
                      : phase == "cancel" ? InputEvent::Type::TouchCancel
                                          : InputEvent::Type::KeyDown;
            ok = ev.type != InputEvent::Type::KeyDown;
            // The branch condition has already required a whole number from 0 to the int maximum,
            // so the cast loses nothing; an ID of 1.5 is rejected.
            ev.id = static_cast<int>(v);
            ev.position = {static_cast<float>(x), static_cast<float>(y)};
            e.topLeft = true;
        } else if (kind == "pad" && w.size() == 5 && Lower(w[2]) == "axis" && Number(w[4], v)) {
            ev.type = InputEvent::Type::GamepadAxisMotion;
            ev.axis = PadAxisNamed(Lower(w[3]));
            ev.value = std::clamp(static_cast<float>(v), -1.0f, 1.0f);
            ok = ev.axis >= 0;
        } else if (kind == "pad" && w.size() == 5 && Lower(w[2]) == "button") {
            ev.button = PadButtonNamed(Lower(w[3]));
            ev.type = Pressed(w[4], ok) ? InputEvent::Type::GamepadButtonDown : InputEvent::Type::GamepadButtonUp;
            ok = ok && ev.button >= 0;
        } else {
            ok = false;
        }
        if (!ok) {
            QB_WARN("Input", "{}:{}: not a script event (\"{}\"); skipped", name, lineNo, line);
            continue;
        }
        parsed.push_back(e);
    }
    std::stable_sort(parsed.begin(), parsed.end(), [](const Entry& a, const Entry& b) { return a.time < b.time; });
    entries.insert(entries.end(), parsed.begin(), parsed.end());
    // Sorting starts at `next` because earlier entries have been fed; moving them would replay or
    // skip events. If three were fed and a new line has time 0.1, it can land no earlier than
    // index 3 and goes out on the next Feed that reaches its time. Being stable, the sort puts
    // older entries before new ones with equal times.
    std::stable_sort(entries.begin() + static_cast<std::ptrdiff_t>(next), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.time < b.time; });
    return parsed.size();
}

// Pushes everything from `next` up to and including `now`, so a long frame catches up in one call
// and no event is fed twice.
void InputScript::Feed(double now, int screenHeight) {
    while (next < entries.size() && entries[next].time <= now) {
        const Entry& e = entries[next++];
        InputEvent ev = e.event;
        bool pad = ev.type == InputEvent::Type::GamepadAxisMotion || ev.type == InputEvent::Type::GamepadButtonDown ||
                   ev.type == InputEvent::Type::GamepadButtonUp;
        // The connect event is queued ahead of the first pad event, because Input ignores axis and
        // button events for a pad it does not know. It is sent once per script object.
        if (pad && !padAdded) {
            InputEvent add;
            add.type = InputEvent::Type::GamepadAdded;
            add.id = 0;
            Input::Push(add);
            padAdded = true;
        }
        if (pad) ev.id = 0;
        // `mouse` is stored before the flip and given to button events before the flip, so a click
        // is converted once, with the height of its own frame. Before any mouse line it is the
        // top-left corner.
        if (ev.type == InputEvent::Type::MouseMove) mouse = ev.position;
        if (ev.type == InputEvent::Type::MouseDown || ev.type == InputEvent::Type::MouseUp) ev.position = mouse;
        // Distance from the top becomes distance from the bottom: y 400 on a 1080 pixel screen
        // becomes 680. The change is made to the copy, leaving the stored entry in top-left
        // coordinates.
        if (e.topLeft) ev.position.y = static_cast<float>(screenHeight) - ev.position.y;
        Input::Push(ev);
    }
}
