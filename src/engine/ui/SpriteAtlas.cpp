/*
 * Packs images into one growing texture and, separately, paints simple shapes into images that can
 * be packed. Add checks the pixels, has Place reserve a padded spot on the current shelf, writes
 * the premultiplied copy there and records a Sprite whose rectangle leaves the padding out. The
 * painters share no state with the atlas: they work out a coverage or falloff per pixel and pass
 * it to Blend as alpha.
 */
#include "engine/ui/SpriteAtlas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace {
constexpr int kPad = 2;   // copied edge pixels around each sprite
}

SpriteAtlas::SpriteAtlas(int initialSize, int maxSize)
    : texture_(std::make_unique<UiTexture>(initialSize, initialSize, UiTextureFormat::Rgba8)),
      maxSize_(std::max(initialSize, maxSize)) {}

// Fills shelves from left to right. At a width of 512, two boxes 200 wide sit at x 0 and 200; a
// third would end at 600, so it starts a new shelf below the tallest box of this one.
bool SpriteAtlas::Place(int w, int h, int& x, int& y) {
    for (;;) {
        int size = texture_->Width();
        if (shelfX_ + w > size) {   // next shelf
            shelfY_ += shelfHeight_;
            shelfX_ = 0, shelfHeight_ = 0;
        }
        // A box wider than the texture fails here even on an empty shelf. The retry after growth
        // then adds a shelf height of 0, so no rows are lost.
        if (shelfX_ + w <= size && shelfY_ + h <= texture_->Height()) {
            x = shelfX_, y = shelfY_;
            shelfX_ += w;
            shelfHeight_ = std::max(shelfHeight_, h);
            return true;
        }
        // Sizes go 512, 1024, 2048, 4096 with the default limits; a doubling past the maximum is
        // refused.
        if (size * 2 > maxSize_) return false;
        // Doubling keeps every pixel coordinate; shelves simply get longer and more.
        texture_->Grow(size * 2, texture_->Height() * 2);
    }
}

Sprite* SpriteAtlas::Add(std::string name, int w, int h, std::span<const uint8_t> rgba, glm::vec4 border,
                         float pixelsPerUnit) {
    // The cast comes first so that the product is computed in size_t and does not overflow int.
    // Checking before Place means a bad image takes no room.
    if (w <= 0 || h <= 0 || rgba.size() != static_cast<size_t>(w) * h * 4) {
        QB_WARN("Ui", "sprite \"{}\": {}x{} with {} bytes of pixels is not an image; skipped", name, w, h, rgba.size());
        return nullptr;
    }
    int x = 0, y = 0;
    if (!Place(w + 2 * kPad, h + 2 * kPad, x, y)) {
        QB_WARN("Ui", "sprite \"{}\" ({}x{}) does not fit the {} px atlas; skipped", name, w, h, maxSize_);
        return nullptr;
    }
    // Premultiply into the texture, extruding the edge into the padding.
    for (int ty = 0; ty < h + 2 * kPad; ++ty) {
        // Clamping repeats the edge rows: for a height of 4, rows 0 to 2 read source row 0 and
        // rows 5 to 7 read row 3.
        int sy = std::clamp(ty - kPad, 0, h - 1);
        uint8_t* row = texture_->Row(y + ty) + static_cast<size_t>(x) * 4;
        for (int tx = 0; tx < w + 2 * kPad; ++tx) {
            int sx = std::clamp(tx - kPad, 0, w - 1);
            const uint8_t* s = &rgba[(static_cast<size_t>(sy) * w + sx) * 4];
            uint8_t* d = row + tx * 4;
            // Adding 127 rounds to nearest instead of down; an alpha of 255 leaves the colour
            // unchanged.
            d[0] = static_cast<uint8_t>((s[0] * s[3] + 127) / 255);
            d[1] = static_cast<uint8_t>((s[1] * s[3] + 127) / 255);
            d[2] = static_cast<uint8_t>((s[2] * s[3] + 127) / 255);
            d[3] = s[3];
        }
    }
    texture_->MarkDirty(x, y, w + 2 * kPad, h + 2 * kPad);
    Sprite& s = sprites_.emplace_back();
    s.name = std::move(name);
    s.texture = texture_.get();
    s.pixels = {static_cast<float>(x + kPad), static_cast<float>(y + kPad), static_cast<float>(w),
                static_cast<float>(h)};
    s.border = border;
    // Sprite::Size divides by this, so zero and negative values become 1.
    s.pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 1;
    return &s;
}

// A linear search. Add accepts duplicate names, and the sprite added first is the one found.
Sprite* SpriteAtlas::Find(std::string_view name) {
    for (auto& s : sprites_)
        if (s.name == name) return &s;
    return nullptr;
}

namespace SpritePaint {
void ImageRgba::Blend(int x, int y, float r, float g, float b, float a) {
    if (x < 0 || y < 0 || x >= width || y >= height || a <= 0) return;
    uint8_t* d = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    float da = d[3] / 255.0f;
    // Half-opaque paint over a half-opaque pixel gives 0.5 + 0.5 * 0.5 = 0.75.
    float oa = a + da * (1 - a);
    auto mix = [&](uint8_t dc, float sc) {
        // Dividing by the new alpha turns the weighted sum back into straight colour: white over
        // black in that case gives 0.5 / 0.75, stored as 170.
        float v = oa > 0 ? (sc * a + dc / 255.0f * da * (1 - a)) / oa : 0;
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    d[0] = mix(d[0], r), d[1] = mix(d[1], g), d[2] = mix(d[2], b);
    d[3] = static_cast<uint8_t>(std::lround(std::clamp(oa, 0.0f, 1.0f) * 255));
}

namespace {
// Coverage of a pixel by a shape given its signed distance (negative inside), 1 px wide edge.
float Coverage(float distance, float feather) {
    // A pixel centre on the outline is half covered. With a feather of 1 the coverage is full at
    // -0.5 and gone at 0.5.
    return std::clamp(0.5f - distance / std::max(feather, 1e-3f), 0.0f, 1.0f);
}

template <typename F>
void Paint(ImageRgba& img, glm::vec4 c, F distanceAt, float feather) {
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            // Distances are taken at pixel centres, hence the half pixel.
            float cov = Coverage(distanceAt(x + 0.5f, y + 0.5f), feather);
            if (cov > 0) img.Blend(x, y, c.r, c.g, c.b, c.a * cov);
        }
}
}   // namespace

void Disc(ImageRgba& img, float cx, float cy, float r, float feather, glm::vec4 color) {
    Paint(
        img, color, [&](float x, float y) { return std::hypot(x - cx, y - cy) - r; }, feather);
}

void Ring(ImageRgba& img, float cx, float cy, float r0, float r1, glm::vec4 color) {
    // The ring is a band around its middle radius: radii 10 and 14 give 12 and 2, in either order.
    float mid = (r0 + r1) * 0.5f, half = std::abs(r1 - r0) * 0.5f;
    Paint(
        img, color, [&](float x, float y) { return std::abs(std::hypot(x - cx, y - cy) - mid) - half; }, 1);
}

void SoftDisc(ImageRgba& img, float cx, float cy, float r, glm::vec4 color) {
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / std::max(r, 1e-3f);
            if (d >= 1) continue;
            // The square of this is the falloff, so halfway out the alpha is 0.75 * 0.75 = 0.5625.
            float a = 1 - d * d;
            img.Blend(x, y, color.r, color.g, color.b, color.a * a * a);
        }
}

void RoundRect(ImageRgba& img, float x0, float y0, float x1, float y1, float radius, glm::vec4 color) {
    float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    // The box is shrunk by the radius and the distance to it reduced by the radius again, which
    // rounds the corners and leaves the sides in place.
    float hx = (x1 - x0) * 0.5f - radius, hy = (y1 - y0) * 0.5f - radius;
    Paint(
        img, color,
        [&](float x, float y) {
            float qx = std::abs(x - cx) - hx, qy = std::abs(y - cy) - hy;
            float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
            return outside + std::min(std::max(qx, qy), 0.0f) - radius;
        },
        1);
}
}   // namespace SpritePaint
