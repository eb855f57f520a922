#pragma once
// Font assets. A font is one face found through fontconfig (by family, weight and language)
// plus an ordered list of fallback fonts for the glyphs it lacks. Text is shaped with the
// face's own OpenType tables (HarfBuzz) and rasterised at the size it is drawn (FreeType).
//
// Fallbacks are chosen per character: the font itself when it has the glyph; else, for
// Hangul, kana and Thai, the first fallback whose language is Korean, Japanese or Thai; else
// the first fallback that has it; then the default fallbacks (every script face, so text
// never shows boxes while a face for it is installed). Han characters take the first CJK
// fallback in list order — the caller orders the list by the language in use, because the
// same character is drawn differently in Japanese, Simplified and Traditional Chinese.
//
// A family that is not installed is one warning and the closest face fontconfig offers; when
// no face can be loaded at all the font measures text as blanks and draws nothing.
#include <cstdint>
#include <string>
#include <vector>

struct FontFace;

enum class FontRole { Display, Body, Mono };
enum class FontScript { Korean, Japanese, ChineseSimplified, ChineseTraditional, Thai };

struct FontRequest {
    std::string family;   ///< fontconfig family ("Inter Display")
    int weight = 400;     ///< CSS weight: 400 regular, 500 medium, 700 bold
    bool italic = false;
    std::string language;   ///< BCP 47 ("ko", "zh-Hans"): picks the face and steers shaping
    std::string file;       ///< a font file instead of a family
    int index = 0;          ///< face index in a collection file
};

class Font {
public:
    /// The font for a request; the same request gives the same font. Never null.
    static Font* Find(const FontRequest& request);
    /// The game's text fonts: Display (Inter Display bold), Body (Inter medium), Mono (JetBrains Mono).
    static Font* ForRole(FontRole role);
    /// The fallback face for a script (Noto Sans CJK KR / JP / SC / TC, Noto Sans Thai).
    static Font* ForScript(FontScript script);
    /// Used after a font's own fallbacks: every script face, then a wide Latin face.
    static const std::vector<Font*>& DefaultFallbacks();
    /// The language text is shaped in when neither the label nor the font says (default "en").
    static void SetDefaultLanguage(std::string language);
    static const std::string& DefaultLanguage();
    /// Bumps whenever a fallback list or the default language changes; shaped text is redone.
    static uint64_t Generation();

    const std::string& Family() const { return family_; }   ///< the family actually loaded
    const std::string& Language() const { return language_; }
    /// The language as fonts see it: "zh-hans", "zh-hant", else the primary subtag ("ko", "th").
    const std::string& LanguageKey() const { return languageKey_; }
    static std::string KeyOfLanguage(const std::string& bcp47);
    const std::string& File() const { return file_; }
    bool Missing() const { return face_ == nullptr; }   ///< no face at all
    bool HasGlyph(char32_t c) const;
    // vertical metrics of the face, in ems (ascender up, descender down, both positive)
    float Ascender() const;
    float Descender() const;
    float LineGap() const;
    float UnderlinePosition() const;    ///< below the baseline, ems
    float UnderlineThickness() const;   ///< ems

    void SetFallbacks(std::vector<Font*> fallbacks);
    const std::vector<Font*>& Fallbacks() const { return fallbacks_; }
    /// The weight asked for (CSS scale).
    int Weight() const { return request_.weight; }
    /// The same family and language at another weight (itself when that is its own); a fallback
    /// takes the weight of the text it stands in for, so bold Latin is followed by bold Hangul.
    Font* AtWeight(int weight);

    FontFace* Face() const { return face_; }

    Font(const FontRequest& request, std::string family, std::string file, FontFace* face);

private:
    FontRequest request_;
    Font* bold_ = nullptr;
    Font* regular_ = nullptr;
    std::string family_, language_, languageKey_, file_;
    FontFace* face_;
    std::vector<Font*> fallbacks_;
};
