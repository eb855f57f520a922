#pragma once
// A texture of the UI in CPU memory: glyph coverage (Alpha8) or premultiplied colour (Rgba8).
// Row 0 is the top row (v = 0). Changes are marked with a dirty region; the backend uploads
// what changed the next time the texture is drawn.
#include <cstdint>
#include <functional>
#include <vector>

enum class UiTextureFormat : uint8_t { Alpha8, Rgba8 };

class UiTexture {
public:
    UiTexture(int width, int height, UiTextureFormat format);
    ~UiTexture();
    UiTexture(const UiTexture&) = delete;
    UiTexture& operator=(const UiTexture&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    UiTextureFormat Format() const { return format_; }
    int BytesPerPixel() const { return format_ == UiTextureFormat::Rgba8 ? 4 : 1; }
    uint8_t* Row(int y) { return pixels_.data() + static_cast<size_t>(y) * width_ * BytesPerPixel(); }
    const uint8_t* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_ * BytesPerPixel(); }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }

    /// Records that the pixels in [x, x + w) × [y, y + h) changed.
    void MarkDirty(int x, int y, int w, int h);
    /// Grows the texture, keeping the old pixels at the top-left (pixel coordinates stay valid).
    void Grow(int width, int height);
    void Clear();

    // for the backend
    uint64_t Version() const { return version_; }   ///< bumps on every change
    bool Resized() const { return resized_; }       ///< the size changed since the last upload
    void DirtyRegion(int& x, int& y, int& w, int& h) const;
    void ClearDirty();
    uint32_t backendId = 0;   ///< the backend's name for it; 0 none yet

    /// Called with every texture that goes away, so a backend can free its copy.
    static inline std::function<void(UiTexture&)> onDestroy;

private:
    int width_, height_;
    UiTextureFormat format_;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 1;
    int dirtyX0_, dirtyY0_, dirtyX1_, dirtyY1_;
    bool resized_ = true;
};
