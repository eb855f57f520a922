/*
 * Keeps a texture's pixels in main memory together with the box of pixels changed since the last
 * upload. Writers call MarkDirty, which widens the box and bumps the version; a backend reads
 * DirtyRegion and then calls ClearDirty. A new or grown texture is dirty as a whole.
 */
#include "engine/ui/UiTexture.h"

#include <algorithm>
#include <cstring>

UiTexture::UiTexture(int width, int height, UiTextureFormat format)
    : width_(std::max(1, width)), height_(std::max(1, height)), format_(format) {
    pixels_.assign(static_cast<size_t>(width_) * height_ * BytesPerPixel(), 0);
    dirtyX0_ = 0, dirtyY0_ = 0, dirtyX1_ = width_, dirtyY1_ = height_;
}

UiTexture::~UiTexture() {
    if (onDestroy && backendId) onDestroy(*this);
}

void UiTexture::MarkDirty(int x, int y, int w, int h) {
    // The far edges are taken from the unclamped origin: x = −2 with w = 5 covers columns 0 to 2,
    // not 0 to 4.
    int x1 = std::min(width_, x + w), y1 = std::min(height_, y + h);
    x = std::max(0, x), y = std::max(0, y);
    if (x >= x1 || y >= y1) return;
    dirtyX0_ = std::min(dirtyX0_, x), dirtyY0_ = std::min(dirtyY0_, y);
    dirtyX1_ = std::max(dirtyX1_, x1), dirtyY1_ = std::max(dirtyY1_, y1);
    ++version_;
}

void UiTexture::Grow(int width, int height) {
    width = std::max(width, width_), height = std::max(height, height_);
    if (width == width_ && height == height_) return;
    std::vector<uint8_t> grown(static_cast<size_t>(width) * height * BytesPerPixel(), 0);
    size_t oldRow = static_cast<size_t>(width_) * BytesPerPixel(),
           newRow = static_cast<size_t>(width) * BytesPerPixel();
    // Copied row by row because the row length has changed.
    for (int y = 0; y < height_; ++y) std::memcpy(grown.data() + y * newRow, pixels_.data() + y * oldRow, oldRow);
    pixels_.swap(grown);
    width_ = width, height_ = height;
    dirtyX0_ = 0, dirtyY0_ = 0, dirtyX1_ = width_, dirtyY1_ = height_;
    resized_ = true;
    ++version_;
}

void UiTexture::Clear() {
    std::fill(pixels_.begin(), pixels_.end(), 0);
    MarkDirty(0, 0, width_, height_);
}

void UiTexture::DirtyRegion(int& x, int& y, int& w, int& h) const {
    x = dirtyX0_, y = dirtyY0_;
    w = std::max(0, dirtyX1_ - dirtyX0_), h = std::max(0, dirtyY1_ - dirtyY0_);
}

void UiTexture::ClearDirty() {
    // An inverted box means empty: DirtyRegion clamps it to zero size, and the next MarkDirty
    // replaces all four edges through its min and max.
    dirtyX0_ = width_, dirtyY0_ = height_, dirtyX1_ = 0, dirtyY1_ = 0;
    resized_ = false;
}
