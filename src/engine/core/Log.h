#pragma once
// One-line diagnostics. Every line begins with a bracketed tag ("[Round] …"); warnings and
// errors say so after the tag and are counted. Lines go to stderr and, once opened, to a file.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    static void Write(LogLevel level, std::string_view tag, std::string_view text);
    static void Info(std::string_view tag, std::string_view text) { Write(LogLevel::Info, tag, text); }
    static void Warn(std::string_view tag, std::string_view text) { Write(LogLevel::Warning, tag, text); }
    static void Error(std::string_view tag, std::string_view text) { Write(LogLevel::Error, tag, text); }

    static bool OpenFile(const std::string& path);   ///< appends every later line; false (warned) if it cannot open
    static void CloseFile();
    static int Warnings();   ///< warnings and errors since start (or ResetCounts)
    static void ResetCounts();
    static void SetEcho(bool toStderr);   ///< stderr on by default

    /// Receives every formatted line; returns its id for RemoveSink. Used by tests and the debug console.
    static int AddSink(std::function<void(LogLevel, const std::string& line)> sink);
    static void RemoveSink(int id);

    /// The line as written: "[Tag] text", "[Tag] warning: text" or "[Tag] error: text".
    static std::string Format(LogLevel level, std::string_view tag, std::string_view text);
};

#define QB_INFO(tag, ...) ::Log::Info(tag, ::fmt::format(__VA_ARGS__))
#define QB_WARN(tag, ...) ::Log::Warn(tag, ::fmt::format(__VA_ARGS__))
#define QB_ERROR(tag, ...) ::Log::Error(tag, ::fmt::format(__VA_ARGS__))
