#pragma once
// Textures: texels kept on the CPU and uploaded by the render device when they change
// (Apply), and render targets, which live on the GPU only and are drawn into.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/render/Color.h"
#include "engine/render/GpuHandle.h"
#include "engine/scene/Weak.h"

enum class TextureFormat : int32_t {
    RGBA8 = 0,
    RG8 = 1,
    R8 = 2,
    Depth = 3,   ///< render targets only (shadow maps)
};
enum class FilterMode : int32_t { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class WrapMode : int32_t { Repeat = 0, Clamp = 1, Mirror = 2 };

int BytesPerTexel(TextureFormat f);

class Texture : public Lifetime {
public:
    /// Sizes are clamped to 1..8192; a depth format becomes RGBA8 (depth is for render targets).
    Texture(int width, int height, TextureFormat format, bool mipmaps, std::string name);
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    /// Reads a PNG into an RGBA8 texture; null (logged) when the file is missing or broken.
    static std::unique_ptr<Texture> LoadPng(const std::string& path, bool mipmaps = true);

    std::string name;
    FilterMode filter = FilterMode::Bilinear;
    WrapMode wrap = WrapMode::Repeat;

    int Width() const { return width_; }
    int Height() const { return height_; }
    TextureFormat Format() const { return format_; }
    bool Mipmaps() const { return mipmaps_; }
    virtual bool IsRenderTarget() const { return false; }

    /// Texels row by row from the bottom, BytesPerTexel each. A wrong length is refused (logged).
    bool SetPixelData(std::span<const uint8_t> data);
    std::span<const uint8_t> PixelData() const { return pixels_; }
    std::span<uint8_t> MutablePixelData() { return pixels_; }   ///< then Apply
    /// One texel; channels beyond the format's are dropped (R8 keeps red, RG8 red and green).
    void SetPixel(int x, int y, Color32 c);
    Color32 GetPixel(int x, int y) const;
    void Fill(Color32 c);
    /// Marks the texels for upload (and mipmap generation) before the next draw that uses them.
    void Apply() { ++version_; }

    uint64_t Version() const { return version_; }
    /// Sampling settings as uploaded; bumped by the device when filter or wrap changed.
    GpuHandle& Gpu() const { return gpu_; }

protected:
    Texture(int width, int height, TextureFormat format, std::string name, bool renderTarget);

    int width_, height_;
    TextureFormat format_;
    bool mipmaps_ = false;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 1;
    mutable GpuHandle gpu_;
};

/// A texture drawn into by cameras and command buffers. RGBA8 (or RG8, R8) colour with an
/// optional depth buffer, or a depth texture alone (shadow maps).
class RenderTarget final : public Texture {
public:
    RenderTarget(int width, int height, TextureFormat format, bool depthBuffer, std::string name);
    bool IsRenderTarget() const override { return true; }
    bool HasDepth() const { return depth_; }

    /// Changes the size; the contents are lost.
    void Resize(int width, int height);

    /// Reads the contents back (RGBA8, rows from the bottom). False without a GPU or for depth.
    bool ReadPixels(std::vector<uint8_t>& out) const;

private:
    bool depth_;
};
