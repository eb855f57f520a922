#pragma once
// Lowers the walls between the camera and the operator: each wall piece eases towards a low
// kerb while the room behind it (seen from the camera) is revealed, and back up otherwise.
// The heights are published per cut id as the texels of a one-row texture that the wall
// shader reads.
#include <cstdint>
#include <glm/gtc/type_precision.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/scene/Component.h"

class MapRuntime;
struct WallChunk;

class WallCutSystem final : public Component {
public:
    static constexpr float KerbHeight = 0.32f;   ///< m, a lowered wall
    static constexpr float EncodeMax = 3.2f;     ///< m, encodes as 255
    static constexpr float DropSpeed = 6.5f;     ///< m/s
    static constexpr float RiseSpeed = 4.0f;     ///< m/s

    int LateExecutionOrder() const override { return 300; }
    void LateUpdate() override;
    void OnDestroy() override;

    void Init(MapRuntime* map);
    /// (v, v, v, 255) with v = h / 3.2 × 255 rounded half to even, clamped to 0..255.
    static glm::u8vec4 Encode(float h);
    static float DistanceToSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b);
    bool ShouldDrop(int hiddenRoom, const WallChunk& chunk, glm::vec2 p) const;
    /// Uploads the texels when they changed.
    void Flush();

    const std::vector<float>& Heights() const { return heights; }
    const std::vector<glm::u8vec4>& Pixels() const { return pixels; }
    const Texture* Tex() const { return texture.get(); }

    bool ForceUp = false;   ///< every wall at full height, no cutting

private:
    MapRuntime* map = nullptr;
    std::unique_ptr<Texture> texture;
    std::vector<glm::u8vec4> pixels;
    std::vector<float> heights;
    bool dirty = false;
};
