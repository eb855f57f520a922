#pragma once
// The process command line, kept whole for the game's launch switches ("-qbnoauto" is a
// substring test on the whole line; "-qbdpi 2.5" reads the word after a switch).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CommandLine {
public:
    static void Set(int argc, const char* const* argv);
    static void Set(std::vector<std::string> words);   ///< words[0] is the program
    static const std::vector<std::string>& Words();
    static std::string Whole();   ///< the words joined by single spaces

    static bool Has(std::string_view word);                           ///< a whole word equals `word`
    static bool Contains(std::string_view text);                      ///< `text` occurs anywhere in Whole()
    static std::optional<std::string> After(std::string_view word);   ///< the word after the first `word`
    static int IndexOf(std::string_view word);                        ///< first whole-word position, or -1
};
