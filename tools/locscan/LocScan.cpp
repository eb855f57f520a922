/*
 * Collects the texts a game shows from its C++ sources and content files, then lists them, makes a
 * translation template or checks a translation table against them. Run lexes the sources into
 * tokens, picks out English/Korean pairs and adds the catalogs, missions and room labels; the
 * texts go through one Builder, so equal English texts share one Key however many places use them.
 * FromKeyFile fills a Scan from a written key list instead. ListText, TemplateText and CheckTable
 * only read a Scan, so it has to be filled first. Faults are gathered as lines of text rather than
 * stopping at the first, so one run can report many.
 */
#include "LocScan.h"

#include <algorithm>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <set>
#include <sstream>

#include "HouseSource.h"
#include "game/progression/Badges.h"
#include "game/progression/Catalog.h"
#include "game/progression/MissionCatalog.h"

namespace fs = std::filesystem;

namespace LocScan {
namespace {

// Binary mode hands the bytes over unchanged, so a '\r' before a line feed is still there and the
// line readers below strip it themselves. A file that cannot be opened gives nullopt, while an
// empty one gives an empty string.
std::optional<std::string> ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// ---- a small C++ lexer: enough to find calls, brace lists and string literals ----

enum class Tok { Ident, String, Number, Punct };

// A String token holds the text without quotes or prefix. The scanner tells code from text by
// `kind`, so a "(" inside a literal is not taken for a bracket.
struct Token {
    Tok kind;
    std::string text;   ///< identifier, punctuation, or the decoded literal
    // For a literal made of several adjacent pieces this is the line of the first piece, which is
    // the place the reports name.
    int line;
};

// Lead byte first, then six bits per continuation byte. U+00B7 takes the second branch: 0xB7 >> 6
// is 2, giving C2, and 0xB7 & 0x3F is 37, giving B7.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The cast matters: std::isalnum is undefined for negative values, which the bytes of UTF-8 text
// are where char is signed.
bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

/// Tokens of one source file; adjacent string literals are joined as the compiler joins them.
std::vector<Token> Lex(std::string_view s) {
    // One pass over the bytes. Each turn of the loop either skips something (blank, directive,
    // comment) or pushes one token, and `i` moves forward in every branch.
    std::vector<Token> out;
    size_t i = 0, n = s.size();
    int line = 1;
    // Stays true while only blanks have been seen on the line, so a '#' counts as the start of a
    // directive only there.
    bool lineStart = true;
    // Comments, blanks and directives push nothing, so two literals with only those between them
    // meet here and merge into one token. A Loc text split over several source lines therefore
    // still counts as a single argument.
    auto push = [&](Tok k, std::string t, int l) {
        if (k == Tok::String && !out.empty() && out.back().kind == Tok::String) {
            out.back().text += t;
            return;
        }
        out.push_back({k, std::move(t), l});
    };
    while (i < n) {
        char c = s[i];
        if (c == '\n') {
            ++line;
            lineStart = true;
            ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        // Skipping directives whole keeps #include names from turning up as string literals; it
        // also means macro bodies are not scanned. The final line feed is left for the main loop,
        // which counts it and sets lineStart again.
        if (c == '#' && lineStart) {   // preprocessor line, with continuations
            while (i < n && s[i] != '\n') {
                // Steps over the backslash here and the line feed below, so the loop does not stop
                // at a continued line.
                if (s[i] == '\\' && i + 1 < n && s[i + 1] == '\n') {
                    ++line;
                    ++i;
                }
                ++i;
            }
            continue;
        }
        lineStart = false;
        if (c == '/' && i + 1 < n && s[i + 1] == '/') {
            while (i < n && s[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            i += 2;
            // Line feeds inside the comment are counted, or the positions reported further down
            // the file would be too small.
            while (i + 1 < n && !(s[i] == '*' && s[i + 1] == '/')) {
                if (s[i] == '\n') ++line;
                ++i;
            }
            i += 2;
            continue;
        }
        // string literal with an optional encoding prefix, raw or plain
        size_t p = i;
        // `p` is where the quote or the raw R would be after a prefix. The check that follows puts
        // it back to `i` if neither is there: for `user` the guess lands on 's', and the word is
        // read as an identifier later.
        if (s.compare(i, 2, "u8") == 0)
            p = i + 2;
        else if (c == 'u' || c == 'U' || c == 'L')
            p = i + 1;
        if (!(p < n && (s[p] == '"' || (s[p] == 'R' && p + 1 < n && s[p + 1] == '"')))) p = i;
        bool raw = p + 1 < n && s[p] == 'R' && s[p + 1] == '"';
        if (p < n && (raw || s[p] == '"')) {
            // A raw literal moves `line` on to its end, so the starting line is kept for the
            // token.
            int at = line;
            std::string text;
            if (raw) {
                // The closing mark is built from whatever stands between the quote and the
                // bracket: for R"x(ab)x" it is )x" and the text is ab. Without it, a )" inside the
                // text would end the literal early.
                size_t open = s.find('(', p + 2);
                // With no opening bracket or no closing mark there is no telling where code
                // resumes, so the tokens found so far are returned.
                if (open == std::string_view::npos) return out;
                std::string delim = ")" + std::string(s.substr(p + 2, open - p - 2)) + "\"";
                size_t close = s.find(delim, open);
                if (close == std::string_view::npos) return out;
                text = std::string(s.substr(open + 1, close - open - 1));
                line += static_cast<int>(std::count(text.begin(), text.end(), '\n'));
                i = close + delim.size();
            } else {
                size_t k = p + 1;
                // A line feed ends the literal too, so an unclosed quote cannot swallow the rest
                // of the file.
                while (k < n && s[k] != '"' && s[k] != '\n') {
                    if (s[k] != '\\' || k + 1 >= n) {
                        text += s[k++];
                        continue;
                    }
                    char e = s[k + 1];
                    k += 2;
                    switch (e) {
                    case 'n': text += '\n'; break;
                    case 't': text += '\t'; break;
                    case 'r': text += '\r'; break;
                    case '0': text += '\0'; break;
                    case 'x': {
                        // Takes as many hex digits as follow, as C++ does, and keeps the low byte.
                        // Text written as "\xC2\xB7" thus becomes the same two bytes as the
                        // character typed directly, and the two spellings give the same key.
                        uint32_t v = 0;
                        while (k < n && std::isxdigit(static_cast<unsigned char>(s[k]))) {
                            char h = s[k++];
                            v = v * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(h))
                                                                   ? h - '0'
                                                                   : (std::tolower(h) - 'a' + 10));
                        }
                        text += static_cast<char>(v & 0xFF);
                        break;
                    }
                    case 'u':
                    case 'U': {
                        size_t len = e == 'u' ? 4 : 8;
                        uint32_t v = 0;
                        for (size_t q = 0; q < len && k < n && std::isxdigit(static_cast<unsigned char>(s[k])); ++q) {
                            char h = s[k++];
                            v = v * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(h))
                                                                   ? h - '0'
                                                                   : (std::tolower(h) - 'a' + 10));
                        }
                        AppendUtf8(text, v);
                        break;
                    }
                    default: text += e; break;
                    }
                }
                i = k + 1;
            }
            push(Tok::String, std::move(text), at);
            continue;
        }
        // Read as a unit so that '"' does not open a string and '(' does not upset the bracket
        // count. The token is a neutral Number; its value is not needed.
        if (c == '\'') {   // character literal
            size_t k = i + 1;
            while (k < n && s[k] != '\'' && s[k] != '\n') k += s[k] == '\\' ? 2 : 1;
            i = k + 1;
            push(Tok::Number, "'", line);
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            size_t k = i;
            // The apostrophe is accepted as a digit separator: in 1'000 it would otherwise start a
            // character literal. A sign is taken only right after an e, as in 1e-3.
            while (k < n && (IdentChar(s[k]) || s[k] == '.' || s[k] == '\'' ||
                             ((s[k] == '+' || s[k] == '-') && (s[k - 1] == 'e' || s[k - 1] == 'E'))))
                ++k;
            push(Tok::Number, std::string(s.substr(i, k - i)), line);
            i = k;
            continue;
        }
        // Bytes from 0x80 up count as part of a name, so a non-ASCII character outside a literal
        // stays in one token instead of breaking into single bytes.
        if (IdentChar(c) || static_cast<unsigned char>(c) >= 0x80) {
            size_t k = i;
            while (k < n && (IdentChar(s[k]) || static_cast<unsigned char>(s[k]) >= 0x80)) ++k;
            push(Tok::Ident, std::string(s.substr(i, k - i)), line);
            i = k;
            continue;
        }
        // `::` has to be one token: ScanSource matches Loc, ::, name and ( as four in a row, and
        // takes a lone ":" for a range-for.
        if ((c == ':' && i + 1 < n && s[i + 1] == ':') || (c == '-' && i + 1 < n && s[i + 1] == '>')) {
            push(Tok::Punct, std::string(s.substr(i, 2)), line);
            i += 2;
            continue;
        }
        // Other operators come out one character at a time, so == is two "=" tokens. The search
        // for `name = array` relies on this: the second "=" is not an identifier, so a comparison
        // does not match.
        push(Tok::Punct, std::string(1, c), line);
        ++i;
    }
    return out;
}

// Slides a three-byte window over the text, since Hangul takes three bytes in UTF-8. One hit
// anywhere makes the text Korean, even if it is mixed with Latin letters or digits.
bool HasHangul(std::string_view s) {
    // U+AC00..U+D7A3 (syllables) and U+3131..U+318E (jamo) as UTF-8
    for (size_t i = 0; i + 2 < s.size(); ++i) {
        auto b0 = static_cast<unsigned char>(s[i]), b1 = static_cast<unsigned char>(s[i + 1]);
        // These lead bytes also start other characters, so the code point is put together and
        // checked. EA B0 80 gives A000 + C00 + 0 = AC00, the first syllable.
        if (b0 >= 0xEA && b0 <= 0xED) {
            uint32_t cp = ((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (static_cast<unsigned char>(s[i + 2]) & 0x3F);
            if (cp >= 0xAC00 && cp <= 0xD7A3) return true;
        }
        // Two bytes decide here, so everything from U+3100 to U+31BF counts as Korean.
        if (b0 == 0xE3 && (b1 == 0x84 || b1 == 0x85 || b1 == 0x86)) return true;
    }
    return false;
}

// In the default C locale only A-Z and a-z count, so digits, punctuation and purely Korean text
// have no letter.
bool HasLetter(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

/// Index of the token that closes the bracket opened at `open`, or tokens.size().
size_t Closing(const std::vector<Token>& t, size_t open) {
    // One counter serves all three bracket kinds, which is enough for source that is properly
    // nested. Callers get t.size() when the bracket is never closed, so the result must be
    // compared with the size before it is used as an index.
    int depth = 0;
    for (size_t i = open; i < t.size(); ++i) {
        if (t[i].kind != Tok::Punct) continue;
        const std::string& p = t[i].text;
        if (p == "(" || p == "[" || p == "{") ++depth;
        if (p == ")" || p == "]" || p == "}")
            if (--depth == 0) return i;
    }
    return t.size();
}

/// The top-level elements between brackets open and close, as token ranges [first, last).
std::vector<std::pair<size_t, size_t>> Elements(const std::vector<Token>& t, size_t open, size_t close) {
    // Only commas at depth 0 split, so f(a, g(b, c)) has two elements. The ranges are indices into
    // the same token vector, which lets callers look up lines and neighbouring tokens.
    std::vector<std::pair<size_t, size_t>> out;
    size_t start = open + 1;
    int depth = 0;
    for (size_t i = open + 1; i < close; ++i) {
        if (t[i].kind != Tok::Punct) continue;
        const std::string& p = t[i].text;
        if (p == "(" || p == "[" || p == "{") ++depth;
        if (p == ")" || p == "]" || p == "}") --depth;
        if (p == "," && depth == 0) {
            out.emplace_back(start, i);
            start = i + 1;
        }
    }
    // Nothing is added when no token is left, so () has no elements and a trailing comma in {a,
    // b,} does not add an empty third.
    if (start < close) out.emplace_back(start, close);
    return out;
}

// Turns tokens back into code for the reports: `items [ i ] . en` becomes items[i].en. A space
// goes in only between two identifiers, which would otherwise run together. The original spacing
// is lost.
std::string Spell(const std::vector<Token>& t, size_t a, size_t b) {
    std::string out;
    for (size_t i = a; i < b; ++i) {
        if (t[i].kind == Tok::String) {
            out += "\"" + Escape(t[i].text) + "\"";
        } else {
            if (!out.empty() && t[i].kind == Tok::Ident && (t[i - 1].kind == Tok::Ident)) out += ' ';
            out += t[i].text;
        }
    }
    return out;
}

// Keeps `keys` and `index` in step: index[en] is the position of that text in `keys`. Nothing may
// reorder or erase keys afterwards without rebuilding the index.
class Builder {
public:
    explicit Builder(Scan& s) : scan_(s) {}

    // The English text alone identifies a key. Adding it again only extends the entry: a Korean
    // text not seen before is appended, so differing translations sit side by side, and a use at a
    // place already listed is dropped. An empty English text is ignored, which TemplateText
    // depends on when it takes front() and back().
    void Add(const std::string& en, const std::string& ko, Use use) {
        if (en.empty()) return;
        auto it = scan_.index.find(en);
        if (it == scan_.index.end()) {
            // The size is read before the push, so it is the slot the new key is about to get.
            // Keys stay in the order they were first found, and that is the order of the list and
            // the template.
            it = scan_.index.emplace(en, scan_.keys.size()).first;
            scan_.keys.push_back({en, {}, {}, {}});
        }
        Key& k = scan_.keys[it->second];
        if (!ko.empty() && std::find(k.ko.begin(), k.ko.end(), ko) == k.ko.end()) k.ko.push_back(ko);
        for (const Use& u : k.uses)
            if (u.where == use.where) return;
        k.uses.push_back(std::move(use));
    }

private:
    // Only a reference: the Scan has to outlive the builder.
    Scan& scan_;
};

// What the texts of the non-literal calls in these files come from.
struct DataSource {
    // Compared with the end of the path relative to the root, so it must use forward slashes.
    const char* file;   ///< path suffix
    const char* what;
};
// Calls in these files pass fields of data objects, which the token search could not trace to a
// literal. They count as resolved because Run adds the texts from the data itself; a new row needs
// a matching step there.
constexpr DataSource DataCalls[] = {
    {"game/progression/Catalog.cpp", "the catalog's items and rank titles"},
    {"game/progression/Badges.cpp", "the badges' names and notes"},
    {"game/progression/MissionCatalog.cpp", "content/missions.json"},
};

/// Functions that put their text argument on screen, with the argument's position (-1: any
/// string argument). A literal here that is not a Loc call bypasses translation.
struct Shower {
    const char* name;
    int arg;
};
// Positions count from 0. A function that shows two texts has a row for each, as Banner does with
// 0 and 1. Matching is by name alone, whatever the class, and with the number of arguments as
// written at the call.
constexpr Shower Showers[] = {
    {"Text", 6},        {"SetText", 0},     {"SetText", 1}, {"Joined", 0},      {"Callout", 0},
    {"Banner", 0},      {"Banner", 1},      {"Toast", 0},   {"TextButton", 4},  {"Label", 6},
    {"MissionCard", 0}, {"MissionCard", 1}, {"Go", 1},      {"RoomCallout", 0},
};

// Texts the game shows as they are on purpose: the brand, rating letters, "-" placeholders,
// numbers, the toggle words and the "LANGUAGE" that stays English beside its translation;
// and literals inside those calls that are not shown at all (the version's "v" prefix, the
// licence resource's name, an item id compared with).
bool Untranslated(std::string_view s) {
    // std::less<> lets the set be searched with a string_view without building a std::string.
    // Entries match exactly, spaces and case included.
    static const std::set<std::string, std::less<>> keep = {"QUELLBROOK",
                                                            "ON",
                                                            "OFF",
                                                            "S",
                                                            "A",
                                                            "B",
                                                            "C",
                                                            "LANGUAGE",
                                                            "  ·  Language",
                                                            "  ·  LANGUAGE",
                                                            "Language",
                                                            "v",
                                                            "Licenses",
                                                            "muzzle.suppressor"};
    if (keep.count(s)) return true;
    // A text without a Latin letter, such as "-" or "1,500", has nothing to translate.
    return !HasLetter(s);
}

// Four steps over one token list, and their order matters. The first marks the literals inside Loc
// calls, which the second and fourth must leave out; the second finds the arrays by which the
// third explains the calls with non-literal arguments.
void ScanSource(const fs::path& root, const fs::path& file, Scan& scan, Builder& b) {
    // The generic form has forward slashes on every platform, so the reports read alike and the
    // DataCalls suffixes match.
    std::string rel = fs::relative(file, root).generic_string();
    auto text = ReadFile(file);
    if (!text) {
        scan.problems.push_back(rel + ": cannot read");
        return;
    }
    std::vector<Token> t = Lex(*text);
    auto where = [&](int line) { return rel + ":" + std::to_string(line); };
    // Exactly one token, and a string. Adjacent literals were joined by the lexer and pass, while
    // "a" + x is three tokens and does not.
    auto literal = [&](std::pair<size_t, size_t> e) {
        return e.second == e.first + 1 && t[e.first].kind == Tok::String;
    };

    // 1. Literal calls of Loc::T / Loc::F, and the calls that need resolving.
    std::vector<std::pair<size_t, std::string>> nonLiteral;   // token of the argument, its spelling
    std::set<size_t> inLoc;                                   // string tokens that are Loc arguments
    for (size_t i = 0; i + 3 < t.size(); ++i) {
        // The bound i + 3 keeps the four-token look-ahead inside the list.
        if (t[i].kind != Tok::Ident || t[i].text != "Loc" || t[i + 1].text != "::" || t[i + 3].text != "(") continue;
        const std::string& fn = t[i + 2].text;
        if (fn != "T" && fn != "F" && fn != "Room") continue;
        size_t close = Closing(t, i + 3);
        auto args = Elements(t, i + 3, close);
        // Both the English and the Korean literal are marked, so that a call such as
        // Toast(Loc::T("Quit", ...)) is not reported in step 4 as text that bypasses translation.
        // Later arguments are values, not texts of the call, and stay unmarked.
        for (size_t a = 0; a < args.size() && a < 2; ++a)
            if (literal(args[a])) inLoc.insert(args[a].first);
        // A room call has no texts of its own to collect, so it is only listed, with its source
        // already named.
        if (fn == "Room") {
            scan.indirect.push_back({where(t[i].line), "Loc::Room(" + Spell(t, i + 4, close) + ")",
                                     "the room labels of content/houses/*.json"});
            continue;
        }
        if (args.size() < 2) {
            scan.problems.push_back(where(t[i].line) + ": Loc::" + fn + " without an English and a Korean text");
            continue;
        }
        // If the Korean argument is not a literal the key is still added, just without a Korean
        // text.
        if (literal(args[0])) {
            std::string ko = literal(args[1]) ? t[args[1].first].text : "";
            b.Add(t[args[0].first].text, ko, {where(t[args[0].first].line), "Loc::" + fn});
            // The Korean format may use the placeholders in another order, so "{0} of {1}" against
            // "{1} {0}" passes, but "{0}" against "{1}" does not. The sizes are compared first
            // because this form of is_permutation assumes the second range is as long as the
            // first.
            if (fn == "F" && literal(args[1])) {
                std::vector<std::string> pe, pk;
                bool okE = Placeholders(t[args[0].first].text, pe), okK = Placeholders(ko, pk);
                if (!okE || !okK || pe.size() != pk.size() || !std::is_permutation(pe.begin(), pe.end(), pk.begin()))
                    scan.problems.push_back(where(t[args[0].first].line) + ": the Korean format \"" + Escape(ko) +
                                            "\" has other placeholders than \"" + Escape(t[args[0].first].text) + "\"");
            }
        } else {
            // The argument's first token is kept because step 3 looks for an array or variable of
            // that name; the spelling is for the report.
            nonLiteral.emplace_back(args[0].first, Spell(t, args[0].first, args[0].second));
        }
    }

    // 2. English/Korean pairs in brace and argument lists: a literal followed by a Korean one.
    //    Also parallel arrays: `en[] = {...}` followed by an all-Korean `ko[] = {...}` of the same size.
    struct Array {
        std::string name;
        size_t open, close;
        // Left empty as soon as one element is something else, since pairing by position would
        // then be off.
        std::vector<size_t> strings;   // tokens, when every element is one literal
        // Both language flags are false for a mixed or non-literal array, so it cannot be half of
        // a parallel pair. holdsPairs is filled in later, once the pairs are known.
        bool allKorean = false, noKorean = false, holdsPairs = false;
    };
    // Kept in source order, since parallel arrays are recognised by being next to each other in
    // this list.
    std::vector<Array> arrays;
    std::vector<std::pair<size_t, size_t>> pairs;   // English token, Korean token
    // Every opening brace and parenthesis is tried, nested ones too, so rows inside a table are
    // found as lists of their own.
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind != Tok::Punct || (t[i].text != "{" && t[i].text != "(")) continue;
        size_t close = Closing(t, i);
        if (close >= t.size()) continue;
        auto elems = Elements(t, i, close);
        // Neighbours overlap on purpose: in {en1, ko1, en2, ko2} the middle couple is turned down
        // because its first text is Korean, which leaves the two right pairs.
        for (size_t e = 0; e + 1 < elems.size(); ++e)
            if (literal(elems[e]) && literal(elems[e + 1]) && HasHangul(t[elems[e + 1].first].text) &&
                !HasHangul(t[elems[e].first].text))
                pairs.emplace_back(elems[e].first, elems[e + 1].first);
        // a named array initialiser: name [ ... ] = {
        if (t[i].text == "{" && i >= 3 && t[i - 1].text == "=") {
            // Starts at the token before "=" and walks back to the "[", so names[] and
            // names[kCount] are both recognised. The identifier in front of the bracket is the
            // array's name.
            size_t k = i - 2;
            if (t[k].text == "]") {
                while (k > 0 && t[k].text != "[") --k;
                if (k > 0 && t[k - 1].kind == Tok::Ident) {
                    // The array is recorded even if its elements are not plain literals: an array
                    // of {English, Korean} rows is found this way and marked below through the
                    // pairs inside it.
                    Array a{t[k - 1].text, i, close, {}, false, false, false};
                    bool all = !elems.empty();
                    for (auto el : elems) {
                        if (!literal(el))
                            all = false;
                        else
                            a.strings.push_back(el.first);
                    }
                    if (!all) a.strings.clear();
                    // `all` is false for an empty list, so an empty initialiser is not called
                    // Korean by all_of, which is true for nothing.
                    a.allKorean = all && std::all_of(a.strings.begin(), a.strings.end(),
                                                     [&](size_t s) { return HasHangul(t[s].text); });
                    a.noKorean = all && std::none_of(a.strings.begin(), a.strings.end(),
                                                     [&](size_t s) { return HasHangul(t[s].text); });
                    arrays.push_back(std::move(a));
                }
            }
        }
    }
    // Only direct neighbours in the list are compared, English first. With {"TIME", "ROOMS"}
    // followed by two Korean texts, element 0 pairs with 0 and 1 with 1; different sizes mean the
    // arrays do not belong together.
    for (size_t a = 0; a + 1 < arrays.size(); ++a) {
        Array& en = arrays[a];
        Array& ko = arrays[a + 1];
        if (en.noKorean && ko.allKorean && en.strings.size() == ko.strings.size()) {
            for (size_t k = 0; k < en.strings.size(); ++k) pairs.emplace_back(en.strings[k], ko.strings[k]);
            en.holdsPairs = ko.holdsPairs = true;
        }
    }
    // Marking comes before the inLoc test, so an array whose rows contain literal Loc calls still
    // counts as holding pairs.
    for (auto [e, k] : pairs) {
        for (Array& a : arrays)
            if (e > a.open && e < a.close) a.holdsPairs = true;
        // The argument list of a literal Loc call also looks like a pair to step 2, and would be
        // added a second time as a table entry.
        if (inLoc.count(e)) continue;   // a literal call, already listed
        b.Add(t[e].text, t[k].text, {where(t[e].line), "table"});
    }

    // 3. Resolve the non-literal calls: a data file the tool reads, or an array of pairs in this
    //    file that the argument indexes, directly or through a variable bound to its elements.
    for (auto& [tok, spelled] : nonLiteral) {
        Indirect ind{where(t[tok].line), spelled, ""};
        // The length is tested first: rel.size() minus a longer suffix would wrap round, since
        // both are unsigned.
        for (const DataSource& d : DataCalls)
            if (rel.size() >= std::string_view(d.file).size() &&
                rel.compare(rel.size() - std::string_view(d.file).size(), std::string::npos, d.file) == 0)
                ind.resolved = d.what;
        // An argument that starts with anything but an identifier, such as a bracket, gives no
        // name to follow and ends up as a problem.
        if (ind.resolved.empty() && t[tok].kind == Tok::Ident) {
            const std::string& name = t[tok].text;
            auto pairArray = [&](const std::string& n) -> const Array* {
                for (const Array& a : arrays)
                    if (a.name == n && a.holdsPairs) return &a;
                return nullptr;
            };
            // First the direct case: for items[i].en the leading name is the array. Otherwise the
            // loop goes through the tokens before the call for `it = items` or `it : items` and
            // takes the first that names an array with pairs. Scopes are not considered, so a name
            // used twice in a file resolves to the earliest match.
            const Array* from = pairArray(name);
            // `const Item& it = items[i]` or `for (const auto& e : entries)`
            for (size_t i = 0; !from && i + 2 < tok; ++i)
                if (t[i].kind == Tok::Ident && t[i].text == name && (t[i + 1].text == "=" || t[i + 1].text == ":") &&
                    t[i + 2].kind == Tok::Ident)
                    from = pairArray(t[i + 2].text);
            if (from) ind.resolved = "the pairs of " + from->name + " in " + rel;
        }
        // An unresolved call is reported and still listed, with an empty source. This is what
        // keeps a text from going missing unnoticed when a call is written in a new way.
        if (ind.resolved.empty())
            scan.problems.push_back(ind.where + ": cannot tell the texts of Loc call with " + spelled +
                                    " (make it a literal or an array of English/Korean pairs)");
        scan.indirect.push_back(std::move(ind));
    }

    // 4. Literal texts handed straight to a function that shows them.
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i].kind != Tok::Ident || t[i + 1].text != "(") continue;
        for (const Shower& sh : Showers) {
            if (t[i].text != sh.name) continue;
            size_t close = Closing(t, i + 1);
            auto args = Elements(t, i + 1, close);
            // A call with too few arguments, for instance another overload, has no text at this
            // position.
            if (sh.arg >= static_cast<int>(args.size())) continue;
            auto arg = args[static_cast<size_t>(sh.arg)];
            // Every token of the argument is looked at, so both literals of a ?: expression or one
            // buried in a concatenation are found.
            for (size_t k = arg.first; k < arg.second; ++k) {
                if (t[k].kind == Tok::String && !inLoc.count(k) && !Untranslated(t[k].text) &&
                    !(k > 0 && t[k - 1].text == "<") && t[k].text.find('<') == std::string::npos)
                    scan.bypass.push_back(where(t[k].line) + ": \"" + Escape(t[k].text) + "\"");
            }
        }
    }
}

// Replaces the first run of digits only: "BEDROOM 12" gives "BEDROOM {0}" and the number "12". An
// empty result means the label has no digits, and callers use it as that test. `number` may be
// null and is left alone when there are no digits.
std::string DigitsToPlaceholder(const std::string& label, std::string* number) {
    size_t start = label.find_first_of("0123456789");
    if (start == std::string::npos) return {};
    size_t end = label.find_first_not_of("0123456789", start);
    if (end == std::string::npos) end = label.size();
    if (number) *number = label.substr(start, end - start);
    return label.substr(0, start) + "{0}" + label.substr(end);
}

}   // namespace

// Null when the text is not a key. The pointer leads into `keys`, so ask once the scan is filled.
const Key* Scan::Find(std::string_view en) const {
    auto it = index.find(en);
    return it == index.end() ? nullptr : &keys[it->second];
}

// Makes a text fit into one column of one line. A '#' is escaped only at the start, where the line
// would otherwise be read as a comment: "#1" is written as "\#1". The readers undo this by taking
// the character after a backslash as it is, apart from n and t.
std::string Escape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '#' && i == 0)
            out += "\\#";
        else
            out += c;
    }
    return out;
}

// Lists the placeholders in the order they appear, without their spaces, so "{ 0 }" equals "{0}"
// and "{0} of {1:02d}" gives "{0}" and "{1:02d}". Doubled braces are plain text. On false the
// format is malformed, and `out` may hold the placeholders found up to that point.
bool Placeholders(std::string_view f, std::vector<std::string>& out) {
    out.clear();
    for (size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (c == '}') {
            if (i + 1 < f.size() && f[i + 1] == '}') {
                ++i;
                continue;
            }
            // A closing brace that is neither doubled nor part of a placeholder.
            return false;
        }
        if (c != '{') continue;
        if (i + 1 < f.size() && f[i + 1] == '{') {
            ++i;
            continue;
        }
        size_t end = f.find('}', i);
        if (end == std::string_view::npos) return false;
        std::string p;
        for (size_t k = i; k <= end; ++k)
            if (f[k] != ' ') p += f[k];
        // Only numbered placeholders are accepted: "{}" is too short, and "{name}" has no digit
        // after the brace. In "{0:{1}}" the first closing brace cuts off "{0:{1}", whose second
        // opening brace turns it down.
        if (p.size() < 3 || !std::isdigit(static_cast<unsigned char>(p[1])) || p.find('{', 1) != std::string::npos)
            return false;
        out.push_back(p);
        i = end;
    }
    return true;
}

// The list is built once and lives until the program ends, so callers may keep the reference.
const std::vector<std::string>& TableCodes() {
    static const std::vector<std::string> codes = {"ja", "zh-Hans", "zh-Hant", "es", "pt", "ru",
                                                   "tr", "id",      "th",      "vi", "de", "fr"};
    return codes;
}

// `rootText` is the directory that holds src/game and content. Sources come first, then catalogs,
// missions and houses, and the keys keep that order. A missing part becomes a problem and the rest
// is still scanned.
Scan Run(const std::string& rootText) {
    Scan scan;
    Builder b(scan);
    fs::path root = rootText;
    std::vector<fs::path> files;
    std::error_code ec;
    // The error_code forms make a missing or unreadable directory end the loop instead of
    // throwing. If nothing was found by then, the empty list below is reported.
    for (auto it = fs::recursive_directory_iterator(root / "src" / "game", ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        const fs::path& p = it->path();
        if (!it->is_regular_file()) continue;
        if (p.extension() != ".cpp" && p.extension() != ".h") continue;
        // the language machinery itself: its texts are language names and room lookups
        if (p.parent_path().filename() == "progression" && p.stem() == "Loc") continue;
        files.push_back(p);
    }
    if (files.empty()) scan.problems.push_back((root / "src/game").string() + ": no sources");
    // Directory order is unspecified. Sorting gives the same key order, and so the same list and
    // template, on each run.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) ScanSource(root, f, scan, b);

    // The catalogs as the game holds them (their literals are found above; this proves it).
    for (const ItemDef& item : Catalog::Items()) b.Add(item.en, item.ko, {"catalog item " + item.id, "name"});
    for (const RankDef& r : Catalog::Titles()) b.Add(r.en, r.ko, {"catalog rank title", "name"});
    for (const BadgeDef& badge : Badges::All()) {
        b.Add(badge.en, badge.ko, {"badge " + badge.id, "name"});
        b.Add(badge.noteEn, badge.noteKo, {"badge " + badge.id, "note"});
    }

    // The mission catalog.
    fs::path missions = root / "content" / "missions.json";
    if (auto text = ReadFile(missions)) {
        auto catalog = MissionCatalog::Parse(*text, missions.string());
        if (!catalog) {
            scan.problems.push_back("content/missions.json: cannot read the mission catalog");
        } else {
            // Each text names its field as the place, so a report about a mission leads to the
            // line to edit.
            for (const MissionInfo& m : catalog->missions) {
                std::string at = "content/missions.json: " + m.id;
                b.Add(m.nameEn, m.nameKo, {at + ".nameEn", "mission name"});
                b.Add(m.placeEn, m.placeKo, {at + ".placeEn", "mission place"});
                b.Add(m.briefEn, m.briefKo, {at + ".briefEn", "mission briefing"});
            }
        }
    } else {
        scan.problems.push_back("content/missions.json: cannot read");
    }

    // Room labels of every house; a numbered label is keyed by its "{0}" form.
    std::vector<fs::path> houses;
    for (auto it = fs::directory_iterator(root / "content" / "houses", ec); !ec && it != fs::end(it); it.increment(ec))
        if (it->path().extension() == ".json") houses.push_back(it->path());
    // Sorted for the same reason as the sources; the order also decides which label of a numbered
    // room is listed first.
    std::sort(houses.begin(), houses.end());
    for (const fs::path& h : houses) {
        // A fresh Diagnostics for each house, so a fault in one does not make the following ones
        // look bad.
        Diagnostics d;
        HouseSource house = HouseReader::Load(h.string(), d);
        if (!d.problems.empty()) {
            scan.problems.push_back("content/houses/" + h.filename().string() + ": does not read as a house");
            continue;
        }
        for (const auto& room : house.rooms) {
            std::string at = "content/houses/" + h.filename().string() + ": room " + room.id;
            std::string number;
            // "BEDROOM 1" and "BEDROOM 2" both become "BEDROOM {0}", so the table needs one entry
            // for them rather than one per number.
            std::string form = DigitsToPlaceholder(room.label, &number);
            if (form.empty()) {
                b.Add(room.label, room.labelKo, {at, "room label"});
                continue;
            }
            // The same number is replaced in the Korean label. If it does not occur there, the
            // Korean text is kept as it stands.
            std::string ko = room.labelKo;
            if (size_t p = ko.find(number); p != std::string::npos) ko.replace(p, number.size(), "{0}");
            b.Add(form, ko, {at + " (\"" + room.label + "\")", "room label"});
            // The lookup cannot fail, because Add has just entered this form and it is not empty.
            // The reference is used at once, before another Add can grow `keys`.
            Key& k = scan.keys[scan.index.find(form)->second];
            // The exact labels are remembered once each across the houses: CheckTable accepts them
            // as keys too, and the template shows them to the translator.
            if (std::find(k.roomLabels.begin(), k.roomLabels.end(), room.label) == k.roomLabels.end())
                k.roomLabels.push_back(room.label);
        }
    }
    if (houses.empty()) scan.problems.push_back("content/houses: no houses");
    return scan;
}

// Reads one key per line, up to the first tab; what follows is ignored, so the output of ListText
// can be read back. Such a Scan has no Korean texts and no room labels. An unreadable file goes to
// `problems` and returns an empty Scan.
Scan FromKeyFile(const std::string& path, std::vector<std::string>& problems) {
    Scan scan;
    Builder b(scan);
    auto text = ReadFile(path);
    if (!text) {
        problems.push_back(path + ": cannot read");
        return scan;
    }
    std::istringstream in(*text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A key that begins with '#' is written with a backslash in front, so it gets past this
        // test.
        if (line.empty() || line[0] == '#') continue;
        std::string key = line.substr(0, line.find('\t'));
        std::string en;
        for (size_t i = 0; i < key.size(); ++i) {   // the table's unescaping
            // A backslash at the very end has nothing to escape and is kept.
            if (key[i] != '\\' || i + 1 == key.size()) {
                en += key[i];
                continue;
            }
            char c = key[++i];
            en += c == 'n' ? '\n' : c == 't' ? '\t' : c;
        }
        b.Add(en, "", {path + ":" + std::to_string(n), "key list"});
    }
    return scan;
}

// One line per key: the escaped text, a tab, then the places that use it. Escaping is what keeps a
// text with a line feed on its own single line.
std::string ListText(const Scan& s) {
    std::string out;
    for (const Key& k : s.keys) {
        out += Escape(k.en) + "\t";
        for (size_t i = 0; i < k.uses.size(); ++i) out += (i ? "; " : "") + k.uses[i].where;
        out += "\n";
    }
    return out;
}

// The translation column is left empty, and CheckTable reports such an entry until it is filled
// in. The note column is for the translator and is not checked.
std::string TemplateText(const Scan& s) {
    std::string out =
        "# Quellbrook translation table: English key <TAB> translation <TAB> note.\n"
        "# Keys are the English texts exactly as the game passes them, spaces included; \\n is a line\n"
        "# feed, \\t a tab, \\\\ a backslash. Keep every {0}-style placeholder, in the same order.\n"
        "# Numbers stay in the invariant form (1,500  0.75  03:41). Generated by tools/locscan --template.\n";
    for (const Key& k : s.keys) {
        std::string note = RoomNote(k.en);
        auto add = [&note](const std::string& part) { note += (note.empty() ? "" : "; ") + part; };
        std::string where;
        // At most three places are spelled out: a key with five uses shows three and "; +2 more".
        for (size_t i = 0; i < k.uses.size() && i < 3; ++i) where += (i ? "; " : "") + k.uses[i].where;
        if (k.uses.size() > 3) where += fmt::format("; +{} more", k.uses.size() - 3);
        if (!k.roomLabels.empty()) {
            std::string r = "room label, {0} = the number in";
            for (const std::string& l : k.roomLabels) r += " \"" + l + "\"";
            add(r);
        }
        // front() and back() need a non-empty text, which Builder::Add guarantees. The game builds
        // lines by joining such pieces, so a lost space would run two words together.
        if (k.en.front() == ' ' || k.en.back() == ' ')
            add("text is joined to others: keep its leading/trailing spaces");
        for (const std::string& ko : k.ko) add("ko \"" + ko + "\"");
        add(where);
        // The note is not escaped, and a tab or line feed in it, say from a Korean text, would
        // break the row.
        for (char& c : note)
            if (c == '\t' || c == '\n') c = ' ';
        out += Escape(k.en) + "\t\t" + note + "\n";
    }
    return out;
}

// Goes through the table line by line, then through the keys to find those no line supplied. A
// table that cannot be read yields one problem, not one for each key.
std::vector<std::string> CheckTable(const Scan& s, const std::string& path) {
    std::vector<std::string> problems;
    auto text = ReadFile(path);
    if (!text) {
        problems.push_back(path + ": missing table");
        return problems;
    }
    auto say = [&](int line, const std::string& what) {
        problems.push_back(fmt::format("{}:{}: {}", path, line, what));
    };
    // Maps a key to the line it was first given on. It serves the duplicate message and, after the
    // loop, the search for missing keys.
    std::map<std::string, int, std::less<>> seen;
    std::string_view all = *text;
    size_t pos = 0;
    int n = 0;
    // The <= lets a last line without a line feed be read. For "a\n" the second turn starts at 2,
    // the size, finds an empty remainder and leaves at the break, so no extra line is counted.
    while (pos <= all.size()) {
        size_t end = all.find('\n', pos);
        if (end == std::string_view::npos) end = all.size();
        std::string_view line = all.substr(pos, end - pos);
        pos = end + 1;
        ++n;
        if (pos > all.size() && line.empty()) break;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // valid UTF-8
        for (size_t i = 0; i < line.size();) {
            auto c = static_cast<unsigned char>(line[i]);
            // The lead byte gives the length: 110 in the top bits means two bytes, 1110 three,
            // 11110 four. Anything else from 0x80 up gives 0 and fails, such as a continuation
            // byte in the wrong place.
            size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
            bool ok = len > 0 && i + len <= line.size();
            for (size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(line[i + k]) >> 6) == 2;
            // One message per line is enough; the entry is still checked below.
            if (!ok) {
                say(n, "not UTF-8 text");
                break;
            }
            i += len;
        }
        // Comes after the UTF-8 check, so comments have to be valid text as well.
        if (line.empty() || line.front() == '#') continue;
        size_t tab = line.find('\t');
        if (tab == std::string_view::npos) {
            say(n, fmt::format("no tab: not a table entry: \"{}\"", line));
            continue;
        }
        if (tab == 0) {
            say(n, "starts with a tab: the key is missing");
            continue;
        }
        std::string keyEsc(line.substr(0, tab));
        std::string_view value = line.substr(tab + 1);
        // Drops the note column, so a row fresh from the template has an empty value here.
        if (size_t note = value.find('\t'); note != std::string_view::npos) value = value.substr(0, note);
        std::string key, tr;
        // Key and translation go through the same unescaping. It mirrors Escape, and a change to
        // one must be made to the other or keys will stop matching.
        for (auto [from, to] : {std::pair<std::string_view, std::string*>{keyEsc, &key}, {value, &tr}}) {
            for (size_t i = 0; i < from.size(); ++i) {
                if (from[i] != '\\' || i + 1 == from.size()) {
                    *to += from[i];
                    continue;
                }
                char c = from[++i];
                *to += c == 'n' ? '\n' : c == 't' ? '\t' : c;
            }
        }
        const Key* k = s.Find(key);
        bool roomExact = false;
        if (!k) {
            // A table may also translate a room label as it stands. "BEDROOM 2" is no key, but its
            // form "BEDROOM {0}" is, and the entry counts if some house really has that label;
            // "BEDROOM 9" without such a room is a stray.
            std::string form = DigitsToPlaceholder(key, nullptr);
            if (const Key* f = form.empty() ? nullptr : s.Find(form))
                roomExact = std::find(f->roomLabels.begin(), f->roomLabels.end(), key) != f->roomLabels.end();
            if (!roomExact) {
                say(n, fmt::format("stray key \"{}\": no code uses it", Escape(key)));
                continue;
            }
        }
        if (auto it = seen.find(key); it != seen.end())
            say(n, fmt::format("key \"{}\" given twice (first on line {})", Escape(key), it->second));
        // emplace keeps the first line number if the key is repeated. Recording the key before the
        // translation is looked at means an untranslated entry is not reported as missing as well.
        seen.emplace(key, n);
        if (tr.empty()) {
            say(n, fmt::format("key \"{}\" has no translation", Escape(key)));
            continue;
        }
        std::vector<std::string> pk, pt;
        // An exact room label already has its number in it, so its translation must have no
        // placeholder; the empty text stands for that.
        bool okK = Placeholders(roomExact ? std::string_view{} : std::string_view(key), pk);
        bool okT = Placeholders(tr, pt);
        if (!okT) {
            say(n, fmt::format("key \"{}\": the translation \"{}\" is not a well-formed format (braces)", Escape(key),
                               Escape(tr)));
        } else if (okK && pk != pt) {
            // The lists are compared in order, unlike the Korean check in ScanSource: a key with
            // "{0} of {1}" does not accept "{1} / {0}". Keys that are not well-formed formats
            // themselves are not compared.
            auto join = [](const std::vector<std::string>& v) {
                std::string o;
                for (const auto& p : v) o += (o.empty() ? "" : " ") + p;
                return o.empty() ? std::string("none") : o;
            };
            say(n, fmt::format("key \"{}\": wrong placeholders: the key has {}, the translation {}", Escape(key),
                               join(pk), join(pt)));
        }
    }
    for (const Key& k : s.keys) {
        if (seen.count(k.en)) continue;
        // An exact label can stand in for the "{0}" form only if it is the one label behind it.
        // With "GARAGE 1" alone, that entry is enough; with "BEDROOM 1" and "BEDROOM 2", the form
        // itself is still required.
        bool anyRoom = false;
        for (const std::string& l : k.roomLabels) anyRoom = anyRoom || seen.count(l);
        if (anyRoom && k.roomLabels.size() == 1) continue;
        std::string at = k.uses.empty() ? "" : " (used at " + k.uses.front().where + ")";
        problems.push_back(fmt::format("{}: missing key \"{}\"{}", path, Escape(k.en), at));
    }
    return problems;
}

}   // namespace LocScan

namespace LocScan {
// Boxes of the texts that must fit on one line, at their designed size (canvas units; the
// HUD canvas is 1728 × 1080, the lobby's 1920 × 1080). A label shrinks to 60 % of its size at
// most before it overflows. The fit test measures all of them with the real fonts.
std::string RoomNote(std::string_view en) {
    // Returns an empty string for a text without a note, and TemplateText then starts its note
    // with the next part.
    struct Note {
        const char* en;
        const char* note;
    };
    // Keys must equal the game's English text to the last space, as in "HOSTAGE ". If a text
    // changes there, its note silently stops appearing until the entry here is changed too. The
    // sizes are only words for the translator; nothing in CheckTable measures against them.
    static const Note notes[] = {
        {"DEPLOY", "button: lobby 720 wide display 58 spacing 14 (6 wide scripts); HUD title 360 wide display 50"},
        {"CLEAR OP {0} TO UNLOCK", "deploy button 720 wide, body 32"},
        {"OPERATIONS", "lobby tab, 230 wide, body 36"},
        {"LOADOUT", "lobby tab, 230 wide, body 36"},
        {"STORE", "lobby tab, 230 wide, body 36"},
        {"RECORDS", "lobby tab, 230 wide, body 36"},
        {"DAILY OP", "chip 172 wide (146 with its lock), mono 22"},
        {"OP {0} SOON", "placeholder chip >= 110 wide, mono 18"},
        {"EASY", "difficulty button 230 wide, body 30, followed by '  ×0.75'; HUD title 330 wide display 38"},
        {"NORMAL", "difficulty button 230 wide, body 30, followed by '  ×1.0'; HUD title 330 wide display 38"},
        {"HARD", "difficulty button 230 wide, body 30, followed by '  ×1.5'; HUD title 330 wide display 38"},
        {"NOT CLEARED", "best line under a difficulty button, 230 wide, mono 21"},
        {"WEAPON", "kind button 136 wide, body 28"},
        {"SUPPRESSOR", "kind button 136 wide, body 28; also an item name"},
        {"UNIFORM", "kind button 136 wide, body 28"},
        {"FINISH", "kind button 136 wide, body 28"},
        {"LASER", "kind button 136 wide, body 28"},
        {"EQUIPPED", "item card status 180 wide mono 21; action button 720 wide display 40"},
        {"OWNED", "item card status 180 wide, mono 21"},
        {"EQUIP", "action button 720 wide, display 40"},
        {"TAP AGAIN TO BUY", "action button 720 wide (icon left of centre), display 40"},
        {"COLLECT", "supply button 320 wide, body 26"},
        {"Collected · back tomorrow", "supply button 320 wide, body 26"},
        {"All collected today", "supply button 320 wide, body 26"},
        {"COLLECT, NO AD", "supply button 320 wide, body 26"},
        {"Quit", "dialog button 296 wide, body 32"},
        {"Stay", "dialog button 296 wide, body 32"},
        {"OPEN", "settings value button 170 wide, mono 28"},
        {"MOVE", "HUD hint 300 wide, body 26"},
        {"AIM  ·  TAP TO FIRE", "HUD hint 340 wide, body 26"},
        {"FIRE", "HUD hint 300 wide, body 26"},
        {"HOLD & DRAG", "HUD hint 240 wide, body 22"},
        {"HOSTAGE ", "HUD round line 420 wide, mono 26, followed by the clock 0:42"},
        {"BACKUP ", "HUD round line 420 wide, mono 26, followed by the clock 0:42"},
        {"POWER OUT", "HUD round line 420 wide, mono 26"},
        {"RESUME", "HUD button 380 wide, display 46, spacing 6"},
        {"RESTART", "HUD button 380 wide, display 46, spacing 6"},
        {"ABANDON MISSION", "HUD button 380 wide, display 46, spacing 6"},
        {"GIVE UP", "HUD button 380 wide, display 46, spacing 6"},
        {"RUN IT AGAIN", "HUD button 380 wide, display 46, spacing 6"},
        {"BASE", "HUD button 380 wide, display 46, spacing 6"},
        {"GET BACK UP", "revive button label 500 wide, display 48, spacing 4"},
        {"AUTO FIRE ", "HUD title toggle 380 wide, display 46, followed by ON/OFF"},
        {"HAPTICS ", "HUD title toggle 380 wide, display 46, followed by ON/OFF"},
        {"SOUND ", "HUD title toggle 380 wide, display 46, followed by ON/OFF"},
        {"TIME", "debrief stat 400 wide, mono 32"},
        {"HOSTILES", "debrief stat 400 wide, mono 32"},
        {"HOSTAGES", "debrief stat 400 wide, mono 32; debrief pay line"},
        {"ROOMS", "debrief stat 400 wide, mono 32"},
        {"ACCURACY", "debrief/records stat 320-400 wide, mono 32 / body 24"},
        {"DAMAGE TAKEN", "debrief stat 400 wide, mono 32"},
        {"DEPLOYMENTS", "records stat 320 wide, body 24"},
        {"HOUSES CLEARED", "records stat 320 wide, body 24"},
        {"HOSTILES DOWN", "records stat 320 wide, body 24"},
        {"HOSTAGES SAVED", "records stat 320 wide, body 24"},
        {"TIME ON TARGET", "records stat 320 wide, body 24"},
        {"Sound", "settings row 430 wide, body 32 (sizes down to 22)"},
        {"Haptics", "settings row 430 wide, body 32 (sizes down to 22)"},
        {"Auto fire", "settings row 430 wide, body 32 (sizes down to 22)"},
        {"Privacy policy", "settings row 430 wide, body 32 (sizes down to 22)"},
        {"CREDITS EARNED", "debrief head 700 wide, mono 26"},
        {"SETTINGS", "overlay title 600 wide"},
        {"HOW TO PLAY", "overlay title 900 wide"},
        {"MOVING TO TARGET", "loading caption 900 wide, mono 26, spacing 6"},
        {"RETURNING TO BASE", "loading caption 900 wide, mono 26, spacing 6"},
        {"NO DAMAGE", "bonus goal short name: intel line and debrief"},
        {"NO GRENADES", "bonus goal short name: intel line and debrief"},
        {"UNDER PAR", "bonus goal short name: intel line"},
    };
    for (const Note& n : notes)
        if (en == n.en) return n.note;
    return {};
}
}   // namespace LocScan
