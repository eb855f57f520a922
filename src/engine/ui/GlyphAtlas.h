#pragma once
// Glyph bitmaps at the pixel size they are drawn, packed into Alpha8 pages. A size is
// rasterised once and kept; large sizes are rounded to a few steps so animated text does not
// fill the pages. When every page is full the atlas starts over (labels ask again).
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/ui/UiGeometry.h"
#include "engine/ui/UiTexture.h"

struct FontFace;

struct GlyphSlot {
    UiTexture* page = nullptr;   ///< null for a glyph without pixels (a space)
    UiRect pixels;               ///< in the page, px, y from the top row
    glm::vec2 bearing{0};        ///< from the pen to the bitmap's top-left, px (y up)
    int pixelSize = 0;           ///< the size it was rasterised at
};

class GlyphAtlas {
public:
    static GlyphAtlas& Shared();
    /// The pixel size actually rasterised for a wanted size (whole px, stepped above 48).
    static int QuantizeSize(float pixels);

    /// The slot of a glyph at a (quantised) pixel size; rasterises on first use.
    const GlyphSlot& Get(FontFace& face, uint32_t glyph, int pixelSize);
    /// Changes when the atlas started over; slots fetched before are stale.
    uint64_t Generation() const { return generation_; }
    size_t PageCount() const { return pages_.size(); }
    UiTexture& Page(size_t i) { return *pages_[i]; }
    size_t GlyphCount() const { return slots_.size(); }
    uint64_t Rasterized() const { return rasterized_; }   ///< glyph bitmaps made since start
    void Reset();

    static constexpr int kPageSize = 1024;
    static constexpr int kMaxPages = 4;

private:
    bool Place(int w, int h, UiTexture*& page, int& x, int& y);

    std::vector<std::unique_ptr<UiTexture>> pages_;
    std::unordered_map<uint64_t, GlyphSlot> slots_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    uint64_t generation_ = 1;
    uint64_t rasterized_ = 0;
    std::vector<uint8_t> scratch_;
};
