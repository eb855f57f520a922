/*
 * Turns UTF-8 text into positioned glyphs in three stages that must run in order: Shape, Flow,
 * Place. Shape strips the tags, picks a font for each character and has HarfBuzz shape the runs
 * into glyphs measured in fractions of the font size. Flow scales these and cuts them into lines,
 * and Place fits and aligns the lines in a box and emits glyphs and underlines. A glyph's cluster
 * is an index into the decoded characters; it leads back to the break and space flags. Shape and
 * Flow return early when their inputs are unchanged, using version counters to notice a change
 * upstream.
 */
#include "engine/ui/TextLayout.h"

#include <hb.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/ui/Font.h"
#include "engine/ui/FontFace.h"

namespace {
// Shared by all layouts and raised only when Shape does real work, so it shows how well the
// caching holds.
uint64_t shapeCount = 0;

// Work arrays of one shaping, kept between calls (the UI runs on one thread).
struct Scratch {
    std::u32string raw;
    // The stack of open size tags; the innermost one is at the back.
    std::vector<TextSpan> sizes;
    // This array, the scripts and the span indices each hold one entry per decoded character.
    std::vector<Font*> chosen;
    std::vector<hb_script_t> scripts;
    std::vector<hb_feature_t> features;
    std::vector<uint16_t> spanOf;
};
Scratch& Work() {
    static Scratch s;
    return s;
}

struct SharedBuffer {
    hb_buffer_t* buffer = hb_buffer_create();
    ~SharedBuffer() { hb_buffer_destroy(buffer); }
};
// One buffer serves every run, so the glyph arrays read from it must be copied out before the next
// run is added.
hb_buffer_t* Buffer() {
    static SharedBuffer shared;
    return shared.buffer;
}

// A malformed sequence yields U+FFFD and skips one byte only, so decoding picks up again at the
// next valid lead byte. For example E2 82 AC gives 2, then 0x82, then 0x20AC.
void DecodeUtf8(std::string_view s, std::u32string& out) {
    out.clear();
    size_t i = 0, n = s.size();
    while (i < n) {
        auto b = static_cast<unsigned char>(s[i]);
        char32_t c = 0xFFFD;
        int len = 1;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2, c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3, c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4, c = b & 0x07;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Checked before the loop, so a sequence cut off at the end of the text is not read past
        // its end.
        bool ok = i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            auto cb = static_cast<unsigned char>(s[i + k]);
            if ((cb & 0xC0) != 0x80) ok = false;
            c = (c << 6) | (cb & 0x3F);
        }
        // Reject overlong forms, surrogates and values past the last code point.
        static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        // The table is indexed by sequence length: C0 80 decodes to 0, below the 0x80 a two-byte
        // form must reach, and is refused.
        if (!ok || c < kMin[len] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(c);
        i += len;
    }
}

// The no-break space U+00A0 is left out, so a line does not break after it and its width counts at
// a line's end.
bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000 || c == 0x2002 || c == 0x2003 || c == 0x2009; }
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }
bool IsHan(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x20000 && c <= 0x2FFFF) ||
           (c >= 0xF900 && c <= 0xFAFF);
}
bool IsKana(char32_t c) {
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F);
}
bool IsHangul(char32_t c) {
    return (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F);
}
bool IsThai(char32_t c) { return c >= 0x0E00 && c <= 0x0E7F; }
// These vowels are written before the consonant they are spoken after, so one of them marks the
// start of a syllable.
bool IsThaiLeadingVowel(char32_t c) { return c >= 0x0E40 && c <= 0x0E44; }
bool IsThaiSyllableEnd(char32_t c) {
    return c == 0x0E30 || c == 0x0E2F || c == 0x0E46;
}   // sara a, paiyannoi, mai yamok
// Characters a line may not start with (closing marks, small kana) or end with (opening marks).
bool NoBreakBefore(char32_t c) {
    static constexpr std::u32string_view set =
        U"、。，．：；？！）」』】〕〉》ーぁぃぅぇぉっゃゅょァィゥェォッャュョ々・,.:;?!)]}%";
    return set.find(c) != std::u32string_view::npos;
}
bool NoBreakAfter(char32_t c) {
    static constexpr std::u32string_view set = U"（「『【〔〈《([{";
    return set.find(c) != std::u32string_view::npos;
}
// The zero-width joiners and the variation selectors count as marks too, so that they stay in the
// font of the character before them.
bool IsMark(char32_t c) {
    auto cat = hb_unicode_general_category(hb_unicode_funcs_get_default(), c);
    return cat == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK || cat == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
           cat == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK || c == 0x200C || c == 0x200D ||
           (c >= 0xFE00 && c <= 0xFE0F);
}

/// The language whose face should draw a script, when the script says it by itself.
const char* OwnLanguage(char32_t c) {
    if (IsHangul(c)) return "ko";
    if (IsKana(c)) return "ja";
    if (IsThai(c)) return "th";
    // Han lands here as well: Chinese, Japanese and Korean share it, so the label's language has
    // to decide.
    return nullptr;
}

// Accepts "150%" and "1.5em", both 1.5 times the base, and "24" or "24px" as an absolute size. On
// false the caller leaves the tag in the text as typed.
bool ParseSize(std::string_view v, TextSpan& span) {
    if (v.empty()) return false;
    std::string s(v);
    char* end = nullptr;
    bool delta = s[0] == '+' || s[0] == '-';
    float x = std::strtof(s.c_str(), &end);
    // strtof also reads "inf" and "nan", which the finite test turns away.
    if (end == s.c_str() || !std::isfinite(x)) return false;
    std::string unit = end;
    if (unit == "%") {
        span.relative = true, span.sizeValue = x / 100;
    } else if (unit == "em") {
        span.relative = true, span.sizeValue = x;
    } else if (unit.empty() || unit == "px") {
        if (delta) return false;   // a change relative to the base is not kept apart; keep it literal
        span.relative = false, span.sizeValue = x;
    } else {
        return false;
    }
    if (span.sizeValue < 0) return false;
    return true;
}
}   // namespace

uint64_t TextLayout::ShapeCount() { return shapeCount; }

// Fills chars_ with the text without its tags and spans_ with adjoining ranges of one style.
// "a<u>b</u>" gives the characters "ab" and the spans [0,1) plain and [1,2) underlined. Tags that
// are not recognised stay in the text.
void TextLayout::ParseRich(std::string_view text, bool rich) {
    std::u32string& raw = Work().raw;
    DecodeUtf8(text, raw);
    chars_.clear();
    spans_.clear();
    std::vector<TextSpan>& sizes = Work().sizes;
    sizes.clear();
    int underline = 0;
    auto open = [&] {
        TextSpan s = sizes.empty() ? TextSpan{} : sizes.back();
        s.underline = underline > 0;
        s.start = s.end = static_cast<uint32_t>(chars_.size());
        // Tags that follow each other directly would leave empty spans between them; the last one
        // is replaced instead.
        if (!spans_.empty() && spans_.back().start == spans_.back().end) spans_.pop_back();
        spans_.push_back(s);
    };
    // There is a span from the start, so spans_.back() below is valid even for empty text.
    open();
    for (size_t i = 0; i < raw.size(); ++i) {
        char32_t c = raw[i];
        if (rich && c == '<') {
            size_t close = raw.find('>', i + 1);
            // The length limit keeps a lone '<' from searching out a '>' far along in the text and
            // taking it as a tag's end.
            if (close != std::u32string::npos && close - i <= 40) {
                std::string tag;
                bool ascii = true;
                for (size_t k = i + 1; k < close; ++k) {
                    // Masking to seven bits could turn another letter into an ASCII one, so such a
                    // tag is ruled out whatever it folds to.
                    if (raw[k] > 0x7F) ascii = false;
                    tag += static_cast<char>(std::tolower(static_cast<int>(raw[k] & 0x7F)));
                }
                bool known = ascii;
                if (known) {
                    if (tag == "u") {
                        ++underline;
                    } else if (tag == "/u") {
                        // Underlines nest by count, and a stray closing tag cannot take the count
                        // below zero.
                        underline = std::max(0, underline - 1);
                    } else if (tag == "/size") {
                        // Nested sizes replace each other and do not multiply; closing one brings
                        // back the size around it.
                        if (!sizes.empty()) sizes.pop_back();
                    } else if (tag.rfind("size=", 0) == 0) {
                        TextSpan s;
                        std::string_view v(tag);
                        v.remove_prefix(5);
                        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                            v = v.substr(1, v.size() - 2);
                        known = ParseSize(v, s);
                        if (known) sizes.push_back(s);
                    } else {
                        known = false;
                    }
                }
                if (known) {
                    spans_.back().end = static_cast<uint32_t>(chars_.size());
                    open();
                    // The loop's own increment then steps past the '>'.
                    i = close;
                    continue;
                }
            }
        }
        chars_.push_back(c);
    }
    spans_.back().end = static_cast<uint32_t>(chars_.size());
    // A closing tag at the end leaves an empty span, which goes unless it is the only one.
    if (spans_.size() > 1 && spans_.back().start == spans_.back().end) spans_.pop_back();
}

void TextLayout::Shape(std::string_view text, const ShapeSettings& settings) {
    // The font generation is compared too, because a change in the fonts can alter the glyphs
    // while text and settings stay the same.
    if (shaped_ && text == text_ && settings == shapeSettings_ && fontGeneration_ == Font::Generation()) return;
    text_.assign(text);
    shapeSettings_ = settings;
    fontGeneration_ = Font::Generation();
    shaped_ = true;
    ++shapeCount;
    // Tells Flow and Measure that their cached lines are out of date.
    ++shapeVersion_;
    ParseRich(text, settings.richText);
    ShapeRuns(settings);

    // Break opportunities before each character.
    size_t n = chars_.size();
    // 0 forbids a break before the character, 1 allows one and 2 forces one.
    breakBefore_.assign(n, 0);
    isSpace_.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        char32_t c = chars_[i];
        isSpace_[i] = IsSpace(c);
        if (i == 0) continue;
        char32_t p = chars_[i - 1];
        if (p == '\n') {
            // The flag sits on the character after the line feed, so the feed itself stays at the
            // end of the line it closes.
            breakBefore_[i] = 2;
        } else if (IsSpace(p) && !IsSpace(c)) {
            // Only the first character after a run of spaces gets the flag, which leaves all the
            // spaces on the line before.
            breakBefore_[i] = 1;
        } else if ((IsHan(p) || IsKana(p) || IsHan(c) || IsKana(c)) && !NoBreakBefore(c) && !NoBreakAfter(p) &&
                   !IsSpace(c) && !IsMark(c)) {
            // Text in these scripts has no spaces, so nearly any pair may part, but a full stop
            // stays with the character before it and an opening bracket with the one after.
            breakBefore_[i] = 1;
        } else if ((p == '-' || p == '/' || p == 0x2014) && !IsSpace(c) && i >= 2 && !IsSpace(chars_[i - 2])) {
            // The character before the dash must not be a space: "well-known" may break after the
            // hyphen, while the "-5" in "a -5" stays whole.
            breakBefore_[i] = 1;
        } else if (IsThai(p) && IsThai(c) && (IsThaiLeadingVowel(c) || IsThaiSyllableEnd(p))) {
            // Without a dictionary Thai breaks between syllables: a leading vowel always starts one.
            breakBefore_[i] = 1;
        }
    }
}

namespace {
/// A character no font can draw shows as the primary font's box; said once per character.
void NoGlyph(char32_t c, const Font* primary) {
    // Static, so a character is reported once for the whole program and not once per label.
    static std::unordered_set<char32_t> told;
    if (c == U'\u00A0' || c == U'\uFEFF' || c == U'\u200B' || !told.insert(c).second) return;
    QB_WARN("Ui", "no font has a glyph for U+{:04X} (first in a \"{}\" label); it draws as a box",
            static_cast<uint32_t>(c), primary ? primary->Family() : std::string("none"));
}
}   // namespace

// Gives each character a font, a script and a span, then cuts the text wherever one of the three
// changes and shapes each piece on its own. Glyphs are appended in text order. It reads chars_ and
// spans_, so ParseRich has to run first.
void TextLayout::ShapeRuns(const ShapeSettings& s) {
    glyphs_.clear();
    size_t n = chars_.size();
    if (n == 0) return;
    Font* primary = s.font;
    const std::string& defaultLang = Font::DefaultLanguage();
    Scratch& work = Work();
    // Rarely more than a short tag: stays in the string's own buffer.
    std::string labelLang = Font::KeyOfLanguage(s.language.empty() ? defaultLang : s.language);

    // Pick a font per character.
    std::vector<Font*>& chosen = work.chosen;
    chosen.assign(n, nullptr);
    // The primary font's own fallbacks come before the default ones, and within a list the first
    // match wins. A null language accepts every font.
    auto search = [&](char32_t c, const char* lang) -> Font* {
        auto scan = [&](const std::vector<Font*>& list) -> Font* {
            for (Font* f : list)
                if ((!lang || f->LanguageKey() == lang) && f->HasGlyph(c)) return f;
            return nullptr;
        };
        if (primary)
            if (Font* f = scan(primary->Fallbacks())) return f;
        return scan(Font::DefaultFallbacks());
    };
    for (size_t i = 0; i < n; ++i) {
        char32_t c = chars_[i];
        Font* prev = i > 0 ? chosen[i - 1] : nullptr;
        Font* pick = nullptr;
        if (IsControl(c)) {
            pick = nullptr;
        } else if (prev && IsMark(c) && prev->HasGlyph(c)) {
            // A mark keeps the font of the character before it, because HarfBuzz can place it on
            // its base only when both are in one run.
            pick = prev;
        } else if (primary && primary->HasGlyph(c)) {
            pick = primary;
        } else {
            // The order matters: first a font for the script's own language, then for Han one of
            // the label's language, and last any font with the glyph. Taking any font first could
            // draw Japanese text with Chinese forms.
            const char* own = OwnLanguage(c);
            if (own) pick = search(c, own);
            if (!pick && IsHan(c) && !labelLang.empty()) pick = search(c, labelLang.c_str());
            if (!pick) pick = search(c, nullptr);
            // A fallback is asked for in the primary font's weight, so that mixed text looks even.
            if (pick && primary) pick = pick->AtWeight(primary->Weight());
            if (!pick) {
                pick = primary;   // its .notdef
                NoGlyph(c, primary);
            }
        }
        chosen[i] = pick;
    }

    // Scripts, with common and inherited characters taking their neighbour's.
    auto* ufuncs = hb_unicode_funcs_get_default();
    std::vector<hb_script_t>& scripts = work.scripts;
    scripts.assign(n, HB_SCRIPT_INVALID);
    hb_script_t last = HB_SCRIPT_INVALID;
    for (size_t i = 0; i < n; ++i) {
        hb_script_t sc = hb_unicode_script(ufuncs, chars_[i]);
        // Digits, spaces and punctuation join the script before them and so do not split a run. In
        // "(ก)" the closing bracket becomes Thai here, and the opening one, with nothing before
        // it, in the backward pass below.
        if (sc == HB_SCRIPT_COMMON || sc == HB_SCRIPT_INHERITED || sc == HB_SCRIPT_UNKNOWN) sc = last;
        scripts[i] = sc;
        if (sc != HB_SCRIPT_INVALID) last = sc;
    }
    // Text with no script of its own, such as "123", ends up as Latin.
    hb_script_t next = HB_SCRIPT_LATIN;
    for (size_t i = n; i-- > 0;) {
        if (scripts[i] == HB_SCRIPT_INVALID) scripts[i] = next;
        next = scripts[i];
    }

    std::vector<hb_feature_t>& features = work.features;
    features.clear();
    for (auto& f : s.features) {
        hb_feature_t feature;
        // A feature string that HarfBuzz cannot parse is left out without a message.
        if (hb_feature_from_string(f.c_str(), static_cast<int>(f.size()), &feature)) features.push_back(feature);
    }

    // Span of each character.
    std::vector<uint16_t>& spanOf = work.spanOf;
    spanOf.assign(n, 0);
    for (size_t k = 0; k < spans_.size(); ++k)
        for (uint32_t i = spans_[k].start; i < spans_[k].end && i < n; ++i) spanOf[i] = static_cast<uint16_t>(k);

    hb_buffer_t* buf = Buffer();
    size_t start = 0;
    while (start < n) {
        // A run has at least one character, so the loop moves on each time. A control character
        // forms a run by itself, and a change of style ends a run, so no ligature spans two sizes
        // or the end of an underline.
        size_t end = start + 1;
        while (end < n && chosen[end] == chosen[start] && scripts[end] == scripts[start] &&
               spanOf[end] == spanOf[start] && !IsControl(chars_[end]) && !IsControl(chars_[start]))
            ++end;
        Font* font = chosen[start];
        FontFace* face = font ? font->Face() : nullptr;
        if (!font || !face) {
            // Controls (line feeds) and text of a font with no face: blanks that keep their place.
            for (size_t i = start; i < end; ++i) {
                ShapedGlyph& g = glyphs_.emplace_back();
                g.cluster = static_cast<uint32_t>(i);
                g.span = spanOf[i];
                // In fractions of the font size, as for shaped glyphs.
                g.advance = IsControl(chars_[i]) ? 0.0f : IsSpace(chars_[i]) ? 0.25f : 0.5f;
            }
            start = end;
            continue;
        }
        // A fallback font with a language of its own shapes in that language; otherwise the
        // label's applies, then the default. Fonts can choose regional letter forms by it.
        const std::string& lang = font != primary && !font->Language().empty() ? font->Language()
                                  : !s.language.empty()                        ? s.language
                                                                               : defaultLang;
        hb_buffer_clear_contents(buf);
        // The whole text is passed with the run's range, so HarfBuzz sees the characters around
        // it. It also makes the clusters indices into the whole text and not into the run.
        hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(chars_.data()), static_cast<int>(n),
                            static_cast<unsigned>(start), static_cast<int>(end - start));
        // One direction for all runs keeps the clusters rising from glyph to glyph, which the
        // cluster tests in FlowInto and Place depend on.
        hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
        hb_buffer_set_script(buf, scripts[start]);
        hb_buffer_set_language(buf, hb_language_from_string(lang.c_str(), static_cast<int>(lang.size())));
        hb_shape(face->hbFont, buf, features.data(), static_cast<unsigned>(features.size()));
        unsigned count = 0;
        hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
        hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
        float upem = static_cast<float>(face->unitsPerEm);
        for (unsigned k = 0; k < count; ++k) {
            ShapedGlyph& g = glyphs_.emplace_back();
            g.face = face;
            g.glyph = info[k].codepoint;
            g.cluster = info[k].cluster;
            // Dividing by the units per em leaves out the size, so the same glyphs can flow at
            // another size without being shaped again: 600 of 1000 units is 0.6, or 12 at size 20.
            g.advance = pos[k].x_advance / upem;
            g.offset = {pos[k].x_offset / upem, pos[k].y_offset / upem};
            g.span = spanOf[std::min<size_t>(info[k].cluster, n - 1)];
        }
        start = end;
    }
}

// Spacing is given in hundredths of the font size and added only after the last glyph of a
// cluster, so a letter with a separate accent gets it once. A character spacing of 10 at size 20
// adds 2; a space gets the word spacing on top.
float TextLayout::GlyphAdvance(size_t i, const FlowSettings& f, bool) const {
    const ShapedGlyph& g = glyphs_[i];
    float size = spans_.empty() ? f.size : spans_[g.span].Size(f.size);
    float a = g.advance * size;
    bool clusterEnd = i + 1 >= glyphs_.size() || glyphs_[i + 1].cluster != g.cluster;
    if (clusterEnd) {
        a += f.characterSpacing * 0.01f * size;
        if (g.cluster < isSpace_.size() && isSpace_[g.cluster]) a += f.wordSpacing * 0.01f * size;
    }
    return a;
}

// Fills each line as far as it goes, then starts the next. The result goes to the caller's list,
// which lets Measure try other settings without disturbing the lines meant for Place.
void TextLayout::FlowInto(const FlowSettings& f, std::vector<TextLine>& lines, glm::vec2& extent) {
    lines.clear();
    extent = {0, 0};
    size_t n = glyphs_.size();
    if (n == 0) return;
    Font* font = shapeSettings_.font;
    // Line heights come from the primary font even where a fallback draws the glyphs; without a
    // font, 0.8 and 0.2 of the size stand in.
    float asc = font ? font->Ascender() : 0.8f, desc = font ? font->Descender() : 0.2f;
    float gap = font ? font->LineGap() : 0;
    // An infinite, zero or negative width turns wrapping off, and only line feeds then break
    // lines.
    bool wrap = f.wrap && std::isfinite(f.maxWidth) && f.maxWidth > 0;
    auto spanSize = [&](size_t i) { return spans_.empty() ? f.size : spans_[glyphs_[i].span].Size(f.size); };
    auto clusterStart = [&](size_t j) { return j == 0 || glyphs_[j - 1].cluster != glyphs_[j].cluster; };
    auto spaceGlyph = [&](size_t j) {
        uint32_t c = glyphs_[j].cluster;
        return c < isSpace_.size() && (isSpace_[c] || chars_[c] == '\n');
    };

    // Records the glyphs [from, to) as a line and measures it. Trailing spaces stay in the range
    // but not in the width, so "ab  " is as wide as "ab" and still centres properly.
    auto finish = [&](size_t from, size_t to) {
        TextLine& line = lines.emplace_back();
        line.firstGlyph = static_cast<uint32_t>(from);
        line.glyphCount = static_cast<uint32_t>(to - from);
        // Width up to the last visible glyph, without the spacing after it.
        size_t lastVisible = to;
        // On a line of nothing but spaces lastVisible stays at the end of the range and the width
        // stays 0.
        for (size_t j = to; j-- > from;)
            if (!spaceGlyph(j)) {
                lastVisible = j;
                break;
            }
        float x = 0, width = 0;
        float maxSize = 0;
        for (size_t j = from; j < to; ++j) {
            maxSize = std::max(maxSize, spanSize(j));
            float a = GlyphAdvance(j, f, false);
            if (j == lastVisible) width = x + glyphs_[j].advance * spanSize(j);
            x += a;
        }
        if (from == to) maxSize = from < n ? spanSize(from) : f.size;
        line.width = width;
        // The largest size on the line sets its height, while the extra line spacing below follows
        // the base size.
        line.ascent = asc * maxSize;
        line.descent = desc * maxSize;
        line.advance = gap * maxSize + f.lineSpacing * 0.01f * f.size;
    };

    size_t lineStart = 0;
    float x = 0;
    size_t lastBreak = 0;   // glyph index of the last soft break in this line (0: none)
    for (size_t j = 0; j < n; ++j) {
        bool starts = clusterStart(j);
        uint32_t c = glyphs_[j].cluster;
        // Breaks are looked at only where a cluster starts, so the glyphs of one character are not
        // parted.
        if (starts && j > lineStart && c < breakBefore_.size()) {
            if (breakBefore_[c] == 2) {
                finish(lineStart, j);
                // The glyph after the feed opens the new line, and its advance is added further
                // down as usual.
                lineStart = j, x = 0, lastBreak = 0;
            } else if (breakBefore_[c] == 1) {
                lastBreak = j;
            }
        }
        float a = GlyphAdvance(j, f, false);
        // Spaces may hang past the edge and do not cause a wrap. Since j must be past lineStart, a
        // line takes at least one glyph however narrow the box is. The small tolerance lets text
        // fit a box of exactly its measured width.
        if (wrap && j > lineStart && !spaceGlyph(j) && x + glyphs_[j].advance * spanSize(j) > f.maxWidth + 1e-3f) {
            // If "hello world" runs over at the "l" of "world", the last break is at the "w",
            // glyph 6: the line takes glyphs 0 to 5 and the "w" opens the next one.
            size_t at = lastBreak > lineStart ? lastBreak : 0;
            if (!at) {   // no break in the line: between clusters
                at = j;
                while (at > lineStart && !clusterStart(at)) --at;
                if (at == lineStart) {
                    at = j;   // one cluster wider than the line: it stays alone
                    while (at < n && !clusterStart(at)) ++at;
                    if (at <= lineStart) at = j + 1;
                }
            }
            finish(lineStart, at);
            // Glyphs already passed since the break are measured again from zero on the new line.
            lineStart = at, x = 0, lastBreak = 0;
            j = at - 1;   // the loop's ++j resumes at the break
            continue;
        }
        x += a;
    }
    // Whatever is left becomes the last line, so text with glyphs has at least one line.
    finish(lineStart, n);

    float height = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
        extent.x = std::max(extent.x, lines[k].width);
        // The spacing below the last line is not part of the height.
        height += lines[k].ascent + lines[k].descent + (k + 1 < lines.size() ? lines[k].advance : 0);
    }
    extent.y = height;
}

void TextLayout::Flow(const FlowSettings& settings) {
    // A flow version of 0 means nothing has flowed yet, so the comparison with default settings
    // cannot pass by chance.
    if (flowVersion_ && settings == flowSettings_ && flowShapeVersion_ == shapeVersion_) return;
    flowSettings_ = settings;
    flowShapeVersion_ = shapeVersion_;
    FlowInto(settings, lines_, extent_);
    ++flowVersion_;
}

glm::vec2 TextLayout::Measure(const FlowSettings& settings) {
    // Settings equal to the last flow are answered from its extent; others flow into a separate
    // list, and lines_ stays as Place needs it.
    if (flowVersion_ && settings == flowSettings_ && flowShapeVersion_ == shapeVersion_) return extent_;
    glm::vec2 e;
    FlowInto(settings, measureLines_, e);
    return e;
}

// Works on the lines and settings of the last Flow and replaces the previous placement. The y axis
// points up: lines start at the top and each baseline is lower than the one before.
void TextLayout::Place(const UiRect& box, TextAlign align, TextOverflow overflow) {
    placed_.clear();
    underlines_.clear();
    visibleLines_ = static_cast<uint32_t>(lines_.size());
    for (TextLine& l : lines_) l.firstPlaced = l.placedCount = 0;   // dropped lines place nothing
    if (lines_.empty()) return;
    const FlowSettings& f = flowSettings_;
    Font* font = shapeSettings_.font;

    // Lines that fit the box height (the first always does).
    if (overflow != TextOverflow::Overflow) {
        float h = 0;
        uint32_t k = 0;
        for (; k < lines_.size(); ++k) {
            float add = lines_[k].ascent + lines_[k].descent + (k > 0 ? lines_[k - 1].advance : 0);
            if (k > 0 && h + add > box.height + 1e-3f) break;
            h += add;
        }
        visibleLines_ = std::max<uint32_t>(k, 1);
    }
    // Summed again over the kept lines only, as dropped ones must not shift the vertical
    // alignment.
    float height = 0;
    for (uint32_t k = 0; k < visibleLines_; ++k)
        height += lines_[k].ascent + lines_[k].descent + (k + 1 < visibleLines_ ? lines_[k].advance : 0);

    // Reads the alignment as a grid of three columns (left, centre, right) and three rows (top,
    // middle, bottom). The value 5 gives column 2 and row 1, right and middle, so the order of the
    // enum matters.
    int col = static_cast<int>(align) % 3, row = static_cast<int>(align) / 3;
    float top = row == 0 ? box.YMax() : row == 1 ? box.Center().y + height * 0.5f : box.y + height;

    // An ellipsis replaces the end of the last kept line when text was dropped or runs past the box.
    bool ellipsis = false;
    uint32_t cut = 0;   // glyphs kept on the last visible line
    float ellipsisAdvance = 0;
    uint32_t ellipsisGlyph = 0;
    const FontFace* ellipsisFace = font ? font->Face() : nullptr;
    if (overflow == TextOverflow::Ellipsis && ellipsisFace) {
        const TextLine& last = lines_[visibleLines_ - 1];
        bool dropped = visibleLines_ < lines_.size();
        if (dropped || last.width > box.width + 1e-3f) {
            ellipsisGlyph = ellipsisFace->GlyphFor(0x2026);
            hb_position_t adv = ellipsisGlyph ? hb_font_get_glyph_h_advance(ellipsisFace->hbFont, ellipsisGlyph) : 0;
            ellipsisAdvance = adv / static_cast<float>(ellipsisFace->unitsPerEm) * f.size;
            // A font without the ellipsis glyph returns 0, and the line is then placed uncut.
            ellipsis = ellipsisGlyph != 0;
            // Keep whole clusters while they and the ellipsis fit.
            float x = 0;
            cut = 0;
            for (uint32_t j = 0; j < last.glyphCount; ++j) {
                size_t g = last.firstGlyph + j;
                float a = GlyphAdvance(g, f, false);
                bool clusterEnd = g + 1 >= glyphs_.size() || glyphs_[g + 1].cluster != glyphs_[g].cluster;
                // With a box of 50, an ellipsis of 10 and glyphs of 15, the sums are 25, 40 and
                // 55, so two glyphs are kept.
                if (x + a + ellipsisAdvance > box.width + 1e-3f) break;
                x += a;
                // Moves only at the end of a cluster, so a letter is not kept without its accent.
                if (clusterEnd) cut = j + 1;
            }
            // Trailing spaces before the ellipsis go.
            while (cut > 0) {
                uint32_t c = glyphs_[last.firstGlyph + cut - 1].cluster;
                if (c < isSpace_.size() && isSpace_[c])
                    --cut;
                else
                    break;
            }
        }
    }

    float baseline = top;
    for (uint32_t k = 0; k < visibleLines_; ++k) {
        TextLine& line = lines_[k];
        baseline -= line.ascent;
        line.baseline = baseline;
        uint32_t count = line.glyphCount;
        float width = line.width;
        bool lastLine = k + 1 == visibleLines_;
        if (ellipsis && lastLine) {
            count = cut;
            width = 0;
            // The cut line is measured again, with the ellipsis, so that centred and right-aligned
            // text lines up by what is drawn.
            for (uint32_t j = 0; j < cut; ++j) width += GlyphAdvance(line.firstGlyph + j, f, false);
            width += ellipsisAdvance;
        }
        line.x = col == 0 ? box.x : col == 1 ? box.Center().x - width * 0.5f : box.XMax() - width;
        line.firstPlaced = static_cast<uint32_t>(placed_.size());
        float pen = line.x;
        float ulStart = 0;
        bool inUnderline = false;
        auto closeUnderline = [&](float end, float size) {
            if (!inUnderline) return;
            inUnderline = false;
            float pos = font ? font->UnderlinePosition() : 0.1f, thick = font ? font->UnderlineThickness() : 0.05f;
            // The position is the middle of the stroke below the baseline, so half the thickness
            // is added to reach its lower edge. At size 20, with 0.1 and 0.05, the bar is 1 thick
            // and its lower edge lies 2.5 down.
            underlines_.push_back({ulStart, baseline - (pos + thick * 0.5f) * size, end - ulStart, thick * size});
        };
        float lastSize = f.size;
        for (uint32_t j = 0; j < count; ++j) {
            size_t gi = line.firstGlyph + j;
            const ShapedGlyph& g = glyphs_[gi];
            const TextSpan* span = spans_.empty() ? nullptr : &spans_[g.span];
            float size = span ? span->Size(f.size) : f.size;
            bool space = g.cluster < isSpace_.size() && (isSpace_[g.cluster] || chars_[g.cluster] == '\n');
            if (span && span->underline && !inUnderline) inUnderline = true, ulStart = pen;
            // Closes with the size of the last visible glyph, because the current one already
            // belongs to the next style.
            if ((!span || !span->underline) && inUnderline) closeUnderline(pen, lastSize);
            // Spaces and line feeds only move the pen; nothing is emitted for them.
            if (g.face && !space) {
                PlacedGlyph& p = placed_.emplace_back();
                p.face = g.face;
                p.glyph = g.glyph;
                p.origin = {pen + g.offset.x * size, baseline + g.offset.y * size};
                p.size = size;
                p.cluster = g.cluster;
            }
            pen += GlyphAdvance(gi, f, false);
            if (!space) lastSize = size;
            // Underlines end at the last visible character, not after trailing spacing.
            if (inUnderline && j + 1 == count) {
                float end = pen - (span ? f.characterSpacing * 0.01f * size : 0);
                // The line's width already leaves out trailing spaces, so it caps the underline as
                // well.
                closeUnderline(std::min(end, line.x + width), size);
            }
        }
        if (ellipsis && lastLine) {
            PlacedGlyph& p = placed_.emplace_back();
            p.face = ellipsisFace;
            p.glyph = ellipsisGlyph;
            p.origin = {pen, baseline};
            p.size = f.size;
            // One past the last character, so the ellipsis is not mistaken for a character of the
            // text.
            p.cluster = static_cast<uint32_t>(chars_.size());
        }
        line.placedCount = static_cast<uint32_t>(placed_.size()) - line.firstPlaced;
        // Goes down to the top of the next line, whose ascent is then taken off at the start of
        // the loop.
        baseline -= line.descent + line.advance;
    }
}
