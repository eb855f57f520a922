#pragma once
// What draws a frame's UI draw list. Backends:
//   GL        OpenGL ES 3.0 (through libepoxy): one shader, streamed vertex and index buffers,
//             textures uploaded as their dirty regions change, scissor for clipped commands
//   Counting  no GPU: keeps the same books (draw calls, vertices, triangles, texture
//             uploads and their bytes) so logic-only runs and tests see what would be drawn
#include <cstddef>
#include <memory>

struct UiDrawList;

struct UiBackendStats {
    int drawCalls = 0;
    size_t vertices = 0, triangles = 0;
    int textureUploads = 0;
    size_t uploadedBytes = 0;
};

class UiBackend {
public:
    virtual ~UiBackend() = default;
    virtual const char* Name() const = 0;
    /// Uploads the textures the list uses and draws it over the current framebuffer.
    virtual void Submit(const UiDrawList& list) = 0;
    /// The GL context is about to go: free what lives in it.
    virtual void Release() {}
    const UiBackendStats& LastFrame() const { return last_; }

protected:
    UiBackendStats last_;
};

/// Null (warned) when the shader cannot be built; needs a current ES 3.0 context.
std::unique_ptr<UiBackend> CreateGlUiBackend();
std::unique_ptr<UiBackend> CreateCountingUiBackend();
