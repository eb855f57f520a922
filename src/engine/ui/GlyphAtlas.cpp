/*
 * Turns a face, glyph and pixel size into a place in a texture page, rasterising on the first
 * request and answering from a map after that. Bitmaps are packed in shelves, and when no room is
 * left the map is emptied and the generation goes up, so callers must compare Generation() before
 * reusing slots they kept.
 */
#include "engine/ui/GlyphAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/ui/FontFace.h"

namespace {
// Empty pixels on each side of a bitmap, so linear filtering does not pick up its neighbour.
constexpr int kPad = 1;
}

GlyphAtlas& GlyphAtlas::Shared() {
    static GlyphAtlas atlas;
    return atlas;
}

// Rounds to the nearest step: above 96 the step is 4, so 101 gives 100 and 102 gives 104. A size
// that is not finite gives 1.
int GlyphAtlas::QuantizeSize(float pixels) {
    if (!std::isfinite(pixels)) return 1;
    int px = static_cast<int>(std::lround(std::clamp(pixels, 1.0f, 512.0f)));
    int step = px > 192 ? 8 : px > 96 ? 4 : px > 48 ? 2 : 1;
    return std::max(1, (px + step / 2) / step * step);
}

void GlyphAtlas::Reset() {
    slots_.clear();
    for (auto& p : pages_) p->Clear();
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    ++generation_;
}

// Fills a shelf from left to right; when the width runs out, a new shelf starts past the tallest
// cell of the last one.
bool GlyphAtlas::Place(int w, int h, UiTexture*& page, int& x, int& y) {
    if (w > kPageSize || h > kPageSize) return false;
    if (pages_.empty()) pages_.push_back(std::make_unique<UiTexture>(kPageSize, kPageSize, UiTextureFormat::Alpha8));
    if (shelfX_ + w > kPageSize) shelfY_ += shelfHeight_, shelfX_ = 0, shelfHeight_ = 0;
    if (shelfY_ + h > kPageSize) {
        if (pages_.size() >= static_cast<size_t>(kMaxPages)) return false;
        pages_.push_back(std::make_unique<UiTexture>(kPageSize, kPageSize, UiTextureFormat::Alpha8));
        shelfX_ = shelfY_ = shelfHeight_ = 0;
    }
    page = pages_.back().get();
    x = shelfX_, y = shelfY_;
    shelfX_ += w;
    shelfHeight_ = std::max(shelfHeight_, h);
    return true;
}

// The reference holds until the atlas starts over, which a later Get can cause.
const GlyphSlot& GlyphAtlas::Get(FontFace& face, uint32_t glyph, int pixelSize) {
    // Face id, size and glyph share one number: face 2, size 24, glyph 5 is 0x0002001800000005.
    uint64_t key = static_cast<uint64_t>(face.id) << 48 | static_cast<uint64_t>(pixelSize & 0xFFFF) << 32 | glyph;
    if (auto it = slots_.find(key); it != slots_.end()) return it->second;

    GlyphSlot slot;
    slot.pixelSize = pixelSize;
    FT_Face ft = face.ftFace;
    if (ft && FontFaces::SetRasterSize(face, pixelSize) &&
        FT_Load_Glyph(ft, glyph, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) == 0 &&
        FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        const FT_Bitmap& bm = ft->glyph->bitmap;
        int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
        if (w > 0 && h > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            UiTexture* page = nullptr;
            int x = 0, y = 0;
            if (!Place(w + 2 * kPad, h + 2 * kPad, page, x, y)) {
                QB_INFO("Ui", "glyph atlas full ({} pages); starting over", pages_.size());
                Reset();
                if (!Place(w + 2 * kPad, h + 2 * kPad, page, x, y)) page = nullptr;
            }
            if (page) {
                // Rows are copied singly because the bitmap's pitch can differ from its width.
                for (int r = 0; r < h; ++r)
                    std::memcpy(page->Row(y + kPad + r) + x + kPad, bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch,
                                static_cast<size_t>(w));
                page->MarkDirty(x, y, w + 2 * kPad, h + 2 * kPad);
                slot.page = page;
                slot.pixels = {static_cast<float>(x + kPad), static_cast<float>(y + kPad), static_cast<float>(w),
                               static_cast<float>(h)};
                slot.bearing = {static_cast<float>(ft->glyph->bitmap_left), static_cast<float>(ft->glyph->bitmap_top)};
            }
        }
        ++rasterized_;
    }
    // Stored after any Reset, so the new slot survives it. Blank and failed glyphs are kept too,
    // with a null page, and are not tried again at each request.
    return slots_.emplace(key, slot).first->second;
}
