#pragma once
// A text label: a font, a size, a colour, one of nine alignments, wrapping, overflow,
// automatic sizing between a minimum and a maximum, rich-text size and underline tags,
// letter, word and line spacing, OpenType features and a language. It shapes only when its
// text or shaping settings change, and flows again only when the size or box width change.
#include <limits>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

class Font;

class Label final : public Graphic {
public:
    // text
    const std::string& Text() const { return text_; }
    void SetText(std::string_view text);
    Font* GetFont() const { return shape_.font; }
    void SetFont(Font* font);
    float FontSize() const { return fontSize_; }   ///< the designed size (auto size may draw smaller)
    void SetFontSize(float size);
    TextAlign Alignment() const { return align_; }
    void SetAlignment(TextAlign align) { align_ = align; }
    bool WordWrap() const { return wrap_; }
    void SetWordWrap(bool wrap) { wrap_ = wrap; }
    TextOverflow Overflow() const { return overflow_; }
    void SetOverflow(TextOverflow overflow) { overflow_ = overflow; }
    bool RichText() const { return shape_.richText; }
    void SetRichText(bool rich) { shape_.richText = rich; }
    // automatic size: the largest size in [min, max] at which the text fits the box
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on) { autoSize_ = on; }
    float MinSize() const { return minSize_; }
    float MaxSize() const { return maxSize_; }
    void SetSizeRange(float min, float max);
    // spacing, em/100
    float CharacterSpacing() const { return characterSpacing_; }
    void SetCharacterSpacing(float s) { characterSpacing_ = s; }
    float WordSpacing() const { return wordSpacing_; }
    void SetWordSpacing(float s) { wordSpacing_ = s; }
    float LineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float s) { lineSpacing_ = s; }
    // shaping
    const std::vector<std::string>& Features() const { return shape_.features; }
    void SetFeatures(std::vector<std::string> features);
    const std::string& Language() const { return shape_.language; }
    void SetLanguage(std::string language);

    // measurement, canvas units
    /// Size of the text at its font size within the limits (wrapping at maxWidth when it wraps).
    glm::vec2 PreferredSize(float maxWidth = std::numeric_limits<float>::infinity(),
                            float maxHeight = std::numeric_limits<float>::infinity());
    float PreferredWidth() { return PreferredSize().x; }
    /// Height when wrapped at the current box width.
    float PreferredHeight();
    /// The size the text is drawn at (differs from FontSize() with auto size).
    float RenderedSize();
    /// Lays the text out for the current box; the result stays until something changes.
    const TextLayout& Layout();

    void Draw(UiDrawContext& ctx) override;

private:
    FlowSettings FlowFor(float size, float width) const;
    void ShapeNow();
    float FitSize(const UiRect& box);

    std::string text_;
    ShapeSettings shape_;
    float fontSize_ = 36;
    TextAlign align_ = TextAlign::TopLeft;
    bool wrap_ = false;
    TextOverflow overflow_ = TextOverflow::Overflow;
    bool autoSize_ = false;
    float minSize_ = 18, maxSize_ = 72;
    float characterSpacing_ = 0, wordSpacing_ = 0, lineSpacing_ = 0;

    TextLayout layout_;
    float renderedSize_ = 36;
    // placement cache
    UiRect placedBox_{0, 0, -1, -1};
    uint64_t placedFlow_ = 0;
    TextAlign placedAlign_ = TextAlign::TopLeft;
    TextOverflow placedOverflow_ = TextOverflow::Overflow;
};
