/*
 * Draws text as quads from a shared glyph atlas. Setters only store values; Layout then shapes the
 * text, flows it at a size and width, and places it in the box, in that order, because each stage
 * works on the result of the one before. Draw and RenderedSize go through Layout, while the
 * preferred sizes shape the text and measure it. All of them share layout_.
 */
#include "engine/ui/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Font.h"
#include "engine/ui/FontFace.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/RectTransform.h"

void Label::SetText(std::string_view text) {
    if (text != text_) text_.assign(text);
}
void Label::SetFont(Font* font) { shape_.font = font; }
// A NaN or infinite size keeps the previous one, and a negative size becomes 0.
void Label::SetFontSize(float size) { fontSize_ = std::isfinite(size) ? std::max(size, 0.0f) : fontSize_; }
// The arguments may come in either order: (72, 18) gives 18 to 72. FitSize relies on the minimum
// not exceeding a positive maximum.
void Label::SetSizeRange(float min, float max) {
    minSize_ = std::max(0.0f, std::min(min, max));
    maxSize_ = std::max(min, max);
}
void Label::SetFeatures(std::vector<std::string> features) { shape_.features = std::move(features); }
void Label::SetLanguage(std::string language) { shape_.language = std::move(language); }

// The fallback font is stored, so GetFont returns it from then on. Measuring and flowing need this
// call first.
void Label::ShapeNow() {
    if (!shape_.font) shape_.font = Font::ForRole(FontRole::Body);
    layout_.Shape(text_, shape_);
}

// Unwrapped text gets an infinite width, so resizing the box leaves its flow settings unchanged.
FlowSettings Label::FlowFor(float size, float width) const {
    FlowSettings f;
    f.size = size;
    f.maxWidth = wrap_ ? width : std::numeric_limits<float>::infinity();
    f.wrap = wrap_;
    f.characterSpacing = characterSpacing_;
    f.wordSpacing = wordSpacing_;
    f.lineSpacing = lineSpacing_;
    return f;
}

float Label::FitSize(const UiRect& box) {
    float lo = minSize_, hi = maxSize_;
    if (hi <= 0) return 0;
    auto fits = [&](float size) {
        glm::vec2 e = layout_.Measure(FlowFor(size, box.width));
        return e.x <= box.width + 1e-3f && e.y <= box.height + 1e-3f;
    };
    if (fits(hi)) return hi;
    if (!wrap_) {
        // Unwrapped text scales with the size: one measure says where it fits.
        glm::vec2 e = layout_.Measure(FlowFor(hi, box.width));
        // If the text measures 200x50 at size 72 in a 100x40 box, k is min(0.5, 0.8) and the size
        // is 36. Rounding down afterwards keeps the text from growing past the box.
        float k = std::min(e.x > 0 ? box.width / e.x : 1.0f, e.y > 0 ? box.height / e.y : 1.0f);
        float s = std::clamp(hi * k, lo, hi);
        return std::floor(s * 100) / 100;
    }
    // Wrapped lines break differently at each size, so no ratio holds and the size is searched
    // for. When even the minimum is too big, it is used anyway.
    if (!fits(lo)) return lo;
    // lo fits and hi does not throughout, so the returned size fits. From 18 to 72 the gap drops
    // below 0.05 after 11 halvings.
    for (int i = 0; i < 12 && hi - lo > 0.05f; ++i) {
        float mid = (lo + hi) * 0.5f;
        (fits(mid) ? lo : hi) = mid;
    }
    return lo;
}

const TextLayout& Label::Layout() {
    ShapeNow();
    auto* r = Rect();
    UiRect box = r ? r->Rect() : UiRect{};
    renderedSize_ = autoSize_ ? FitSize(box) : fontSize_;
    layout_.Flow(FlowFor(renderedSize_, box.width));
    // The cached box starts with a size of −1, which an ordinary box does not match, so the first
    // call places the text.
    if (placedFlow_ != layout_.FlowVersion() || box != placedBox_ || align_ != placedAlign_ ||
        overflow_ != placedOverflow_) {
        layout_.Place(box, align_, overflow_);
        placedFlow_ = layout_.FlowVersion();
        placedBox_ = box, placedAlign_ = align_, placedOverflow_ = overflow_;
    }
    return layout_;
}

// With auto size this measures at the maximum size, so the answer does not depend on the current
// box. The height limit is ignored.
glm::vec2 Label::PreferredSize(float maxWidth, float /*maxHeight*/) {
    ShapeNow();
    return layout_.Measure(FlowFor(autoSize_ ? maxSize_ : fontSize_, maxWidth));
}

float Label::PreferredHeight() {
    ShapeNow();
    auto* r = Rect();
    return layout_.Measure(FlowFor(autoSize_ ? RenderedSize() : fontSize_, r ? r->Rect().width : 0)).y;
}

float Label::RenderedSize() {
    Layout();
    return renderedSize_;
}

void Label::Draw(UiDrawContext& ctx) {
    if (text_.empty()) return;
    const TextLayout& layout = Layout();
    glm::vec4 c = DrawColor(ctx.alpha);
    if (c.a <= 0) return;
    glm::u8vec4 color = PackColor(c);
    GlyphAtlas& atlas = GlyphAtlas::Shared();
    const UiAffine& m = ctx.toScreen;
    // Only an upright, unmirrored transform allows the line test by y and the pixel snapping
    // below.
    bool aligned = m.AxisAligned() && m.x.x > 0 && m.y.y > 0;
    float pixelScale = ctx.pixelScale > 0 ? ctx.pixelScale : 1;
    const UiRect* clip = ctx.batcher->Clip();
    const auto& placed = layout.Placed();
    for (const TextLine& line : layout.Lines()) {
        if (line.placedCount == 0) continue;
        if (clip && aligned) {
            // Lines wholly outside the clip (a long text in a scroll view) cost nothing.
            float top = m.Apply({0, line.baseline + line.ascent * 1.5f}).y;
            float bottom = m.Apply({0, line.baseline - line.descent * 1.5f}).y;
            // Screen y runs up. The factor 1.5 leaves room for marks reaching past the ascent or
            // descent.
            if (top < clip->y || bottom > clip->YMax()) continue;
        }
        for (uint32_t gi = line.firstPlaced; gi < line.firstPlaced + line.placedCount && gi < placed.size(); ++gi) {
            const PlacedGlyph& g = placed[gi];
            if (!g.face) continue;
            float wanted = g.size * pixelScale;
            int px = GlyphAtlas::QuantizeSize(wanted);
            const GlyphSlot& slot = atlas.Get(*const_cast<FontFace*>(g.face), g.glyph, px);
            if (!slot.page) continue;
            // Size 20 at pixel scale 1.5 wants 30 px. If the atlas holds 32 px, k is 0.625, and a
            // slot 16 px wide covers 10 units, or 15 screen px.
            float k = wanted / static_cast<float>(px) / pixelScale;   // local units per rasterised px
            // The vertical bearing is the glyph's top above the baseline: bearing 12 and height 15
            // put the bottom at −3.
            glm::vec2 lo = glm::vec2(slot.bearing.x, slot.bearing.y - slot.pixels.height) * k;
            glm::vec2 hi = glm::vec2(slot.bearing.x + slot.pixels.width, slot.bearing.y) * k;
            glm::vec2 pos[4];
            if (aligned) {
                // Whole pixels keep small text crisp.
                glm::vec2 o = glm::round(m.Apply(g.origin));
                glm::vec2 s{m.x.x, m.y.y};
                glm::vec2 a = o + glm::round(lo * s), b = a + glm::vec2(slot.pixels.width, slot.pixels.height) * k * s;
                // Near one screen pixel per atlas pixel the quad takes the slot's exact size, so
                // texels are not resampled.
                if (std::abs(k * s.x - 1) < 0.02f) b = a + glm::vec2(slot.pixels.width, slot.pixels.height);
                (void)hi;
                pos[0] = a, pos[1] = {b.x, a.y}, pos[2] = b, pos[3] = {a.x, b.y};
            } else {
                // A rotated or mirrored glyph needs all four corners transformed, and snapping
                // them would bend its shape.
                pos[0] = m.Apply(g.origin + lo), pos[1] = m.Apply(g.origin + glm::vec2(hi.x, lo.y));
                pos[2] = m.Apply(g.origin + hi), pos[3] = m.Apply(g.origin + glm::vec2(lo.x, hi.y));
            }
            float tw = static_cast<float>(slot.page->Width()), th = static_cast<float>(slot.page->Height());
            glm::vec2 u0{slot.pixels.x / tw, (slot.pixels.y + slot.pixels.height) / th};
            glm::vec2 u1{(slot.pixels.x + slot.pixels.width) / tw, slot.pixels.y / th};
            const glm::vec2 uv[4] = {u0, {u1.x, u0.y}, u1, {u0.x, u1.y}};
            ctx.batcher->AddQuad(UiFill::Glyph, slot.page, pos, uv, color);
        }
    }
    for (const UiRect& u : layout.Underlines()) {
        UiRect r = u;
        float minThick = 1 / pixelScale;   // at least one pixel
        // Thickening stays centred: at pixel scale 2 an underline 0.2 high grows to 0.5 and starts
        // 0.15 lower.
        if (r.height < minThick) r.y -= (minThick - r.height) * 0.5f, r.height = minThick;
        const glm::vec2 pos[4] = {m.Apply(r.Min()), m.Apply({r.XMax(), r.y}), m.Apply(r.Max()),
                                  m.Apply({r.x, r.YMax()})};
        const glm::vec2 uv[4] = {};
        ctx.batcher->AddQuad(UiFill::Solid, nullptr, pos, uv, color);
    }
}
