/*
 * Keeps the words in one static list together with a cached line that joins them. Set replaces
 * both and the queries only read: whole-word lookups go through IndexOf, substring tests search
 * the joined line. Before the first Set no word is found.
 */
#include "engine/core/CommandLine.h"

namespace {
std::vector<std::string>& Store() {
    static std::vector<std::string> words;
    return words;
}
// The words joined, made once per Set: switches are read every frame (auto-fire).
std::string& Joined() {
    static std::string line;
    return line;
}
}   // namespace

void CommandLine::Set(int argc, const char* const* argv) {
    std::vector<std::string> words;
    for (int i = 0; i < argc; ++i) words.emplace_back(argv[i] ? argv[i] : "");
    Set(std::move(words));
}

void CommandLine::Set(std::vector<std::string> words) {
    Store() = std::move(words);
    std::string& line = Joined();
    line.clear();
    for (const auto& w : Store()) {
        // Tests the line so far, so empty words at the front add no space: "", "a", "b" gives "a
        // b".
        if (!line.empty()) line += ' ';
        line += w;
    }
}

const std::vector<std::string>& CommandLine::Words() { return Store(); }

std::string CommandLine::Whole() { return Joined(); }

int CommandLine::IndexOf(std::string_view word) {
    const auto& words = Store();
    for (size_t i = 0; i < words.size(); ++i)
        if (words[i] == word) return static_cast<int>(i);
    return -1;
}

bool CommandLine::Has(std::string_view word) { return IndexOf(word) >= 0; }

bool CommandLine::Contains(std::string_view text) { return Joined().find(text) != std::string::npos; }

std::optional<std::string> CommandLine::After(std::string_view word) {
    int i = IndexOf(word);
    // A switch in last place has no value: with 2 words and a match at 1, 1 + 1 >= 2 returns
    // nothing.
    if (i < 0 || i + 1 >= static_cast<int>(Store().size())) return std::nullopt;
    return Store()[i + 1];
}
