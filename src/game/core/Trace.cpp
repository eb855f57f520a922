/*
 * Builds each event as JSON text inside a temporary Line and hands it to one process-wide sink, a
 * file or a list in memory. The constructor writes the time, frame and kind, each Add appends a
 * field, and the destructor closes the object and delivers it.
 */
#include "game/core/Trace.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/Time.h"
#include "game/core/Game.h"
#include "game/core/GameFlow.h"

namespace {
struct Sink {
    std::FILE* file = nullptr;
    bool memory = false;
    std::vector<std::string> lines;
};
Sink& S() {
    static Sink s;
    return s;
}

/// Fixed three decimals; a value that rounds to zero is written as 0.000 whatever its sign.
std::string Num(float v) {
    // JSON has no NaN or infinity, hence null. The next test catches values such as -0.0004, which
    // would otherwise print as -0.000 and upset a comparison of runs.
    if (!std::isfinite(v)) return "null";
    if (std::fabs(v) < 0.0005f) return "0.000";
    return fmt::format("{:.3f}", v);
}
}   // namespace

bool Trace::Open(const std::string& path) {
    Close();
    // Binary mode keeps each newline a single byte on every platform.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        QB_WARN("Trace", "cannot write the trace to {}; tracing off", path);
        return false;
    }
    S().file = f;
    return true;
}

void Trace::OpenMemory() {
    Close();
    S().memory = true;
    S().lines.clear();
}

// The memory lines survive closing and stay readable until the next OpenMemory clears them.
void Trace::Close() {
    Sink& s = S();
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.memory = false;
}

bool Trace::On() { return S().file || S().memory; }
const std::vector<std::string>& Trace::Lines() { return S().lines; }

// The flag is fixed here: a line begun while tracing is off stays unwritten even if a trace opens
// before it ends.
Trace::Line::Line(std::string_view kind) : on(Trace::On()) {
    if (!on) return;
    float t = Game::Flow ? Game::Flow->Elapsed() : 0.0f;
    text = "{\"t\":" + Num(t) + ",\"frame\":" + std::to_string(Time::frameCount) + ",\"ev\":";
    text += nlohmann::json(std::string(kind)).dump();
}

Trace::Line::~Line() {
    // Tested again because the trace may have been closed while the line was being built.
    if (!on || !Trace::On()) return;
    text += '}';
    Sink& s = S();
    if (s.memory) {
        s.lines.push_back(std::move(text));
    } else if (s.file) {
        text += '\n';
        std::fwrite(text.data(), 1, text.size(), s.file);
    }
}

void Trace::Line::Key(std::string_view key) {
    text += ',';
    text += nlohmann::json(std::string(key)).dump();
    text += ':';
}

Trace::Line& Trace::Line::Add(std::string_view key, std::string_view value) {
    if (!on) return *this;
    Key(key);
    // Invalid UTF-8 in a value is replaced instead of throwing. Keys and kinds use the strict
    // dump, so they must be valid UTF-8.
    text += nlohmann::json(std::string(value)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return *this;
}

Trace::Line& Trace::Line::Add(std::string_view key, bool value) {
    if (!on) return *this;
    Key(key);
    text += value ? "true" : "false";
    return *this;
}

Trace::Line& Trace::Line::Add(std::string_view key, int value) { return Add(key, static_cast<int64_t>(value)); }

Trace::Line& Trace::Line::Add(std::string_view key, int64_t value) {
    if (!on) return *this;
    Key(key);
    text += std::to_string(value);
    return *this;
}

Trace::Line& Trace::Line::Add(std::string_view key, float value) {
    if (!on) return *this;
    Key(key);
    text += Num(value);
    return *this;
}

Trace::Line& Trace::Line::Add(std::string_view key, glm::vec3 value) {
    if (!on) return *this;
    Key(key);
    text += '[' + Num(value.x) + ',' + Num(value.y) + ',' + Num(value.z) + ']';
    return *this;
}
