#pragma once
// Process-wide rendering settings and calls that are not tied to a camera.
#include <glm/mat4x4.hpp>

#include "engine/render/RenderStats.h"

class CommandBuffer;
class Material;
class Mesh;
class RenderDevice;
class RenderTarget;
class Texture;

class Graphics {
public:
    /// The scene is drawn at this fraction of the screen's size and scaled up (0.25..1).
    static inline float renderScale = 1;

    /// Runs the buffer's commands now on the current device; nothing without one.
    static void Execute(const CommandBuffer& buffer);
    /// Copies `source` into `dest` (null: the screen) through `material` (plain copy when null).
    static void Blit(const Texture* source, RenderTarget* dest, const Material* material = nullptr);

    /// The counters of the last frame drawn (all zero before the first).
    static const RenderStats& LastFrame();
    static RenderDevice* Device();
    /// The projection to draw with: GL needs no change for render targets (their rows run from
    /// the bottom like textures'), so this is `proj` itself on both.
    static glm::mat4 GpuProjection(const glm::mat4& proj, bool renderIntoTexture);

    /// A triangle covering the whole target (clip-space positions, uv 0..1 over the target).
    static const Mesh* FullscreenTriangle();
    /// A 1 × 1 quad in the xy plane, centred, facing −z (towards a camera behind it), uv 0..1.
    static const Mesh* Quad();

private:
    friend class RenderSystem;
    static RenderStats& LastFrameStore();
};
