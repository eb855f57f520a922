#pragma once
// Sprites packed at run time into one premultiplied RGBA texture. Sprites are drawn in code
// (rings, discs, icons) and added as straight-alpha pixels; the atlas pads each one with a
// copy of its edge so filtering never bleeds in a neighbour, and grows when full.
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>

#include "engine/ui/Sprite.h"
#include "engine/ui/UiTexture.h"

class SpriteAtlas {
public:
    explicit SpriteAtlas(int initialSize = 512, int maxSize = 4096);

    /// Adds a sprite of w × h straight-alpha RGBA pixels (row 0 on top). Returns null (warned)
    /// for an empty or oversized image or a pixel span of the wrong length.
    Sprite* Add(std::string name, int w, int h, std::span<const uint8_t> rgba, glm::vec4 border = {},
                float pixelsPerUnit = 1);
    Sprite* Find(std::string_view name);
    size_t Count() const { return sprites_.size(); }
    UiTexture& Texture() { return *texture_; }

private:
    bool Place(int w, int h, int& x, int& y);

    std::unique_ptr<UiTexture> texture_;
    std::deque<Sprite> sprites_;   // stable addresses
    int maxSize_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
};

/// Pixel painting for procedural sprites: straight-alpha RGBA images, antialiased by coverage.
namespace SpritePaint {
struct ImageRgba {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ImageRgba(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4, 0) {}
    void Blend(int x, int y, float r, float g, float b, float a);   ///< "over", straight alpha
};
/// A filled disc of radius r (px) around (cx, cy) with a soft edge of `feather` px.
void Disc(ImageRgba& img, float cx, float cy, float r, float feather = 1, glm::vec4 color = glm::vec4(1));
/// A ring between radii r0 and r1.
void Ring(ImageRgba& img, float cx, float cy, float r0, float r1, glm::vec4 color = glm::vec4(1));
/// A disc whose alpha falls off smoothly from the centre to radius r.
void SoftDisc(ImageRgba& img, float cx, float cy, float r, glm::vec4 color = glm::vec4(1));
/// A filled axis-aligned rectangle with corner radius `radius`.
void RoundRect(ImageRgba& img, float x0, float y0, float x1, float y1, float radius, glm::vec4 color = glm::vec4(1));
}   // namespace SpritePaint
