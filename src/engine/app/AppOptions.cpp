/*
 * Reads the command line in one pass from left to right and builds the --help text. A flag that
 * takes a value fetches the next word through a shared lambda, number helpers convert it strictly,
 * and the field is written only when the result is in range. A bad value or unknown flag ends in a
 * warning and parsing goes on, so the caller always gets a usable AppOptions.
 */
#include "engine/app/AppOptions.h"

#include <algorithm>

#include <charconv>
#include <cmath>

#include "engine/core/Log.h"

namespace {
// The whole text must be a number: "12" gives 12, while "12x", " 12", "+12", an empty string or a
// value too big for int fail. `out` is written only on success.
bool ParseInt(const std::string& s, int& out) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return false;
    out = v;
    return true;
}

// Same contract as ParseInt, with one more test: from_chars accepts "inf" and "nan", which would
// otherwise get through as values.
bool ParseFloat(const std::string& s, float& out) {
    float v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}
}   // namespace

AppOptions AppOptions::Parse(const std::vector<std::string>& words, const std::vector<std::string>& known) {
    AppOptions o;
    // Word 0 is the program's own name, so the flags start at 1.
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        // Returns the next word and moves `i` onto it, so the loop does not read the value again
        // as a flag; null when there is none. Only a double dash marks a flag: "--seed -5" yields
        // -5, but "--frames --stats" warns and then still turns on stats.
        auto value = [&](const char* flag) -> const std::string* {
            // A flag where the value should be means the value is missing: the flag still counts.
            if (i + 1 < words.size() && words[i + 1].rfind("--", 0) != 0) return &words[++i];
            QB_WARN("App", "{} needs a value; ignored", flag);
            return nullptr;
        };
        if (w == "--headless") {
            o.headless = true;
        } else if (w == "--no-gpu") {
            o.noGpu = true;
        } else if (w == "--stats") {
            o.stats = true;
        } else if (w == "--fullscreen") {
            o.fullscreen = true;
        } else if (w == "--help" || w == "-h") {
            o.help = true;
        } else if (w == "--frames") {
            if (auto* v = value("--frames")) {
                int n = 0;
                // Zero and below are refused because a negative count is how the field says "run
                // until closed".
                if (ParseInt(*v, n) && n > 0)
                    o.frames = n;
                else
                    QB_WARN("App", "--frames wants a whole number above 0, not \"{}\"; running until closed", *v);
            }
        } else if (w == "--fixed-dt") {
            if (auto* v = value("--fixed-dt")) {
                float dt = 0;
                if (ParseFloat(*v, dt) && dt > 0 && dt <= 1)
                    o.fixedDt = dt;
                else
                    QB_WARN("App", "--fixed-dt wants seconds in (0, 1], not \"{}\"; using real time", *v);
            }
        } else if (w == "--size") {
            if (auto* v = value("--size")) {
                auto x = v->find('x');
                int wpx = 0, hpx = 0;
                // "1280x720" splits at the first x into 1280 and 720; "1280x720x2" fails because
                // "720x2" is not wholly a number. Both sides are stored together, so one bad half
                // changes neither.
                if (x != std::string::npos && ParseInt(v->substr(0, x), wpx) && ParseInt(v->substr(x + 1), hpx) &&
                    wpx >= 64 && hpx >= 64 && wpx <= 8192 && hpx <= 8192) {
                    o.width = wpx;
                    o.height = hpx;
                } else {
                    QB_WARN("App", "--size wants WIDTHxHEIGHT in pixels, not \"{}\"; using 1920x1080", *v);
                }
            }
        } else if (w == "--scene") {
            if (auto* v = value("--scene")) o.scene = *v;
        } else if (w == "--screenshot") {
            if (auto* v = value("--screenshot")) o.screenshot = *v;
        } else if (w == "--log") {
            if (auto* v = value("--log")) o.logPath = *v;
        } else if (w == "--seed") {
            if (auto* v = value("--seed")) {
                int n = 0;
                if (ParseInt(*v, n)) {
                    // A separate flag is needed because every int, 0 included, is a valid seed.
                    o.seeded = true;
                    o.seed = n;
                } else {
                    QB_WARN("App", "--seed wants a whole number, not \"{}\"; seeding from the clock", *v);
                }
            }
        } else if (w == "--input") {
            if (auto* v = value("--input")) o.inputScript = *v;
        } else if (w == "--audio-out") {
            // This test must stay last in the chain, after each flag handled here has had its
            // turn.
            if (auto* v = value("--audio-out")) o.audioOut = *v;
        } else if (w.rfind("--", 0) == 0 && std::find(known.begin(), known.end(), w) == known.end()) {
            QB_WARN("App", "unknown flag {}; ignored (see --help)", w);
        }
        // Other words are launch switches and their values, read by the game.
    }
    return o;
}

std::string AppOptions::Help(const std::string& program, const std::string& extra) {
    std::string text = "usage: " + program + R"( [flags] [launch switches]

flags:
  --headless          no window: render offscreen (SDL's offscreen driver, real GL)
  --no-gpu            no GL at all (logic runs, nothing is drawn)
  --frames N          quit after N frames
  --fixed-dt S        advance time by exactly S seconds every frame
  --scene NAME        start in the scene NAME
  --screenshot PATH   write the last frame to PATH as PNG
  --stats             print one JSON line of frame statistics at exit
  --log PATH          also write the log to PATH
  --audio-out PATH    write the whole run's sound mix to PATH as WAV
  --seed N            seed the shared cosmetic generator (with --fixed-dt a run repeats exactly)
  --input FILE        play a script of device events ("TIME KIND ARGS", see InputScript.h)
  --size WxH          window or offscreen size in pixels (default 1920x1080)
  --fullscreen        start fullscreen (F11 or Alt+Enter toggles)
  --help              this text
)";
    // The text already ends with a newline, so this one leaves a blank line before the extra part.
    if (!extra.empty()) text += "\n" + extra;
    return text;
}
