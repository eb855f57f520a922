/*
 * Keeps one eased height per wall chunk id and mirrors it as a grey texel in a one-row texture
 * bound as a shader global. Init sizes both tables and publishes the texture. Then each LateUpdate
 * picks a target height per chunk from the camera's flat direction and the room state, steps
 * towards it and marks the texels dirty. Flush uploads once per frame at most, and only after a
 * change.
 */
#include "game/world/WallCutSystem.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/scene/Time.h"
#include "game/actors/PlayerController.h"
#include "game/core/Game.h"
#include "game/presentation/CameraRig.h"
#include "game/world/MapRuntime.h"
#include "game/world/RoomTracker.h"

void WallCutSystem::Init(MapRuntime* m) {
    map = m;
    int largest = -1;
    if (map)
        for (const auto& c : map->chunks) largest = std::max(largest, c.id);
    // Tables are indexed directly by chunk id, so a largest id of 8 needs 9 entries and gets 16.
    size_t n = 4;
    while (n < static_cast<size_t>(std::max(1, largest + 1))) n *= 2;
    pixels.assign(n, Encode(2.7f));
    heights.assign(n, 2.7f);
    if (map)
        for (const auto& c : map->chunks)
            if (c.id >= 0) heights[c.id] = c.height;
    texture = std::make_unique<Texture>(static_cast<int>(n), 1, TextureFormat::RGBA8, false, "WallCut");
    texture->filter = FilterMode::Point;
    texture->wrap = WrapMode::Clamp;
    dirty = true;
    Flush();
    Shader::SetGlobalTexture("_QB_WallCutTex", texture.get());
    Shader::SetGlobalFloat("_QB_WallCutMax", EncodeMax);
}

glm::u8vec4 WallCutSystem::Encode(float h) {
    float v = std::nearbyint(h / EncodeMax * 255.0f);   // the default rounding mode: halves to even
    // The negated test also catches NaN, whose cast to an integer would be undefined.
    if (!(v >= 0)) v = 0;                               // below zero, or not a number
    auto b = static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
    return {b, b, b, 255};
}

float WallCutSystem::DistanceToSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    glm::vec2 ab = b - a;
    // The floor under the divisor covers a segment of zero length: t becomes 0 and the distance is
    // taken to a.
    float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-5f), 0.0f, 1.0f);
    return glm::distance(p, a + ab * t);
}

bool WallCutSystem::ShouldDrop(int hiddenRoom, const WallChunk& chunk, glm::vec2 p) const {
    if (!map || !Game::Rooms) return false;
    // An index outside the room list counts as outdoor, which also guards the lookup.
    auto outdoor = [&](int r) { return r < 0 || r >= static_cast<int>(map->rooms.size()) || map->rooms[r].outdoor; };
    if (outdoor(hiddenRoom))
        return outdoor(Game::Rooms->PlayerRoom()) && DistanceToSegment(p, chunk.a, chunk.b) <= 5.5f;
    return Game::Rooms->IsRevealed(hiddenRoom);
}

void WallCutSystem::LateUpdate() {
    if (!map || !Game::Cam || !Game::Rooms || !Game::Player) return;
    float dt = Time::unscaledDeltaTime;
    glm::vec3 f3 = Game::Cam->ForwardFlat();
    glm::vec2 f{f3.x, f3.z};
    glm::vec3 op = Game::Player->Position();
    for (const auto& chunk : map->chunks) {
        if (chunk.id < 0 || static_cast<size_t>(chunk.id) >= heights.size()) continue;
        float target = chunk.height;
        if (!ForceUp) {
            float e = glm::dot(f, chunk.normal);
            // A wall nearly parallel to the view has no clear hidden side and stays up.
            if (std::fabs(e) > 0.05f) {
                int hidden = e > 0 ? chunk.roomB : chunk.roomA;
                if (ShouldDrop(hidden, chunk, {op.x, op.z})) target = KerbHeight;
            }
        }
        float h = heights[chunk.id];
        if (std::fabs(h - target) < 1e-5f) continue;
        // The max and min stop the step at the target. Dropping from 2.7 to 0.32 takes about 0.37
        // s.
        h = h > target ? std::max(target, h - dt * DropSpeed) : std::min(target, h + dt * RiseSpeed);
        heights[chunk.id] = h;
        pixels[chunk.id] = Encode(h);
        dirty = true;
    }
    Flush();
}

void WallCutSystem::Flush() {
    if (!dirty || !texture) return;
    std::span<uint8_t> texels = texture->MutablePixelData();
    for (size_t i = 0; i < pixels.size() && 4 * i + 3 < texels.size(); ++i)
        for (int c = 0; c < 4; ++c) texels[4 * i + c] = pixels[i][c];
    texture->Apply();
    dirty = false;
}

void WallCutSystem::OnDestroy() {
    // Clears the global only while it still points at this texture, so another owner's binding
    // survives.
    if (Shader::GetGlobalTexture("_QB_WallCutTex") == texture.get())
        Shader::SetGlobalTexture("_QB_WallCutTex", nullptr);
}
