#pragma once
// The mission's event trace (--trace FILE): one JSON object a line for every game event worth
// knowing, each carrying the mission time and the frame, so that one run can be compared with
// another byte for byte. Numbers are written with fixed decimals; keys keep the order in which
// they were added.
//
//   Trace::Event("shot").Add("by", "operator").Add("mag", 29).Add("at", position);
//
// writes, when the trace is open,
//
//   {"t":12.350,"frame":741,"ev":"shot","by":"operator","mag":29,"at":[3.120,0.000,5.400]}
//
// An event built while no trace is open costs a flag test per call and writes nothing.
#include <cstdint>
#include <glm/vec3.hpp>
#include <string>
#include <string_view>
#include <vector>

class Trace {
public:
    Trace() = delete;

    /// Starts writing to `path` (truncated). False, with one warning, when it cannot be opened.
    static bool Open(const std::string& path);
    /// Starts keeping the lines in memory (tests); Lines() returns them.
    static void OpenMemory();
    /// Flushes and stops.
    static void Close();
    static bool On();
    static const std::vector<std::string>& Lines();   ///< the memory trace's lines, without newlines

    /// One line under construction; written when it goes out of scope.
    class Line {
    public:
        explicit Line(std::string_view kind);
        ~Line();
        Line(const Line&) = delete;
        Line& operator=(const Line&) = delete;

        Line& Add(std::string_view key, std::string_view value);
        Line& Add(std::string_view key, const char* value) { return Add(key, std::string_view(value)); }
        Line& Add(std::string_view key, const std::string& value) { return Add(key, std::string_view(value)); }
        Line& Add(std::string_view key, bool value);
        Line& Add(std::string_view key, int value);
        Line& Add(std::string_view key, int64_t value);
        Line& Add(std::string_view key, float value);       ///< three decimals
        Line& Add(std::string_view key, glm::vec3 value);   ///< [x,y,z], three decimals each

    private:
        void Key(std::string_view key);
        std::string text;
        bool on;
    };
    static Line Event(std::string_view kind) { return Line(kind); }
};
