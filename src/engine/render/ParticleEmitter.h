#pragma once
// CPU particles in a fixed pool. An emitter makes particles only when told (Emit), unless its
// emission is switched on (a rate over time from a box around the node). Each frame the render
// system steps them by the game time step (gravity, speed limit, noise, spin, colour and size
// over life) and draws them as camera-facing quads, or quads stretched along their velocity,
// back to front. A full pool takes no more particles.
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Random.h"
#include "engine/render/Gradient.h"
#include "engine/render/Renderer.h"

struct Particle {
    glm::vec3 position{0}, velocity{0};
    float age = 0, lifetime = 1;
    float size = 1, rotation = 0, spin = 0;   ///< m, radians, radians per second
    glm::vec4 color{1};
    int frame = 0;                            ///< texture sheet tile
    float noiseSeed = 0;
};

/// What one emission sets; anything absent comes from the emitter's settings.
struct EmitParams {
    std::optional<glm::vec3> position;   ///< world (or the node's space when not `worldSpace`)
    std::optional<glm::vec3> velocity;
    std::optional<float> size, lifetime, rotation;
    std::optional<glm::vec4> color;
};

enum class ParticleRenderMode : int32_t { Billboard = 0, Stretched = 1 };

class ParticleEmitter final : public Renderer {
public:
    ParticleEmitter();
    ~ParticleEmitter() override;
    void OnEnable() override;

    // main
    int maxParticles = 1000;
    glm::vec2 lifetime{5, 5};          ///< s, min and max
    glm::vec2 startSpeed{0, 0};        ///< m/s along a random direction (shape emission)
    glm::vec2 startSize{1, 1};         ///< m
    glm::vec2 startRotation{0, 0};     ///< radians
    glm::vec2 angularVelocity{0, 0};   ///< radians per second
    glm::vec4 startColor{1, 1, 1, 1};
    float gravityModifier = 0;         ///< × 9.81 m/s² downwards
    bool worldSpace = true;
    bool playOnAwake = false;
    // emission (off unless switched on)
    bool emission = false;
    float rateOverTime = 0;            ///< particles per second while playing
    glm::vec3 shapeBox{0};             ///< size of the box they start in, centred on the node
    // over lifetime
    LifeCurve sizeOverLifetime;
    Gradient colorOverLifetime;
    bool limitVelocity = false;
    float speedLimit = 1;              ///< m/s
    float dampen = 0;                  ///< share of the excess speed removed per 1/30 s
    float noiseStrength = 0, noiseFrequency = 0.5f, noiseScrollSpeed = 0;
    // drawing
    int sheetTilesX = 1, sheetTilesY = 1;
    bool randomFrame = false;
    ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
    float velocityScale = 0, lengthScale = 2;

    void Play() { playing_ = true; }
    void Stop(bool clear = false);
    bool Playing() const { return playing_; }
    /// `count` particles from the shape with the emitter's settings.
    void Emit(int count);
    /// `count` particles with these values.
    void Emit(const EmitParams& params, int count = 1);
    void Clear() { particles_.clear(); }
    /// Steps every particle by `dt` (also called by the render system each frame).
    void Simulate(float dt);
    void Seed(int32_t seed) { rng_.Seed(seed); }

    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& Particles() const { return particles_; }
    glm::vec4 ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;

    Bounds WorldBounds() const override;
    void Prepare(float dt, bool visible) override;
    void Collect(const ViewInfo& view, std::vector<DrawItem>& out) override;

private:
    glm::vec3 ToWorld(glm::vec3 p) const;
    void Spawn(const EmitParams& params);

    Rng rng_{0x5eed};
    std::vector<Particle> particles_;
    float accumulator_ = 0;
    bool playing_ = false;
    std::unique_ptr<Mesh> mesh_;
    std::vector<uint32_t> order_;
    std::vector<glm::vec3> verts_;
    std::vector<Color32> colours_;
    std::vector<glm::vec2> uvs_;
    std::vector<uint32_t> tris_;
};
