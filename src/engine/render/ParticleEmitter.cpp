/*
 * Keeps live particles in one vector, ages and moves them once per frame, and turns them into
 * quads in a single reused mesh. Both Emit overloads and the timed emission go through Spawn,
 * which fills in whatever the caller left out. Prepare runs Simulate; Collect then sorts the
 * survivors for one view and rebuilds the mesh, since order and facing depend on the camera.
 * Positions and velocities are stored in world space or the node's space according to worldSpace,
 * and are converted only for bounds and drawing.
 */
#include "engine/render/ParticleEmitter.h"

#include "engine/core/StableSort.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/core/Noise.h"
#include "engine/render/Mesh.h"

namespace {
constexpr float kGravity = 9.81f;
}

ParticleEmitter::ParticleEmitter() : mesh_(std::make_unique<Mesh>("Particles")) {
    mesh_->MarkDynamic();
    castShadows = false;
    receiveShadows = false;
}

// Defined here, where Mesh.h is included, because the unique_ptr needs the complete Mesh type to
// delete it.
ParticleEmitter::~ParticleEmitter() = default;

void ParticleEmitter::OnEnable() {
    Renderer::OnEnable();
    // Playing only lets the timed emission run; with emission off or a zero rate no particle
    // appears until Emit is called.
    if (playOnAwake) playing_ = true;
}

// Without `clear`, live particles keep moving and age out normally.
void ParticleEmitter::Stop(bool clear) {
    playing_ = false;
    if (clear) particles_.clear();
}

glm::vec3 ParticleEmitter::ToWorld(glm::vec3 p) const { return worldSpace ? p : GetNode().TransformPoint(p); }

void ParticleEmitter::Spawn(const EmitParams& e) {
    // A negative maxParticles counts as zero. Once the pool is full, further requests are dropped,
    // not queued.
    if (static_cast<int>(particles_.size()) >= std::max(0, maxParticles)) return;
    // Runs on the first spawn and again if maxParticles is raised beyond the capacity. Each
    // particle needs 4 vertices and 6 indices.
    if (particles_.capacity() < static_cast<size_t>(maxParticles)) {
        // the pool and its draw arrays at their full size once, so that drawing allocates nothing
        auto n = static_cast<size_t>(maxParticles);
        particles_.reserve(n);
        order_.reserve(n);
        depth_.reserve(n);
        verts_.reserve(n * 4);
        colours_.reserve(n * 4);
        uvs_.reserve(n * 4);
        tris_.reserve(n * 6);
        mesh_->Reserve(n * 4, n * 6);
    }
    Particle p;
    if (e.position) {
        p.position = *e.position;
    } else {
        glm::vec3 local{rng_.Range(-0.5f, 0.5f), rng_.Range(-0.5f, 0.5f), rng_.Range(-0.5f, 0.5f)};
        // The random point spans -0.5..0.5 per axis, so a shapeBox of (2, 0, 2) gives x and z from
        // -1 to 1 on a flat sheet. In world space the node's transform is applied once, at birth,
        // so later node movement leaves the particle behind.
        local *= shapeBox;
        p.position = worldSpace ? GetNode().TransformPoint(local) : local;
    }
    p.velocity = e.velocity ? *e.velocity : rng_.OnUnitSphere() * rng_.Range(startSpeed.x, startSpeed.y);
    // The floor keeps the lifetime above zero, because ColorOf and SizeOf divide by it.
    p.lifetime = std::max(1e-3f, e.lifetime ? *e.lifetime : rng_.Range(lifetime.x, lifetime.y));
    p.size = e.size ? *e.size : rng_.Range(startSize.x, startSize.y);
    p.rotation = e.rotation ? *e.rotation : rng_.Range(startRotation.x, startRotation.y);
    p.spin = rng_.Range(angularVelocity.x, angularVelocity.y);
    p.color = e.color ? *e.color : startColor;
    int tiles = std::max(1, sheetTilesX) * std::max(1, sheetTilesY);
    p.frame = randomFrame ? rng_.Next(tiles) : 0;
    // A separate offset into the noise for each particle, so that neighbours do not all drift
    // alike.
    p.noiseSeed = rng_.Range(0.0f, 200.0f);
    particles_.push_back(p);
}

void ParticleEmitter::Emit(int count) {
    for (int i = 0; i < count; ++i) Spawn({});
}

void ParticleEmitter::Emit(const EmitParams& params, int count) {
    for (int i = 0; i < count; ++i) Spawn(params);
}

void ParticleEmitter::Simulate(float dt) {
    // A zero step, as in a paused game, also holds back timed emission.
    if (dt <= 0) return;
    if (playing_ && emission && rateOverTime > 0) {
        accumulator_ += rateOverTime * dt;
        // Only whole particles are emitted and the fraction is carried over. At 50 per second and
        // a step of 0.016 s the sum is 0.8, emitting none; the next step reaches 1.6, emits one
        // and keeps 0.6.
        int n = static_cast<int>(accumulator_);
        accumulator_ -= static_cast<float>(n);
        Emit(n);
    }
    // The exponent makes damping independent of the frame rate: with dampen 0.2, one step of 1/30
    // s keeps 0.8 of the excess speed, and two steps of 1/60 s keep about 0.894 each, again 0.8
    // together.
    float keep = limitVelocity ? std::pow(1.0f - std::clamp(dampen, 0.0f, 1.0f), dt * 30.0f) : 1.0f;
    size_t alive = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        // Survivors are packed towards the front in their old order. `alive` never passes `i`, so
        // no unread particle is overwritten.
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity.y -= kGravity * gravityModifier * dt;
        if (limitVelocity) {
            float speed = glm::length(p.velocity);
            if (speed > speedLimit && speed > 0) {
                float s = speedLimit + (speed - speedLimit) * keep;
                p.velocity *= s / speed;
            }
        }
        p.position += p.velocity * dt;
        if (noiseStrength > 0) {
            // Smooth drift: three noise channels around the particle, scrolling with its age.
            float f = noiseFrequency, t = p.age * noiseScrollSpeed + p.noiseSeed;
            glm::vec3 q = p.position * f;
            glm::vec3 n{Noise::Perlin(q.y + t, q.z), Noise::Perlin(q.z + 31.7f, q.x + t),
                        Noise::Perlin(q.x - t, q.y + 57.3f)};
            // Maps noise from 0..1 to -1..1 and shifts the position directly. The velocity is
            // untouched, so drift neither counts towards the speed limit nor stretches the quad.
            p.position += (n * 2.0f - 1.0f) * noiseStrength * dt;
        }
        p.rotation += p.spin * dt;
        particles_[alive++] = p;
    }
    particles_.resize(alive);
}

glm::vec4 ParticleEmitter::ColorOf(const Particle& p) const {
    return p.color * colorOverLifetime.Evaluate(p.age / p.lifetime);
}

float ParticleEmitter::SizeOf(const Particle& p) const {
    return p.size * sizeOverLifetime.Evaluate(p.age / p.lifetime);
}

Bounds ParticleEmitter::WorldBounds() const {
    if (particles_.empty()) return {GetNode().Position(), glm::vec3(0)};
    glm::vec3 lo = ToWorld(particles_[0].position), hi = lo;
    // Pads the box of centres by the largest reach found: size 0.5, lengthScale 2, speed 4 and
    // velocityScale 0.1 give 1.0 + 0.4 = 1.4.
    float big = 0;
    for (auto& p : particles_) {
        glm::vec3 w = ToWorld(p.position);
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
        big = std::max(big, p.size * std::max(1.0f, lengthScale) + glm::length(p.velocity) * velocityScale);
    }
    return Bounds::FromMinMax(lo - glm::vec3(big), hi + glm::vec3(big));
}

// The visibility flag is ignored, so particles out of view keep ageing.
void ParticleEmitter::Prepare(float dt, bool) { Simulate(dt); }

void ParticleEmitter::Collect(const ViewInfo& view, std::vector<DrawItem>& out) {
    if (particles_.empty() || view.shadowPass) return;
    size_t n = particles_.size();
    order_.resize(n);
    auto& depth = depth_;
    depth.resize(n);
    for (size_t i = 0; i < n; ++i) {
        order_[i] = static_cast<uint32_t>(i);
        glm::vec3 w = ToWorld(particles_[i].position);
        // An orthographic view has no eye point to measure from, so depth is taken along its
        // forward axis.
        depth[i] = view.orthographic ? glm::dot(w - view.position, view.forward) : glm::length(w - view.position);
    }
    // Farthest first, so nearer quads blend over those behind. Equal depths compare as ties, which
    // a stable sort leaves in pool order instead of letting them swap between frames.
    auto farther = [&](uint32_t a, uint32_t b) { return depth[a] > depth[b]; };
    if (n <= 128)
        StableSortSmall(order_.begin(), order_.end(), farther);   // no temporary buffer
    else
        std::stable_sort(order_.begin(), order_.end(), farther);

    verts_.resize(n * 4);
    colours_.resize(n * 4);
    uvs_.resize(n * 4);
    tris_.resize(n * 6);
    int tx = std::max(1, sheetTilesX), ty = std::max(1, sheetTilesY);
    glm::vec2 tile{1.0f / tx, 1.0f / ty};
    for (size_t k = 0; k < n; ++k) {
        const Particle& p = particles_[order_[k]];
        glm::vec3 c = ToWorld(p.position);
        float s = SizeOf(p) * 0.5f;
        glm::vec3 right, up;
        glm::vec3 vel = worldSpace ? p.velocity : GetNode().TransformDirection(p.velocity);
        float speed = glm::length(vel);
        if (renderMode == ParticleRenderMode::Stretched && speed > 1e-5f) {
            // Along the velocity, the head at the particle, the tail behind it.
            glm::vec3 dir = vel / speed;
            glm::vec3 toView = view.orthographic ? -view.forward : view.position - c;
            glm::vec3 side = glm::cross(dir, toView);
            float len = glm::length(side);
            // Looking straight along the velocity makes the cross product vanish; the camera's
            // right axis then avoids a division by zero.
            side = len > 1e-9f ? side / len : view.right;
            float length = SizeOf(p) * lengthScale + speed * velocityScale;
            right = side * s;
            up = dir * (length * 0.5f);
            // The quad extends half a length either way from its centre, so moving the centre back
            // by that half puts the leading edge on the particle.
            c -= dir * (length * 0.5f);
        } else {
            float cs = std::cos(p.rotation), sn = std::sin(p.rotation);
            right = (view.right * cs + view.up * sn) * s;
            up = (view.up * cs - view.right * sn) * s;
        }
        size_t v = k * 4;
        verts_[v] = c - right - up;
        verts_[v + 1] = c + right - up;
        verts_[v + 2] = c + right + up;
        verts_[v + 3] = c - right + up;
        Color32 col = Color32::From(ColorOf(p));
        colours_[v] = colours_[v + 1] = colours_[v + 2] = colours_[v + 3] = col;
        // Frames count from the top row while v grows upwards, so the row is flipped. On a 4 by 2
        // sheet, frame 5 is column 1 of the lower row: fx 1, fy 0, uv origin (0.25, 0).
        int fx = p.frame % tx, fy = ty - 1 - (p.frame / tx) % ty;
        glm::vec2 o{fx * tile.x, fy * tile.y};
        uvs_[v] = o;
        uvs_[v + 1] = o + glm::vec2(tile.x, 0);
        uvs_[v + 2] = o + tile;
        uvs_[v + 3] = o + glm::vec2(0, tile.y);
        auto b = static_cast<uint32_t>(v);
        uint32_t* t = &tris_[k * 6];
        t[0] = b, t[1] = b + 2, t[2] = b + 1, t[3] = b, t[4] = b + 3, t[5] = b + 2;
    }
    // Vertices go first because SetTriangles checks indices against the vertex count.
    mesh_->SetVertices(verts_);
    mesh_->SetColors(colours_);
    mesh_->SetUvs(0, uvs_);
    mesh_->SetTriangles(std::span<const uint32_t>(tris_));
    mesh_->RecalculateBounds();
    // The vertices are already in world space, hence the identity matrix.
    CollectMesh(mesh_.get(), glm::mat4(1), view, out);
}
