/*
 * Keeps texels in CPU memory and signals changes through a version counter. The public constructor
 * allocates zeroed texels, while RenderTarget uses the protected one and has none, so the pixel
 * accessors treat an empty buffer as out of range. SetPixelData and Fill finish with Apply; code
 * that writes through SetPixel must call Apply itself once its edits are done.
 */
#include "engine/render/Texture.h"

#include <stb/stb_image.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/RenderDevice.h"

int BytesPerTexel(TextureFormat f) {
    switch (f) {
        case TextureFormat::RGBA8: return 4;
        case TextureFormat::RG8: return 2;
        case TextureFormat::R8: return 1;
        case TextureFormat::Depth: return 4;
    }
    return 4;
}

namespace {
int ClampSize(int v) { return std::clamp(v, 1, 8192); }
}  // namespace

Texture::Texture(int width, int height, TextureFormat format, bool mipmaps, std::string textureName)
    : name(std::move(textureName)), width_(ClampSize(width)), height_(ClampSize(height)), format_(format),
      mipmaps_(mipmaps) {
    if (width != width_ || height != height_)
        QB_WARN("Render", "texture \"{}\": size {}x{} clamped to {}x{}", name, width, height, width_, height_);
    if (format_ == TextureFormat::Depth) {
        QB_WARN("Render", "texture \"{}\": depth is for render targets; using RGBA8", name);
        format_ = TextureFormat::RGBA8;
    }
    // Sized only after a depth format has been replaced, because the byte count depends on the
    // final format. A new RGBA8 texture starts as transparent black.
    pixels_.assign(static_cast<size_t>(width_) * height_ * BytesPerTexel(format_), 0);
}

// The unnamed bool only selects this overload. Mipmaps stay off, and a depth format is kept as
// given.
Texture::Texture(int width, int height, TextureFormat format, std::string textureName, bool)
    : name(std::move(textureName)), width_(ClampSize(width)), height_(ClampSize(height)), format_(format) {}

Texture::~Texture() { ReleaseGpuHandle(gpu_); }

std::unique_ptr<Texture> Texture::LoadPng(const std::string& path, bool mipmaps) {
    int w = 0, h = 0, n = 0;
    stbi_set_flip_vertically_on_load(1);   // rows from the bottom, as GL samples them
    // The 4 asks for four channels whatever the file holds, which matches RGBA8; n receives the
    // file's own channel count and is not used.
    uint8_t* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    // The flip setting outlives the call, so it is put back before anything else decodes an image.
    stbi_set_flip_vertically_on_load(0);
    if (!data) {
        QB_WARN("Render", "cannot read image {}: {}", path, stbi_failure_reason() ? stbi_failure_reason() : "unknown");
        return nullptr;
    }
    auto t = std::make_unique<Texture>(w, h, TextureFormat::RGBA8, mipmaps, path);
    if (t->Width() == w && t->Height() == h)
        t->SetPixelData({data, static_cast<size_t>(w) * h * 4});
    stbi_image_free(data);
    return t;
}

bool Texture::SetPixelData(std::span<const uint8_t> data) {
    // The length must match exactly: a 4x2 RG8 texture takes 4 * 2 * 2 = 16 bytes.
    if (data.size() != pixels_.size()) {
        QB_WARN("Render", "texture \"{}\": {} bytes of texels given, {} wanted; kept as it was", name, data.size(),
                pixels_.size());
        return false;
    }
    std::copy(data.begin(), data.end(), pixels_.begin());
    Apply();
    return true;
}

void Texture::SetPixel(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty()) return;
    int bpp = BytesPerTexel(format_);
    // Rows are packed without padding: in an RG8 texture 4 wide, texel (2, 1) starts at byte (1 *
    // 4 + 2) * 2 = 12.
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * bpp];
    const uint8_t channels[4] = {c.r, c.g, c.b, c.a};
    for (int i = 0; i < bpp; ++i) p[i] = channels[i];
}

Color32 Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty()) return {};
    int bpp = BytesPerTexel(format_);
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * bpp];
    // Channels the format lacks read as 0, and alpha as 255, so an R8 texel of 80 comes back as
    // (80, 0, 0, 255).
    Color32 c{0, 0, 0, 255};
    c.r = p[0];
    if (bpp > 1) c.g = p[1];
    if (bpp > 2) c.b = p[2], c.a = p[3];
    return c;
}

void Texture::Fill(Color32 c) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) SetPixel(x, y, c);
    Apply();
}

// A depth format counts as having depth whatever the caller passed for depthBuffer.
RenderTarget::RenderTarget(int width, int height, TextureFormat format, bool depthBuffer, std::string targetName)
    : Texture(width, height, format, std::move(targetName), true), depth_(depthBuffer || format == TextureFormat::Depth) {
    // Keeps filtering at the border from blending in texels of the opposite edge.
    wrap = WrapMode::Clamp;
}

void RenderTarget::Resize(int width, int height) {
    width = ClampSize(width);
    height = ClampSize(height);
    // Compared after clamping, so asking an 8192 wide target for 10000 changes nothing and leaves
    // the version alone.
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    Apply();
}

bool RenderTarget::ReadPixels(std::vector<uint8_t>& out) const {
    RenderDevice* d = RenderDevice::Current();
    return d && d->ReadPixels(this, out);
}
