// Feeds arbitrary text to the translation-table parser and the composite formatter. Neither
// may crash; every entry read must survive being written back in the table format and read
// again, and no entry has an empty key or translation.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/progression/Loc.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}

std::string Escape(const std::string& s) {
    std::string out = !s.empty() && s[0] == '#' ? "\\" : "";   // not read as a comment
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}
}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    Loc::Table table = Loc::Parse(text);

    std::string written;
    size_t count = 0;
    for (const auto& [key, value] : table) {
        Check(!key.empty() && !value.empty());
        // A translation ending in a carriage return has no written form: the reader drops a
        // carriage return at the end of every line.
        if (value.back() == '\r') continue;
        written += Escape(key) + "\t" + Escape(value) + "\n";
        ++count;
    }
    Loc::Table again = Loc::Parse(written);
    Check(again.size() == count);
    for (const auto& [key, value] : again) Check(table.count(key) && table.at(key) == value);

    // Every translation is a format string the game may fill.
    const LocArg args[] = {42, 1.5f, "text", -7, 0.125};
    std::string out;
    for (const auto& [key, value] : table) Loc::TryFormat(value, args, out);
    Loc::TryFormat(text, args, out);
    return 0;
}
