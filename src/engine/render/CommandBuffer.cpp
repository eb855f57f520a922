/*
 * Records drawing commands and plays them back through the current render device. The
 * CommandBuffer methods just append to a list; Graphics::Execute walks it in order, keeping the
 * view, the projection and whether the device's pass data still matches them. Immediate and
 * recorded blits share DoBlit, which reuses one static material and property block. The built-in
 * meshes are made on first use and kept.
 */
#include "engine/render/CommandBuffer.h"

#include "engine/core/Device.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Texture.h"
#include "engine/scene/Time.h"

void CommandBuffer::SetRenderTarget(RenderTarget* target) {
    Command c;
    c.op = Op::Target;
    c.target = target;
    commands_.push_back(std::move(c));
}

void CommandBuffer::ClearRenderTarget(bool depth, bool colour, glm::vec4 value) {
    Command c;
    c.op = Op::Clear;
    c.depth = depth;
    c.colour = colour;
    c.value = value;
    commands_.push_back(std::move(c));
}

void CommandBuffer::SetViewProjection(const glm::mat4& view, const glm::mat4& proj) {
    Command c;
    c.op = Op::ViewProj;
    c.a = view;
    c.b = proj;
    commands_.push_back(std::move(c));
}

void CommandBuffer::DrawMesh(const Mesh* mesh, const glm::mat4& matrix, const Material* material, int submesh,
                             const MaterialPropertyBlock* properties) {
    // A draw without mesh or material is left out of the list, so Execute need not check for it.
    if (!mesh || !material) return;
    Command c;
    c.op = Op::Draw;
    c.mesh = mesh;
    c.a = matrix;
    c.material = material;
    c.submesh = submesh;
    // The properties are copied, so the caller may change or reuse its block before the buffer
    // runs.
    if (properties && !properties->Empty()) c.block = std::make_shared<MaterialPropertyBlock>(*properties);
    commands_.push_back(std::move(c));
}

// Nothing is drawn yet: the source is held through Weak and looked up when Execute reaches the
// command. A null material selects the default blit material.
void CommandBuffer::Blit(const Texture* source, RenderTarget* dest, const Material* material) {
    Command c;
    c.op = Op::Blit;
    c.source = Weak<const Texture>(source);
    c.target = dest;
    c.material = material;
    commands_.push_back(std::move(c));
}

namespace {
struct BlitResources {
    std::unique_ptr<Material> copy;
    MaterialPropertyBlock block;
};
BlitResources& Blits() {
    static BlitResources b;
    // Made on the first blit, not at program start, because it has to look up a shader.
    if (!b.copy) b.copy = std::make_unique<Material>(Shader::Find("blit"), "Blit");
    return b;
}

// Reads the size of the bound target, so the target must be set first. For 800 × 600, screen holds
// (800, 600, 0.00125, 0.00167).
PassData FlatPass(RenderDevice& d, const glm::mat4& view, const glm::mat4& proj) {
    PassData p;
    p.view = view;
    p.proj = proj;
    p.viewProj = proj * view;
    p.time = {static_cast<float>(Time::time), static_cast<float>(Time::unscaledTime), Time::deltaTime,
              static_cast<float>(Time::frameCount)};
    glm::vec2 size = d.TargetSize();
    p.screen = {size.x, size.y, 1.0f / size.x, 1.0f / size.y};
    return p;
}

void BindWhole(RenderDevice& d, RenderTarget* target) {
    if (!target) {
        // A null target means the screen, held to at least 1 × 1 so that FlatPass does not divide
        // by a zero size.
        int w = std::max(1, Screen::width), h = std::max(1, Screen::height);
        d.SetTarget(nullptr, w, h, {0, 0, w, h});
        return;
    }
    d.SetTarget(target, 0, 0, {0, 0, target->Width(), target->Height()});
}

void DoBlit(RenderDevice& d, const Texture* source, RenderTarget* dest, const Material* material) {
    BindWhole(d, dest);
    auto& b = Blits();
    // The block is shared between blits, so the last one's contents are cleared before the new
    // source goes in.
    b.block.Clear();
    b.block.SetTexture("_MainTex", source);
    // Identity matrices suit the fullscreen triangle, whose corners are already clip coordinates.
    d.SetPass(FlatPass(d, glm::mat4(1), glm::mat4(1)));
    DrawCall call;
    call.mesh = Graphics::FullscreenTriangle();
    call.material = material ? material : b.copy.get();
    call.block = &b.block;
    d.Draw(call);
}
}  // namespace

// Without a current device the buffer is skipped. Pass data is sent lazily: three draws in a row
// cost one SetPass, and a new target, new matrices or a blit makes the next draw send it again.
// View and projection start as identity and outlast target changes.
void Graphics::Execute(const CommandBuffer& buffer) {
    RenderDevice* d = RenderDevice::Current();
    if (!d) return;
    glm::mat4 view(1), proj(1);
    bool passSet = false;
    for (auto& c : buffer.commands_) {
        switch (c.op) {
            case CommandBuffer::Op::Target:
                BindWhole(*d, c.target);
                passSet = false;
                break;
            // Colour comes before depth here, the reverse of ClearRenderTarget.
            case CommandBuffer::Op::Clear: d->Clear(c.colour, c.depth, c.value); break;
            case CommandBuffer::Op::ViewProj:
                view = c.a;
                proj = c.b;
                passSet = false;
                break;
            case CommandBuffer::Op::Draw: {
                if (!passSet) d->SetPass(FlatPass(*d, view, proj));
                passSet = true;
                DrawCall call;
                call.mesh = c.mesh;
                call.material = c.material;
                call.submesh = c.submesh;
                call.block = c.block.get();
                call.model = c.a;
                // FlatPass fills in no shadow data for a draw to use.
                call.receiveShadows = false;
                d->Draw(call);
                break;
            }
            case CommandBuffer::Op::Blit:
                DoBlit(*d, c.source.Get(), c.target, c.material);
                // The blit replaced the pass data with its own. It also leaves its destination
                // bound, so later draws land there until another target is set.
                passSet = false;
                break;
        }
    }
}

void Graphics::Blit(const Texture* source, RenderTarget* dest, const Material* material) {
    if (RenderDevice* d = RenderDevice::Current()) DoBlit(*d, source, dest, material);
}

RenderStats& Graphics::LastFrameStore() {
    static RenderStats s;
    return s;
}
const RenderStats& Graphics::LastFrame() { return LastFrameStore(); }
RenderDevice* Graphics::Device() { return RenderDevice::Current(); }
// Hands the matrix back unchanged and ignores the flag; Camera's projection is already in GL clip
// space.
glm::mat4 Graphics::GpuProjection(const glm::mat4& proj, bool) { return proj; }

// One oversized triangle covers the whole clip square without a diagonal seam. Its uv reaches 2
// where the position reaches 3, so at the visible edge, position 1, uv is exactly 1.
const Mesh* Graphics::FullscreenTriangle() {
    static std::unique_ptr<Mesh> m = [] {
        auto mesh = std::make_unique<Mesh>("FullscreenTriangle");
        const glm::vec3 v[] = {{-1, -1, 0}, {3, -1, 0}, {-1, 3, 0}};
        const glm::vec2 uv[] = {{0, 0}, {2, 0}, {0, 2}};
        const uint32_t tri[] = {0, 2, 1};   // clockwise on screen: front facing
        mesh->SetVertices(v);
        mesh->SetUvs(0, uv);
        mesh->SetTriangles(std::span<const uint32_t>(tri));
        mesh->RecalculateBounds();
        return mesh;
    }();
    return m.get();
}

// A 1 × 1 square centred on the origin, with normals along −z, towards a viewer looking along +z.
// Both triangles share the diagonal from corner 0 to corner 2 and wind the same way as the
// fullscreen triangle.
const Mesh* Graphics::Quad() {
    static std::unique_ptr<Mesh> m = [] {
        auto mesh = std::make_unique<Mesh>("Quad");
        const glm::vec3 v[] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
        const glm::vec3 n[] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
        const glm::vec2 uv[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const uint32_t tri[] = {0, 2, 1, 0, 3, 2};
        mesh->SetVertices(v);
        mesh->SetNormals(n);
        mesh->SetUvs(0, uv);
        mesh->SetTriangles(std::span<const uint32_t>(tri));
        mesh->RecalculateBounds();
        return mesh;
    }();
    return m.get();
}
