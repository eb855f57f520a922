#pragma once
// The player's language. Every text of the game is written at its place of use in English
// and Korean (`Loc::T("DEPLOY", "돌입")`); twelve further languages translate by the English
// text from a table resource "Loc/<code>", one entry a line:
//
//     English key <TAB> translation [<TAB> note]
//
// "\n", "\t" and "\x" (any other character x) are unescaped in key and translation; a line
// that is empty, starts with "#" or a tab, has no tab or an empty translation is skipped; a
// key given twice keeps its later translation. Keys are matched exactly, spaces included.
//
// The language is chosen on first use: the launch switches "-qblang CODE" / "-qbko", then the
// stored setting "qb.lang", then the device's language.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct RoomInfo;
struct GameAssets;
class Font;

/// The fonts the language's fallbacks are made of: the game's three text fonts and the five
/// script faces. A null entry is a font the asset record does not have.
struct LocFonts {
    Font* display = nullptr;
    Font* body = nullptr;
    Font* mono = nullptr;
    Font* korean = nullptr;
    Font* japanese = nullptr;
    Font* chineseSimplified = nullptr;
    Font* chineseTraditional = nullptr;
    Font* thai = nullptr;

    /// The engine's faces for each role and script (what the asset record holds).
    static LocFonts Installed();
};

/// One argument of a composite format ("{0}", "{1:N0}", "{0,6}"), formatted in the invariant
/// culture: integers as digits, floating values in their shortest round-trip form.
class LocArg {
public:
    LocArg(bool v) : value_(v) {}
    LocArg(int v) : value_(int64_t{v}) {}
    LocArg(long v) : value_(int64_t{v}) {}
    LocArg(long long v) : value_(int64_t{v}) {}
    LocArg(unsigned v) : value_(int64_t{v}) {}
    LocArg(float v) : value_(v) {}
    LocArg(double v) : value_(v) {}
    LocArg(const char* v) : value_(std::string(v ? v : "")) {}
    LocArg(std::string_view v) : value_(std::string(v)) {}
    LocArg(const std::string& v) : value_(v) {}

    /// The text of this argument under a format string ("" for the default form).
    std::string Text(std::string_view format) const;

private:
    std::variant<bool, int64_t, float, double, std::string> value_;
};

class Loc {
public:
    struct Language {
        std::string code;
        std::string name;   ///< the language's own name
    };
    using Table = std::map<std::string, std::string, std::less<>>;

    /// The fourteen languages in the order of the settings list.
    static const std::vector<Language>& All();

    /// Korean in use → `ko`; a table entry for `en` → its translation; otherwise `en`.
    static std::string T(std::string_view en, std::string_view ko);
    /// T(en, ko) with its numbered placeholders filled from `args`.
    template <typename... A>
    static std::string F(std::string_view en, std::string_view ko, const A&... args) {
        const LocArg list[] = {LocArg(args)..., LocArg(0)};
        return FormatChosen(en, ko, std::span<const LocArg>(list, sizeof...(A)));
    }
    /// The room's label in the current language; a number in the label survives translation.
    static std::string Room(const RoomInfo& room);

    /// Switches the language; a code outside All() becomes "en".
    static void Use(std::string_view code);
    static std::string Chosen();   ///< the code to start with
    static std::string Device();   ///< the code for the device's language ("en" for any other)
    /// The language code for a BCP 47 or POSIX-style language tag ("zh-TW" → "zh-Hant").
    static std::string CodeForTag(std::string_view tag);
    static std::string NameOf(std::string_view code);   ///< `code` itself when unknown
    static std::string Unescape(std::string_view s);

    /// Gives the display, body and mono fonts the fallbacks of the current language: its own
    /// script face first (ja, zh-Hans, zh-Hant, th), then Korean, Japanese, Simplified and
    /// Traditional Chinese and Thai, each once, skipping missing ones. The three fonts stay
    /// primary. Text is shaped in the current language from then on.
    static void ApplyFonts(const LocFonts& fonts);
    /// The same for the asset record's fonts (what both scene bootstraps call).
    static void ApplyFonts(const GameAssets& assets);
    /// The fallback order ApplyFonts installs, for the current language.
    static std::vector<Font*> FallbackOrder(const LocFonts& fonts);

    static const std::string& Code();
    static bool Korean();
    static bool Wide();   ///< ko, ja, zh-Hans, zh-Hant, th: scripts set with narrower spacing
    /// The translation table in use; null for English, Korean and a missing table resource.
    static const Table* CurrentTable();

    /// Parses a table resource; malformed lines (no tab, or a tab first) are skipped one by
    /// one, their numbers (from 1) added to `skipped` when given.
    static Table Parse(std::string_view text, std::vector<int>* skipped = nullptr);
    /// Composite formatting in the invariant culture. False (and `out` untouched) when the
    /// format is malformed or names an argument that is not there.
    static bool TryFormat(std::string_view format, std::span<const LocArg> args, std::string& out);

private:
    /// Logs, once per key and language, that the table in use lacks `en`.
    static void Missing(std::string_view en);
    static std::string FormatChosen(std::string_view en, std::string_view ko, std::span<const LocArg> args);
};
