/*
 * Appends quads and meshes to one vertex and index list, merging them into the latest draw command
 * while clip and textures allow. Begin empties the lists and drops the clip; SetClip then affects
 * only geometry added after it. Both Add methods cull against the clip, get a command from
 * CommandFor, then append indices, so each command covers one contiguous index range and
 * submission order is kept.
 */
#include "engine/ui/UiBatcher.h"

#include <algorithm>
#include <cmath>

glm::u8vec4 PackColor(const glm::vec4& c) {
    // Adding 0.5 before truncation rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
    auto q = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {q(c.r), q(c.g), q(c.b), q(c.a)};
}

void UiBatcher::Begin(int width, int height) {
    list_.width = width, list_.height = height;
    list_.vertices.clear();
    list_.indices.clear();
    list_.commands.clear();
    clipped_ = false;
}

void UiBatcher::SetClip(const UiRect* clip) {
    clipped_ = clip != nullptr;
    if (clip) clip_ = *clip;
}

// Only the last command is considered, since joining an earlier one would change the drawing
// order. The reference is valid until the next command is added.
UiDrawCommand& UiBatcher::CommandFor(UiFill fill, const UiTexture* texture) {
    if (!list_.commands.empty()) {
        UiDrawCommand& c = list_.commands.back();
        bool clipSame = c.clipped == clipped_ && (!clipped_ || c.clip == clip_);
        // Solid geometry samples nothing, so it fits any command, and an empty texture slot can
        // still be filled. A solid quad, sprite A and a glyph page share one command; sprite B
        // then starts another.
        bool texOk = fill == UiFill::Solid || (fill == UiFill::Sprite && (!c.sprite || c.sprite == texture)) ||
                     (fill == UiFill::Glyph && (!c.glyphs || c.glyphs == texture));
        if (clipSame && texOk) {
            if (fill == UiFill::Sprite) c.sprite = texture;
            if (fill == UiFill::Glyph) c.glyphs = texture;
            return c;
        }
    }
    UiDrawCommand& c = list_.commands.emplace_back();
    c.clipped = clipped_;
    c.clip = clip_;
    c.firstIndex = static_cast<uint32_t>(list_.indices.size());
    if (fill == UiFill::Sprite) c.sprite = texture;
    if (fill == UiFill::Glyph) c.glyphs = texture;
    return c;
}

void UiBatcher::AddQuad(UiFill fill, const UiTexture* texture, const glm::vec2 (&pos)[4], const glm::vec2 (&uv)[4],
                        glm::u8vec4 color) {
    if (color.a == 0) return;
    if (clipped_) {
        glm::vec2 lo = glm::min(glm::min(pos[0], pos[1]), glm::min(pos[2], pos[3]));
        glm::vec2 hi = glm::max(glm::max(pos[0], pos[1]), glm::max(pos[2], pos[3]));
        // Strict comparisons keep a quad that merely touches the clip edge.
        if (hi.x < clip_.x || hi.y < clip_.y || lo.x > clip_.XMax() || lo.y > clip_.YMax()) return;
    }
    if (fill != UiFill::Solid && !texture) fill = UiFill::Solid;
    UiDrawCommand& c = CommandFor(fill, texture);
    auto base = static_cast<uint32_t>(list_.vertices.size());
    for (int i = 0; i < 4; ++i) {
        UiVertex& v = list_.vertices.emplace_back();
        v.pos = pos[i], v.uv = uv[i], v.color = color, v.fill = static_cast<uint8_t>(fill);
    }
    // Splits the quad along its 0-2 diagonal; with base 8 the indices are 8, 9, 10 and 8, 10, 11.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) list_.indices.push_back(base + i);
    c.indexCount += 6;
}

void UiBatcher::AddMesh(UiFill fill, const UiTexture* texture, std::span<const UiVertex> vertices,
                        std::span<const uint32_t> indices) {
    if (vertices.empty() || indices.empty()) return;
    if (clipped_) {
        glm::vec2 lo = vertices[0].pos, hi = vertices[0].pos;
        for (auto& v : vertices) lo = glm::min(lo, v.pos), hi = glm::max(hi, v.pos);
        if (hi.x < clip_.x || hi.y < clip_.y || lo.x > clip_.XMax() || lo.y > clip_.YMax()) return;
    }
    if (fill != UiFill::Solid && !texture) fill = UiFill::Solid;
    UiDrawCommand& c = CommandFor(fill, texture);
    auto base = static_cast<uint32_t>(list_.vertices.size());
    for (auto v : vertices) {
        // The fill argument overrides whatever each vertex carried, on a copy, so the caller's
        // data stays untouched.
        v.fill = static_cast<uint8_t>(fill);
        list_.vertices.push_back(v);
    }
    for (uint32_t i : indices)
        if (i < vertices.size()) list_.indices.push_back(base + i);
    // Measured from the list because out-of-range indices are skipped; this works because the
    // command is the last one and its range runs to the end.
    c.indexCount = static_cast<uint32_t>(list_.indices.size()) - c.firstIndex;
}
