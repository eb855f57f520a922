#pragma once
// Text from string to placed glyphs, in three steps that each cache their result:
//   Shape  UTF-8 → rich-text spans → runs of one face and script → glyphs (em units)
//   Flow   at a font size and width: line breaks (spaces, after CJK characters, newlines;
//          a word wider than the line breaks between its clusters), letter and line spacing
//   Place  lines aligned in a box, truncated if asked
// Rich text understands <size=N> (canvas units), <size=N%>, </size>, <u> and </u>; any
// other '<' is ordinary text.
#include <cstdint>
#include <glm/vec2.hpp>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/UiGeometry.h"

class Font;
struct FontFace;

/// The nine box positions.
enum class TextAlign { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
/// What happens to text that does not fit the box.
enum class TextOverflow {
    Overflow,   ///< runs past the box
    Truncate,   ///< lines below the box are dropped (the first line always stays)
    Ellipsis,   ///< as Truncate, and the last kept line ends in "…" when text was dropped
};

struct ShapeSettings {
    Font* font = nullptr;
    bool richText = true;
    std::vector<std::string> features;   ///< OpenType features, "mark", "-liga", "kern=0"
    std::string language;                ///< BCP 47; empty: the font's or the default language
    bool operator==(const ShapeSettings&) const = default;
};

struct FlowSettings {
    float size = 36;   ///< font size, canvas units
    float maxWidth = std::numeric_limits<float>::infinity();
    bool wrap = false;
    float characterSpacing = 0;   ///< em/100 between characters
    float wordSpacing = 0;        ///< em/100 added to spaces
    float lineSpacing = 0;        ///< em/100 added between lines
    bool operator==(const FlowSettings&) const = default;
};

struct ShapedGlyph {
    const FontFace* face = nullptr;
    uint32_t glyph = 0;     ///< 0 is the face's .notdef
    uint32_t cluster = 0;   ///< index of the first character it draws
    float advance = 0;      ///< ems
    glm::vec2 offset{0};    ///< ems
    uint16_t span = 0;
};

struct TextSpan {
    uint32_t start = 0, end = 0;   ///< characters
    float sizeValue = 1;           ///< units, or a factor when relative
    bool relative = true;
    bool underline = false;
    float Size(float base) const { return relative ? base * sizeValue : sizeValue; }
};

struct PlacedGlyph {
    const FontFace* face = nullptr;
    uint32_t glyph = 0;
    glm::vec2 origin{0};   ///< pen position on the baseline, local units
    float size = 0;        ///< canvas units per em
    uint32_t cluster = 0;
};

struct TextLine {
    uint32_t firstGlyph = 0, glyphCount = 0;
    float width = 0;                              ///< without trailing spaces
    float ascent = 0, descent = 0, advance = 0;   ///< advance: baseline to the next baseline
    float x = 0, baseline = 0;                    ///< after placing, local units
    uint32_t firstPlaced = 0, placedCount = 0;    ///< its glyphs in Placed(), after placing
};

class TextLayout {
public:
    /// Shapes `text`; does nothing when text, settings and fonts are unchanged since the last call.
    void Shape(std::string_view text, const ShapeSettings& settings);
    /// Breaks the shaped text into lines; cached as Shape is.
    void Flow(const FlowSettings& settings);
    /// The flowed text's size: widest line and the height of all lines.
    glm::vec2 Extent() const { return extent_; }
    /// Aligns the flowed lines in `box` (local units) and computes glyph positions.
    void Place(const UiRect& box, TextAlign align, TextOverflow overflow);

    /// Measures without disturbing the flowed state: width of the widest line and height.
    glm::vec2 Measure(const FlowSettings& settings);

    const std::u32string& Characters() const { return chars_; }   ///< without rich-text tags
    const std::vector<ShapedGlyph>& Glyphs() const { return glyphs_; }
    const std::vector<TextSpan>& Spans() const { return spans_; }
    const std::vector<TextLine>& Lines() const { return lines_; }
    const std::vector<PlacedGlyph>& Placed() const { return placed_; }
    const std::vector<UiRect>& Underlines() const { return underlines_; }   ///< local units, after Place
    uint32_t VisibleLines() const { return visibleLines_; }
    /// Bumps when Shape or Flow changed their results.
    uint64_t ShapeVersion() const { return shapeVersion_; }
    uint64_t FlowVersion() const { return flowVersion_; }

    /// How many texts were shaped (not served from cache) in this process; for statistics.
    static uint64_t ShapeCount();

private:
    struct Break {
        uint32_t glyph;   // first glyph of the next line
        bool hard;
    };
    void ParseRich(std::string_view text, bool rich);
    void ShapeRuns(const ShapeSettings& s);
    void FlowInto(const FlowSettings& f, std::vector<TextLine>& lines, glm::vec2& extent);
    float GlyphAdvance(size_t i, const FlowSettings& f, bool lastInLine) const;

    // shape cache
    std::string text_;
    ShapeSettings shapeSettings_;
    uint64_t fontGeneration_ = 0;
    bool shaped_ = false;
    std::u32string chars_;
    std::vector<TextSpan> spans_;
    std::vector<ShapedGlyph> glyphs_;
    std::vector<uint8_t> breakBefore_;   // per character: 0 none, 1 may break, 2 must break (after '\n')
    std::vector<uint8_t> isSpace_;       // per character
    uint64_t shapeVersion_ = 0;

    // flow cache
    FlowSettings flowSettings_;
    uint64_t flowShapeVersion_ = 0;
    std::vector<TextLine> lines_, measureLines_;
    glm::vec2 extent_{0};
    uint64_t flowVersion_ = 0;

    // placed
    std::vector<PlacedGlyph> placed_;
    std::vector<UiRect> underlines_;
    uint32_t visibleLines_ = 0;
};
