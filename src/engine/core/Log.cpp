/*
 * Turns each message into one line and sends it to stderr, the open file and the registered sinks,
 * in that order. One mutex guards the shared state, so threads may log while another changes the
 * settings. Sinks are copied under the lock and called after its release, which lets a sink add or
 * remove sinks without deadlock.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace {
struct LogState {
    std::mutex mutex;   // audio and loader callbacks may log off the main thread
    std::FILE* file = nullptr;
    bool echo = true;
    int warnings = 0;
    int nextSink = 1;
    std::vector<std::pair<int, std::function<void(LogLevel, const std::string&)>>> sinks;
};
LogState& State() {
    static LogState state;
    return state;
}
}   // namespace

std::string Log::Format(LogLevel level, std::string_view tag, std::string_view text) {
    std::string line;
    // The spare 16 covers the brackets and space (3) plus the longest label, "warning: " (9).
    line.reserve(tag.size() + text.size() + 16);
    line += '[';
    line += tag;
    line += "] ";
    if (level == LogLevel::Warning) line += "warning: ";
    if (level == LogLevel::Error) line += "error: ";
    // One line per entry, whatever the text holds: no line breaks, no terminal control codes.
    for (char c : text) line += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? ' ' : c;
    return line;
}

void Log::Write(LogLevel level, std::string_view tag, std::string_view text) {
    std::string line = Format(level, tag, text);
    auto& s = State();
    std::vector<std::function<void(LogLevel, const std::string&)>> sinks;
    {
        std::lock_guard lock(s.mutex);
        if (level != LogLevel::Info) ++s.warnings;
        if (s.echo) std::fprintf(stderr, "%s\n", line.c_str());
        if (s.file) {
            std::fprintf(s.file, "%s\n", line.c_str());
            // Flushed line by line, so what was logged just before an abort has already left the
            // stdio buffer.
            std::fflush(s.file);
        }
        for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
    }
    // Runs on the logging thread without the lock: a sink may be called from several threads at
    // once, and one removed in the meantime can still receive this line.
    for (auto& sink : sinks) sink(level, line);
}

bool Log::OpenFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) {
        // Warn locks the same non-recursive mutex through Write, so it has to run before the lock
        // below is taken. The earlier log file, if there is one, stays in use.
        Warn("Log", "cannot open log file " + path);
        return false;
    }
    std::lock_guard lock(State().mutex);
    if (State().file) std::fclose(State().file);
    State().file = f;
    return true;
}

void Log::CloseFile() {
    std::lock_guard lock(State().mutex);
    if (State().file) std::fclose(State().file);
    State().file = nullptr;
}

int Log::Warnings() {
    std::lock_guard lock(State().mutex);
    return State().warnings;
}

void Log::ResetCounts() {
    std::lock_guard lock(State().mutex);
    State().warnings = 0;
}

void Log::SetEcho(bool toStderr) {
    std::lock_guard lock(State().mutex);
    State().echo = toStderr;
}

int Log::AddSink(std::function<void(LogLevel, const std::string&)> sink) {
    std::lock_guard lock(State().mutex);
    // Ids count up and are not handed out again after a removal, so a stale id matches nothing in
    // RemoveSink.
    int id = State().nextSink++;
    State().sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    std::lock_guard lock(State().mutex);
    auto& sinks = State().sinks;
    std::erase_if(sinks, [id](auto& entry) { return entry.first == id; });
}
