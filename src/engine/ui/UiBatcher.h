#pragma once
// Collects the frame's UI geometry into as few draw commands as possible. One shader draws
// every vertex; each vertex says whether it is a plain colour, a sprite texel or a glyph's
// coverage, so a command only has to change when the sprite texture, the glyph page or the
// clip rectangle changes. Positions are screen pixels (origin bottom-left).
#include <cstdint>
#include <glm/gtc/type_precision.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <span>
#include <vector>

#include "engine/ui/UiGeometry.h"

class UiTexture;

enum class UiFill : uint8_t { Solid = 0, Sprite = 1, Glyph = 2 };

struct UiVertex {
    glm::vec2 pos;       ///< screen px
    glm::vec2 uv;        ///< 0..1 of the texture
    glm::u8vec4 color;   ///< straight alpha
    uint8_t fill = 0;    ///< UiFill
    uint8_t pad[3] = {0, 0, 0};
};

struct UiDrawCommand {
    const UiTexture* sprite = nullptr;   ///< sprite texture, or null when none is sampled
    const UiTexture* glyphs = nullptr;   ///< glyph page, or null
    bool clipped = false;
    UiRect clip;   ///< screen px, when clipped
    uint32_t firstIndex = 0, indexCount = 0;
};

struct UiDrawList {
    int width = 0, height = 0;   ///< target size, px
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UiDrawCommand> commands;
    size_t Triangles() const { return indices.size() / 3; }
};

/// Packs a colour in 0..1 (values above 1 clamp) into 8 bits per channel.
glm::u8vec4 PackColor(const glm::vec4& c);

class UiBatcher {
public:
    void Begin(int width, int height);   ///< keeps the buffers' capacity
    /// Later geometry is clipped to `clip` (screen px); null for none.
    void SetClip(const UiRect* clip);
    const UiRect* Clip() const { return clipped_ ? &clip_ : nullptr; }

    /// One quad, corners counter-clockwise from the lower-left; culled when it lies outside the clip.
    void AddQuad(UiFill fill, const UiTexture* texture, const glm::vec2 (&pos)[4], const glm::vec2 (&uv)[4],
                 glm::u8vec4 color);
    /// Vertices with triangles indexing into them (0-based).
    void AddMesh(UiFill fill, const UiTexture* texture, std::span<const UiVertex> vertices,
                 std::span<const uint32_t> indices);

    const UiDrawList& List() const { return list_; }
    UiDrawList& List() { return list_; }

private:
    UiDrawCommand& CommandFor(UiFill fill, const UiTexture* texture);

    UiDrawList list_;
    UiRect clip_;
    bool clipped_ = false;
};
