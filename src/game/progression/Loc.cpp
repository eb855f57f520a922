/*
 * Picks the text to show for an English and Korean pair, fills its numbered placeholders and
 * orders the fonts that can draw it. One LocState holds the language code and its table; lookups
 * reach it through State(), whose first call picks the language and loads the table through Use. A
 * composed text goes from T, which reads the table, to TryFormat, which asks each used LocArg for
 * its text, and from there to the number helpers. A missing translation or broken format makes the
 * code turn to the source text instead of failing. Use leaves the fonts alone, so ApplyFonts has
 * to run again after a switch.
 */
#include "game/progression/Loc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fmt/format.h>
#include <optional>
#include <set>

#include "engine/core/CommandLine.h"
#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/scene/Resources.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Font.h"
#include "game/core/GameAssets.h"
#include "game/world/MapRuntime.h"

namespace {
// Shared by all of Loc. The table belongs to the current code, and the warned keys belong to that
// table, so Use replaces all three together.
struct LocState {
    std::string code = "en";
    // Empty for "en", for "ko" and when the table resource is missing; T then returns the source
    // text without a warning.
    std::optional<Loc::Table> table;
    std::set<std::string, std::less<>> warned;   // keys the table lacks, told once each
    bool started = false;
};

// The language is chosen on first use rather than at static initialisation, so that the
// command line, the settings store and the device are ready when it is.
LocState& State() {
    static LocState state;
    if (!state.started) {
        // Set before Use runs, because Use calls State() itself; with the flag still false the two
        // would call each other without end.
        state.started = true;
        Loc::Use(Loc::Chosen());
    }
    return state;
}

// ---- number formatting in the invariant culture ----

std::string Group(std::string_view digits) {
    // A comma follows a digit when the count of digits left after it is a positive multiple of
    // three: in "1234567" that is after the 1 (6 left) and the 4 (3 left), giving "1,234,567". The
    // input must be bare digits, without a sign or point.
    std::string out;
    size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        out += digits[i];
        size_t left = n - 1 - i;
        if (left > 0 && left % 3 == 0) out += ',';
    }
    return out;
}

/// The magnitude of v split into integer and fraction digits, rounded to `decimals` places
/// with halves away from zero (on the exact binary value, as the invariant culture does).
void FixedDigits(double v, int decimals, std::string& integer, std::string& fraction) {
    // Forty places beyond those wanted keep the formatter's own rounding away from the digit
    // tested below, and guarantee a decimal point even for zero decimals. 2.675 is stored slightly
    // below its written value, so at two places the next digit is 4 and the result stays 2.67.
    std::string exact = fmt::format("{:.{}f}", std::fabs(v), decimals + 40);
    size_t dot = exact.find('.');
    std::string digits = exact.substr(0, dot) + exact.substr(dot + 1, decimals);
    size_t intLen = dot;
    bool up = exact[dot + 1 + decimals] >= '5';
    if (up) {
        // Carries the rounding leftwards through the joined digits. 9.96 at one place gives "99"
        // with a 6 following; both nines turn to 0, a 1 is put in front and the integer part grows
        // to two digits, so the result is "10" and "0".
        int i = static_cast<int>(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
        }
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            ++intLen;
        }
    }
    integer = digits.substr(0, intLen);
    fraction = digits.substr(intLen);
    // Drops leading zeros but leaves a single "0" for a magnitude below one, which Custom compares
    // against when a pattern asks for no integer digit.
    size_t nz = integer.find_first_not_of('0');
    integer = nz == std::string::npos ? "0" : integer.substr(nz);
}

// Decides whether a rounded number still deserves its minus sign: -0.004 at two places becomes "0"
// and "00" and is shown as "0.00". An empty part counts as zero.
bool AllZero(std::string_view a, std::string_view b) {
    return a.find_first_not_of('0') == std::string_view::npos && b.find_first_not_of('0') == std::string_view::npos;
}

std::string ShortestDouble(double v, bool single) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    // A float arrives widened to double, and printing it that way would expose the conversion
    // digits. Narrowing it back first makes 0.1f print as "0.1".
    std::string s = single ? fmt::format("{}", static_cast<float>(v)) : fmt::format("{}", v);
    for (char& c : s)
        if (c == 'e') c = 'E';
    return s;
}

/// A custom numeric pattern made of "0", "#", "," and "." ("0.0#", "#,0", "00"), with any
/// other characters kept as literal text around the number.
std::string Custom(double v, std::string_view pattern) {
    // The number is written once, in place of everything from the first to the last pattern
    // character; only what lies outside that span is kept as text.
    size_t first = pattern.find_first_of("0#.,");
    size_t last = pattern.find_last_of("0#.,");
    if (first == std::string_view::npos) return std::string(pattern);   // all literal text
    std::string prefix(pattern.substr(0, first)), suffix(pattern.substr(last + 1));
    std::string_view body = pattern.substr(first, last - first + 1);
    size_t dot = body.find('.');
    std::string_view intPart = body.substr(0, dot);
    std::string_view fracPart = dot == std::string_view::npos ? std::string_view{} : body.substr(dot + 1);
    int minInt = static_cast<int>(std::count(intPart.begin(), intPart.end(), '0'));
    // A comma groups only when a digit placeholder follows it. "#,0" turns 1234 into "1,234",
    // while a comma at the end of the integer part has no effect.
    bool grouped = intPart.find(',') != std::string_view::npos && intPart.find_last_of("0#") > intPart.find(',');
    int minFrac = static_cast<int>(std::count(fracPart.begin(), fracPart.end(), '0'));
    // "0" places are mandatory and "#" places optional, so the value is rounded to both together
    // and trailing zeros are then trimmed back to the mandatory count. With "0.0#", 1.5 becomes
    // "1.50" and then "1.5", and 1.256 becomes "1.26".
    int maxFrac = std::min(99, minFrac + static_cast<int>(std::count(fracPart.begin(), fracPart.end(), '#')));
    minFrac = std::min(minFrac, maxFrac);
    minInt = std::min(minInt, 99);
    std::string integer, fraction;
    FixedDigits(v, maxFrac, integer, fraction);
    while (static_cast<int>(fraction.size()) > minFrac && fraction.back() == '0') fraction.pop_back();
    // Without a "0" in the integer part a lone zero disappears, so "#.##" shows 0.5 as ".5".
    // Padding to the mandatory width comes next and must precede grouping, which would otherwise
    // miss the added zeros.
    if (integer == "0" && minInt == 0) integer.clear();
    while (static_cast<int>(integer.size()) < minInt) integer.insert(integer.begin(), '0');
    std::string out = grouped ? Group(integer) : integer;
    if (!fraction.empty()) out += "." + fraction;
    // The sign is judged after rounding and goes between the prefix and the digits: "$0" shows -5
    // as "$-5" and -0.4 as "$0".
    bool negative = v < 0 && !AllZero(integer, fraction);
    return prefix + (negative ? "-" : "") + out + suffix;
}

// Chooses between the default form, a standard format and a custom pattern. The integral flag
// opens D and X and selects plain digits as the default; the single flag keeps a float's shortest
// form.
std::string FormatNumber(double v, bool integral, bool single, std::string_view format) {
    if (format.empty()) {
        if (integral) return fmt::format("{}", static_cast<int64_t>(v));
        return ShortestDouble(v, single);
    }
    char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(format[0])));
    std::string_view rest = format.substr(1);
    // A standard format is one of these letters, in either case, with at most two digits after it.
    // "N0" qualifies, while "00" and "N123" are read as custom patterns.
    bool standard = std::string_view("FNDXGEP").find(kind) != std::string_view::npos && rest.size() <= 2 &&
                    std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!standard) return Custom(v, format);
    int precision = rest.empty() ? -1 : std::atoi(std::string(rest).c_str());
    // NaN and the infinities have no digits for the cases below to split or group, so they leave
    // here with their names.
    if (std::isnan(v) || std::isinf(v)) return ShortestDouble(v, single);
    switch (kind) {
    case 'F':
    case 'N':
    case 'P': {
        // Scaling comes before rounding so that the precision applies to the percentage: 0.256
        // under "P0" becomes 25.6 and then "26 %".
        if (kind == 'P') v *= 100;
        int decimals = precision < 0 ? 2 : precision;
        std::string integer, fraction;
        FixedDigits(v, decimals, integer, fraction);
        std::string out = kind == 'F' ? integer : Group(integer);
        if (!fraction.empty()) out += "." + fraction;
        if (v < 0 && !AllZero(integer, fraction)) out.insert(out.begin(), '-');
        return kind == 'P' ? out + " %" : out;
    }
    case 'D':
        if (integral) {
            auto i = static_cast<int64_t>(v);
            // The magnitude is padded on its own and the sign added last, so the precision counts
            // digits only: -5 under "D3" gives "-005".
            std::string digits = std::to_string(i < 0 ? -i : i);
            while (static_cast<int>(digits.size()) < precision) digits.insert(digits.begin(), '0');
            return (i < 0 ? "-" : "") + digits;
        }
        break;
    case 'X':
        if (integral) {
            auto i = static_cast<int64_t>(v);
            // Negative values show their two's complement at the width they fit.
            std::string hex = i < 0 && i >= INT32_MIN ? fmt::format("{:X}", static_cast<uint32_t>(i))
                                                      : fmt::format("{:X}", static_cast<uint64_t>(i));
            // The letter's own case picks the case of the digits. It has to be read from the
            // format, since kind was upper-cased above.
            if (format[0] == 'x')
                for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            while (static_cast<int>(hex.size()) < precision) hex.insert(hex.begin(), '0');
            return hex;
        }
        break;
    default: break;
    }
    // Reached by G and E, and by D or X on a floating value; these give the same text as an empty
    // format.
    return integral ? fmt::format("{}", static_cast<int64_t>(v)) : ShortestDouble(v, single);
}
}   // namespace

std::string LocArg::Text(std::string_view format) const {
    return std::visit(
        [format](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            // Truth values and strings ignore the format string; only numbers go on to
            // FormatNumber.
            if constexpr (std::is_same_v<V, bool>)
                return v ? "True" : "False";
            else if constexpr (std::is_same_v<V, std::string>)
                return v;
            else if constexpr (std::is_same_v<V, int64_t>) {
                // Printed straight from the integer, because FormatNumber takes a double, which
                // cannot hold every integer above 2^53 exactly.
                if (format.empty()) return fmt::format("{}", v);
                return FormatNumber(static_cast<double>(v), true, false, format);
            } else
                return FormatNumber(v, false, std::is_same_v<V, float>, format);
        },
        value_);
}

// Use accepts only these codes, and builds the table's resource name from them. A further language
// may also need an entry in CodeForTag, Wide and FallbackOrder.
const std::vector<Loc::Language>& Loc::All() {
    static const std::vector<Language> all = {
        {"en", "English"}, {"ko", "한국어"},     {"ja", "日本語"},  {"zh-Hans", "简体中文"}, {"zh-Hant", "繁體中文"},
        {"es", "Español"}, {"pt", "Português"},  {"ru", "Русский"}, {"tr", "Türkçe"},        {"id", "Bahasa Indonesia"},
        {"th", "ไทย"},     {"vi", "Tiếng Việt"}, {"de", "Deutsch"}, {"fr", "Français"},
    };
    return all;
}

// Korean is answered before the empty-key test, so an empty `en` still yields its Korean text. An
// empty `en` in another language returns early and is never reported as missing.
std::string Loc::T(std::string_view en, std::string_view ko) {
    LocState& s = State();
    if (s.code == "ko") return std::string(ko);
    if (en.empty()) return {};
    if (s.table) {
        auto it = s.table->find(en);
        if (it != s.table->end()) return it->second;
        Missing(en);
    }
    return std::string(en);
}

void Loc::Missing(std::string_view en) {
    LocState& s = State();
    // T can run for the same text again and again, so a key is logged once and then ignored until
    // Use clears the set.
    if (s.warned.count(en)) return;
    s.warned.emplace(en);
    std::string shown;   // one log line, even for a text with line feeds
    for (char c : en) shown += c == '\n' ? std::string("\\n") : std::string(1, c);
    QB_WARN("Loc", "the {} table has no text for \"{}\"; it shows in English", s.code, shown);
}

// Tries the chosen text first, then the source text, and returns the raw chosen text if neither
// can be formatted. A translation that names {1} when one argument was given thus shows the
// English sentence, filled in.
std::string Loc::FormatChosen(std::string_view en, std::string_view ko, std::span<const LocArg> args) {
    std::string chosen = T(en, ko);
    std::string out;
    if (TryFormat(chosen, args, out)) return out;
    // A faulty translation falls back to the game's own text.
    std::string_view own = Korean() ? ko : en;
    QB_WARN("Loc", "cannot format \"{}\" with {} argument(s)", chosen, args.size());
    // In English or Korean the chosen text is already the source text, and a second try would fail
    // the same way.
    if (chosen != own && TryFormat(own, args, out)) return out;
    return chosen;
}

bool Loc::TryFormat(std::string_view format, std::span<const LocArg> args, std::string& out) {
    // Built aside and moved into `out` only at the end, so a failure halfway through leaves the
    // caller's string as it was.
    std::string result;
    result.reserve(format.size() + 16);
    size_t i = 0, n = format.size();
    while (i < n) {
        char c = format[i];
        // Outside a placeholder a closing brace must be doubled: "}}" writes one brace, and a
        // single one makes the whole format malformed.
        if (c == '}') {
            if (i + 1 < n && format[i + 1] == '}') {
                result += '}';
                i += 2;
                continue;
            }
            return false;
        }
        if (c != '{') {
            result += c;
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '{') {
            result += '{';
            i += 2;
            continue;
        }
        // {index[,alignment][:format]}
        ++i;
        size_t index = 0;
        bool any = false;
        while (i < n && format[i] >= '0' && format[i] <= '9') {
            index = index * 10 + static_cast<size_t>(format[i] - '0');
            // Tested after each digit, so the value stops growing long before it could overflow;
            // the width below is limited the same way.
            if (index > 1000000) return false;
            any = true;
            ++i;
        }
        if (!any) return false;
        while (i < n && format[i] == ' ') ++i;
        int width = 0;
        bool left = false;
        if (i < n && format[i] == ',') {
            ++i;
            while (i < n && format[i] == ' ') ++i;
            // A minus sign means left-aligned. 42 under "{0,-6}" gets four spaces after it, under
            // "{0,6}" four before it; a text longer than the width is not cut.
            if (i < n && format[i] == '-') {
                left = true;
                ++i;
            }
            bool digits = false;
            while (i < n && format[i] >= '0' && format[i] <= '9') {
                width = width * 10 + (format[i] - '0');
                if (width > 100000) return false;
                digits = true;
                ++i;
            }
            if (!digits) return false;
            while (i < n && format[i] == ' ') ++i;
        }
        std::string formatSpec;
        if (i < n && format[i] == ':') {
            ++i;
            while (i < n && format[i] != '}') {
                // The format runs up to the next closing brace and may not contain an opening one,
                // so a placeholder that was never closed is refused rather than swallowing the one
                // after it.
                if (format[i] == '{') return false;
                formatSpec += format[i++];
            }
        }
        if (i >= n || format[i] != '}') return false;
        ++i;
        if (index >= args.size()) return false;
        std::string text = args[index].Text(formatSpec);
        int pad = width - static_cast<int>(text.size());
        if (pad > 0 && !left) result.append(static_cast<size_t>(pad), ' ');
        result += text;
        if (pad > 0 && left) result.append(static_cast<size_t>(pad), ' ');
    }
    out = std::move(result);
    return true;
}

// Looks for the whole label first, then for a pattern with its first run of digits replaced: "Room
// 12" is sought as "Room {0}". One table entry then serves all rooms that differ only in that
// number. Later digits stay part of the key.
std::string Loc::Room(const RoomInfo& room) {
    LocState& s = State();
    if (s.code == "ko" || !s.table) return T(room.label, room.labelKo);
    if (auto it = s.table->find(room.label); it != s.table->end()) return it->second;
    const std::string& label = room.label;
    size_t start = label.find_first_of("0123456789");
    if (start == std::string::npos) {
        Missing(label);
        return label;
    }
    size_t end = label.find_first_not_of("0123456789", start);
    if (end == std::string::npos) end = label.size();
    std::string number = label.substr(start, end - start);
    std::string key = label.substr(0, start) + "{0}" + label.substr(end);
    auto it = s.table->find(key);
    if (it == s.table->end()) {
        // Reported under the pattern rather than the label, so a series of numbered rooms gives
        // one warning.
        Missing(key);
        return label;
    }
    // The number is passed as text, which keeps leading zeros: "02" stays "02".
    const LocArg arg[] = {LocArg(number)};
    std::string out;
    if (TryFormat(it->second, arg, out)) return out;
    QB_WARN("Loc", "cannot format the room label \"{}\"", it->second);
    return label;
}

void Loc::Use(std::string_view code) {
    LocState& s = State();
    // "en" stands unless the loop finds the code in All(), so an unknown switch value or stored
    // setting ends in English.
    s.code = "en";
    for (const auto& l : All())
        if (l.code == code) s.code = l.code;
    // Dropped before the early return, or English would go on showing the previous language's
    // translations.
    s.table.reset();
    s.warned.clear();
    if (s.code == "en" || s.code == "ko") return;
    auto text = Resources::LoadText("Loc/" + s.code);
    if (!text) {
        QB_WARN("Loc", "no table \"Loc/{}\"; texts show in English", s.code);
        return;
    }
    std::vector<int> skipped;
    s.table = Parse(*text, &skipped);
    if (!skipped.empty())
        QB_WARN("Loc", "{}: {} line(s) are not entries and were skipped (first: line {})",
                Resources::PathOf("Loc/" + s.code), skipped.size(), skipped.front());
}

// Returns the first source that has a value, without checking it; Use does that. Of two switches
// the earlier wins, and "-qblang" as the last word is passed over.
std::string Loc::Chosen() {
    const auto& words = CommandLine::Words();
    for (size_t i = 1; i < words.size(); ++i) {
        if (words[i] == "-qblang" && i + 1 < words.size()) return words[i + 1];
        if (words[i] == "-qbko") return "ko";
    }
    std::string stored = SettingsStore::GetString("qb.lang");
    if (!stored.empty()) return stored;
    return Device();
}

std::string Loc::CodeForTag(std::string_view tag) {
    // Split "zh-Hant-TW" / "zh_TW.UTF-8" into lower-cased subtags.
    std::vector<std::string> parts;
    std::string part;
    for (char c : tag) {
        if (c == '.' || c == '@') break;
        if (c == '-' || c == '_') {
            parts.push_back(part);
            part.clear();
        } else {
            part += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    // The last subtag has no separator after it and is added here. This also makes parts[0] exist
    // for an empty tag, which ends as "en".
    parts.push_back(part);
    const std::string& lang = parts[0];
    if (lang == "zh") {
        // A script subtag outranks the region, so "zh-Hans-HK" is Simplified although "zh-HK" is
        // Traditional.
        for (size_t i = 1; i < parts.size(); ++i) {
            if (parts[i] == "hant") return "zh-Hant";
            if (parts[i] == "hans") return "zh-Hans";
        }
        // No script: the regions that write Traditional Chinese, else Simplified.
        for (size_t i = 1; i < parts.size(); ++i)
            if (parts[i] == "tw" || parts[i] == "hk" || parts[i] == "mo") return "zh-Hant";
        return "zh-Hans";
    }
    for (const char* code : {"fr", "de", "id", "ja", "ko", "pt", "ru", "es", "th", "tr", "vi"})
        if (lang == code) return code;
    if (lang == "in") return "id";   // the old code for Indonesian
    return "en";
}

// The leading "::" is needed because inside Loc the plain name means this very function.
std::string Loc::Device() { return CodeForTag(::Device::SystemLanguage()); }

std::string Loc::NameOf(std::string_view code) {
    for (const auto& l : All())
        if (l.code == code) return l.name;
    return std::string(code);
}

std::string Loc::Unescape(std::string_view s) {
    if (s.find('\\') == std::string_view::npos) return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c != '\\' || i + 1 == s.size()) {
            out += c;
            continue;
        }
        // Takes both characters of an escape at once, so an escaped backslash followed by "n"
        // gives a backslash and an "n", not a line feed. A lone backslash at the end is kept.
        char next = s[++i];
        out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    }
    return out;
}

Loc::Table Loc::Parse(std::string_view text, std::vector<int>* skipped) {
    Table table;
    size_t pos = 0;
    int number = 0;
    // After the last line pos becomes size + 1, which ends the loop. Text ending in a line feed
    // yields one more empty line, which is skipped.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Counts blank and comment lines too, so the reported numbers match those of an editor.
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        size_t tab = line.find('\t');
        if (tab == std::string_view::npos || tab == 0) {
            if (skipped) skipped->push_back(number);
            continue;
        }
        std::string_view key = line.substr(0, tab);
        std::string_view value = line.substr(tab + 1);
        if (size_t note = value.find('\t'); note != std::string_view::npos) value = value.substr(0, note);
        // An untranslated entry is not reported as malformed; with no entry in the table, T shows
        // the English text and warns when it is used.
        if (value.empty()) continue;
        // Unescaping waits until the line is split, so an escaped tab in a key or translation is
        // not taken for a separator.
        table.insert_or_assign(Unescape(key), Unescape(value));
    }
    return table;
}

const std::string& Loc::Code() { return State().code; }
bool Loc::Korean() { return Code() == "ko"; }
bool Loc::Wide() {
    const std::string& c = Code();
    return c == "ko" || c == "ja" || c == "zh-Hans" || c == "zh-Hant" || c == "th";
}
// The pointer leads into the shared state and dangles once Use drops the table, so it must not be
// kept across a language switch.
const Loc::Table* Loc::CurrentTable() {
    LocState& s = State();
    return s.table ? &*s.table : nullptr;
}

LocFonts LocFonts::Installed() {
    LocFonts f;
    f.display = ::Font::ForRole(FontRole::Display);
    f.body = ::Font::ForRole(FontRole::Body);
    f.mono = ::Font::ForRole(FontRole::Mono);
    f.korean = ::Font::ForScript(FontScript::Korean);
    f.japanese = ::Font::ForScript(FontScript::Japanese);
    f.chineseSimplified = ::Font::ForScript(FontScript::ChineseSimplified);
    f.chineseTraditional = ::Font::ForScript(FontScript::ChineseTraditional);
    f.thai = ::Font::ForScript(FontScript::Thai);
    return f;
}

std::vector<Font*> Loc::FallbackOrder(const LocFonts& fonts) {
    const std::string& code = Code();
    // Chinese and Japanese share many characters but draw some differently, so the current
    // language's face has to come before the others. Languages without an entry here start with
    // the Korean face.
    Font* own = code == "ja"        ? fonts.japanese
                : code == "zh-Hans" ? fonts.chineseSimplified
                : code == "zh-Hant" ? fonts.chineseTraditional
                : code == "th"      ? fonts.thai
                                    : nullptr;
    std::vector<Font*> list;
    // The own face comes up a second time in the fixed order, and the search drops it there: "ja"
    // gives Japanese, Korean, Simplified, Traditional, Thai.
    for (Font* f : {own, fonts.korean, fonts.japanese, fonts.chineseSimplified, fonts.chineseTraditional, fonts.thai})
        if (f && !f->Missing() && std::find(list.begin(), list.end(), f) == list.end()) list.push_back(f);
    return list;
}

void Loc::ApplyFonts(const LocFonts& fonts) {
    ::Font::SetDefaultLanguage(Code());
    std::vector<Font*> list = FallbackOrder(fonts);
    // With no usable face the fonts keep the fallbacks they had; the shaping language has been set
    // by then.
    if (list.empty()) return;
    for (Font* f : {fonts.display, fonts.body, fonts.mono})
        if (f) f->SetFallbacks(list);
}

void Loc::ApplyFonts(const GameAssets& a) {
    // Filled by position, so the order must match the fields of LocFonts; all are Font pointers
    // and a swap would still compile.
    ApplyFonts(LocFonts{a.fontDisplay, a.fontBody, a.fontMono, a.fontKorean, a.fontJapanese, a.fontChineseSC,
                        a.fontChineseTC, a.fontThai});
}
