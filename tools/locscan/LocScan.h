#pragma once
// The game's translation keys: every English text it hands to Loc::T, Loc::F and Loc::Room,
// found in the source (literal calls, and the English/Korean pairs of the data tables the
// non-literal calls read) and in the content (mission catalog, house room labels), with
// where each is used. The checker compares translation tables against that list.
#include <map>
#include <string>
#include <vector>

namespace LocScan {

struct Use {
    std::string where;   ///< "src/game/lobby/LobbyOps.cpp:138" or "content/missions.json: canal_row.placeEn"
    std::string how;     ///< "Loc::T", "pair", "room label", "catalog item", ...
};

struct Key {
    std::string en;                ///< the English text exactly as passed (unescaped)
    std::vector<std::string> ko;   ///< the Korean texts beside it (one English text may serve several)
    std::vector<Use> uses;
    std::vector<std::string> roomLabels;   ///< numbered room labels this "{0}" form stands for
};

/// A call whose English argument is not a literal; `resolved` names what supplies its keys.
struct Indirect {
    std::string where;
    std::string argument;
    std::string resolved;   ///< empty when nothing does: an error
};

struct Scan {
    std::vector<Key> keys;   ///< in order of first use: source files in path order, then content
    std::map<std::string, size_t, std::less<>> index;
    std::vector<Indirect> indirect;
    std::vector<std::string> problems;   ///< scanner failures (unresolved calls, unreadable files)
    std::vector<std::string> bypass;     ///< literal texts shown without Loc ("file:line: text")

    const Key* Find(std::string_view en) const;
};

/// Scans the tree at `root` (holding src/game and content).
Scan Run(const std::string& root);

/// A key list as written by WriteList/WriteTemplate (only the first column is read).
Scan FromKeyFile(const std::string& path, std::vector<std::string>& problems);

/// The table form of a text: "\" → "\\", line feed → "\n", tab → "\t", a leading "#" → "\#".
std::string Escape(std::string_view s);

/// Placeholders of a composite format in order ("{0}", "{1:N0}", "{0,6}", spaces dropped);
/// false when the text is not a well-formed format.
bool Placeholders(std::string_view text, std::vector<std::string>& out);

/// Where the text shows and how much room it has (for the note column), when known.
std::string RoomNote(std::string_view en);

std::string ListText(const Scan& s);       ///< key <TAB> uses
std::string TemplateText(const Scan& s);   ///< key <TAB><TAB> note

/// Checks one table file against the keys; each problem is "<file>:<line>: ...".
std::vector<std::string> CheckTable(const Scan& s, const std::string& path);

/// The twelve table languages.
const std::vector<std::string>& TableCodes();

}   // namespace LocScan
