/*
 * Keeps the table of GPU slots behind meshes, textures and shaders, and makes each draw's
 * resources ready before handing it to a backend hook. A resource carries a handle of slot index,
 * generation and device serial; the Prepare functions and TextureSlot check it, allocate a slot
 * when it is stale and upload again when the version has moved on. Draw runs that path, counts
 * statistics and ends in Submit. SetTarget and SetPass set what later draws go into and read, so
 * they come first. Releasing a slot bumps its generation, which makes old handles stale.
 */
#include "engine/render/RenderDevice.h"

#include <algorithm>
#include <glm/mat3x3.hpp>

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace {
// Every live device; a resource frees its slot on the device whose serial it holds. Never
// destroyed, so resources held in statics can still ask at exit.
std::vector<RenderDevice*>& Live() {
    static auto* live = new std::vector<RenderDevice*>();
    return *live;
}
RenderDevice*& CurrentStore() {
    static RenderDevice* current = nullptr;
    return current;
}
// Serials start at 1, so the zero serial of a cleared handle matches no device.
uint32_t NextSerial() {
    static uint32_t serial = 0;
    return ++serial;
}
// One number for both sampling settings, e.g. filter 1 and wrap 2 give 6. Keys stay distinct only
// while wrap is below 4.
int SamplerKey(const Texture& t) { return static_cast<int>(t.filter) * 4 + static_cast<int>(t.wrap); }
}  // namespace

// A handle whose device is already gone finds no match in the list and is simply cleared, so
// resources may outlive their device.
void ReleaseGpuHandle(GpuHandle& handle) {
    if (!handle) return;
    for (RenderDevice* d : Live())
        if (d->Serial() == handle.device) {
            d->Release(handle);
            break;
        }
    handle = {};
}

RenderDevice::RenderDevice() : serial_(NextSerial()) {
    slots_.emplace_back();   // index 0 stays unused so that a zero handle is none
    Live().push_back(this);
}

// The derived backend is already destroyed here and its hooks can't be called, which is why the
// backend runs ReleaseAll in its own destructor. Leaving the live list makes later releases skip
// this device.
RenderDevice::~RenderDevice() {
    std::erase(Live(), this);
    if (CurrentStore() == this) CurrentStore() = nullptr;
}

RenderDevice* RenderDevice::Current() { return CurrentStore(); }
void RenderDevice::MakeCurrent() { CurrentStore() = this; }

void RenderDevice::ReleaseAll() {
    for (uint32_t i = 1; i < slots_.size(); ++i)
        if (slots_[i].kind != Kind::Free) {
            // The kind must still be set for these two calls: FreeSlot is told what to free by it,
            // and Account picks the memory total from it.
            FreeSlot(i, slots_[i].kind);
            Account(slots_[i], 0);
            slots_[i].kind = Kind::Free;
            ++slots_[i].generation;
        }
    stats_.objects = 0;
    // Handles still held by resources no longer match any generation.
}

void RenderDevice::BeginFrame() {
    stats_.drawCalls = 0;
    stats_.triangles = 0;
    stats_.stateChanges = 0;
    stats_.shadowMaps = 0;
    stats_.uploadedBytes = 0;
}

// The index is checked against the table before the slot is read. The generation tells a reused
// slot from the one the handle was made for.
bool RenderDevice::Valid(const GpuHandle& h) const {
    return h.device == serial_ && h.index > 0 && h.index < slots_.size() && slots_[h.index].generation == h.generation &&
           slots_[h.index].kind != Kind::Free;
}

// Reuses the slot freed last, or grows the table. Growing can move the slots, so a Slot reference
// taken before this call must not be used after it.
uint32_t RenderDevice::Allocate(GpuHandle& h, Kind kind) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    // Only the generation survives the reset. A new slot is handed out with generation 1, its
    // release makes that 2 and its next use 3, so a handle from the first use never matches again.
    uint32_t generation = s.generation + 1;
    s = Slot{};
    s.generation = generation;
    s.kind = kind;
    h = {index, generation, serial_};
    ++stats_.objects;
    return index;
}

// Adds only the difference to the total: a slot going from 600 to 1000 bytes adds 400, and passing
// 0 takes its whole share out. Programs are left out of both totals.
void RenderDevice::Account(Slot& s, int64_t bytes) {
    int64_t& total = s.kind == Kind::Texture ? stats_.textureBytes : stats_.bufferBytes;
    if (s.kind != Kind::Program) total += bytes - s.bytes;
    s.bytes = bytes;
}

// A stale handle is only cleared, so releasing twice can't free a slot that now belongs to another
// resource.
void RenderDevice::Release(GpuHandle& h) {
    if (!Valid(h)) {
        h = {};
        return;
    }
    Slot& s = slots_[h.index];
    FreeSlot(h.index, s.kind);
    Account(s, 0);
    s.kind = Kind::Free;
    ++s.generation;
    free_.push_back(h.index);
    --stats_.objects;
    h = {};
}

bool RenderDevice::PrepareShader(const Shader& shader) {
    GpuHandle& h = shader.Gpu();
    // A shader that failed to compile keeps its slot, so later draws get the stored failure
    // instead of compiling it again.
    if (Valid(h)) return !shader.Broken();
    uint32_t slot = Allocate(h, Kind::Program);
    std::string error;
    bool ok = CompileProgram(slot, shader, error);
    shader.SetCompileResult(ok, std::move(error));
    return ok;
}

bool RenderDevice::PrepareMesh(const Mesh& mesh) {
    const int vc = mesh.VertexCount();
    if (vc == 0) return false;
    GpuHandle& h = mesh.Gpu();
    bool fresh = !Valid(h);
    // Same version, nothing to upload. Empty ranges here mean that this version was refused before
    // for a bad index.
    if (!fresh && slots_[h.index].version == mesh.Version()) return !slots_[h.index].ranges.empty();

    MeshLayout layout;
    // An attribute counts only with exactly one entry per vertex; otherwise it is left out of the
    // layout. The warning comes only with the first upload, so a mesh refilled often doesn't flood
    // the log.
    auto usable = [&](size_t n, const char* what) {
        if (n == static_cast<size_t>(vc)) return true;
        if (n != 0 && fresh)
            QB_WARN("Render", "mesh \"{}\": {} {} for {} vertices; left out", mesh.name, n, what, vc);
        return false;
    };
    layout.normal = usable(mesh.Normals().size(), "normals");
    layout.tangent = usable(mesh.Tangents().size(), "tangents");
    layout.color = usable(mesh.Colors().size(), "colours");
    for (int i = 0; i < Mesh::UvSets; ++i) layout.uv[i] = usable(mesh.Uvs(i).size(), "uvs");
    // Bytes per vertex: position 12, normal 12, tangent 16, colour 4 and 8 for each uv set. A mesh
    // with normals and one uv set has 12 + 12 + 8 = 32.
    layout.stride = 12 + (layout.normal ? 12 : 0) + (layout.tangent ? 16 : 0) + (layout.color ? 4 : 0);
    for (bool u : layout.uv) layout.stride += u ? 8 : 0;
    // With 65535 vertices the highest index is 65534 and fits in 16 bits; larger meshes get 32-bit
    // indices whatever format they ask for.
    layout.wide = mesh.GetIndexFormat() == IndexFormat::UInt32 || vc > 65535;

    uint32_t slot = fresh ? Allocate(h, Kind::Mesh) : h.index;
    Slot& s = slots_[slot];
    s.ranges.clear();
    // Running start in the shared index buffer, counted in indices, not bytes. Submeshes of 6 and
    // 12 indices give ranges 0, 6, 6, 12.
    uint32_t first = 0;
    bool broken = false;
    for (int i = 0; i < mesh.SubMeshCount(); ++i) {
        auto& tri = mesh.Triangles(i);
        for (uint32_t index : tri)
            if (index >= static_cast<uint32_t>(vc)) broken = true;
        s.ranges.push_back(first);
        s.ranges.push_back(static_cast<uint32_t>(tri.size()));
        first += static_cast<uint32_t>(tri.size());
    }
    if (broken) {
        if (s.version == 0 || fresh)
            QB_WARN("Render", "mesh \"{}\": an index lies past its {} vertices; not drawn", mesh.name, vc);
        s.ranges.clear();
        // Recording the version makes the early return above refuse this mesh until it changes,
        // without scanning its indices again.
        s.version = mesh.Version();
        return false;
    }
    int64_t vertexBytes = static_cast<int64_t>(vc) * layout.stride;
    int64_t indexBytes = static_cast<int64_t>(first) * (layout.wide ? 4 : 2);
    // In-place update needs an equal layout and room in both buffers; one that is too small means
    // new storage for both.
    bool refill = !fresh && mesh.Dynamic() && s.layout == layout && vertexBytes <= s.vertexCapacity &&
                  indexBytes <= s.indexCapacity;
    if (!refill) {
        // Dynamic meshes get half again as much room, so that later refills stay in place.
        auto room = [&](int64_t b) { return std::max<int64_t>(mesh.Dynamic() ? b + b / 2 : b, 4); };
        // A dynamic mesh of 100 vertices at stride 32 needs 3200 bytes and gets 4800, enough for
        // 150 vertices later. The floor of 4 keeps the storage from being empty when there are no
        // indices.
        s.vertexCapacity = room(vertexBytes);
        s.indexCapacity = room(indexBytes);
    }
    UploadMesh(slot, mesh, layout, refill);
    s.layout = layout;
    s.version = mesh.Version();
    // Memory is counted by the storage reserved, while the upload count below takes only the bytes
    // in use.
    Account(s, s.vertexCapacity + s.indexCapacity);
    int64_t bytes = vertexBytes + indexBytes;
    stats_.uploadedBytes += bytes;
    return first > 0;
}

void RenderDevice::PrepareTexture(const Texture& texture) { TextureSlot(texture); }

uint32_t RenderDevice::TextureSlot(const Texture& t) {
    GpuHandle& h = t.Gpu();
    bool fresh = !Valid(h);
    uint32_t slot = fresh ? Allocate(h, Kind::Texture) : h.index;
    Slot& s = slots_[slot];
    bool pixels = fresh || s.version != t.Version();
    // A change of filter or wrap alone goes on to the upload with pixels false, so the texels stay
    // as they are.
    if (!pixels && s.sampler == SamplerKey(t)) return slot;
    UploadTexture(slot, t, pixels);
    s.sampler = SamplerKey(t);
    if (pixels) {
        s.version = t.Version();
        int64_t texels = static_cast<int64_t>(t.Width()) * t.Height();
        int64_t bytes = texels * BytesPerTexel(t.Format());
        // Each mip level has a quarter of the texels of the one above, so the chain adds up to
        // about 4/3 of the base level.
        if (t.Mipmaps()) bytes = bytes * 4 / 3;
        if (t.IsRenderTarget() && t.Format() != TextureFormat::Depth && static_cast<const RenderTarget&>(t).HasDepth())
            bytes += texels * 4;
        Account(s, bytes);
        if (!t.IsRenderTarget()) stats_.uploadedBytes += bytes;
    }
    return slot;
}

void RenderDevice::SetTarget(const RenderTarget* target, int screenWidth, int screenHeight, glm::ivec4 viewport) {
    uint32_t slot = target ? TextureSlot(*target) : 0;
    targetSize_ = target ? glm::ivec2(target->Width(), target->Height()) : glm::ivec2(screenWidth, screenHeight);
    // Remembered for ReadPixels, which gets no size when it reads the screen.
    if (!target) screenSize_ = targetSize_;
    if (target != lastTarget_) ++stats_.stateChanges;
    lastTarget_ = target;
    BindTarget(target, slot, viewport);
}

void RenderDevice::Clear(bool colour, bool depth, glm::vec4 value) {
    if (colour || depth) ClearTarget(colour, depth, value);
}

void RenderDevice::SetPass(const PassData& pass) {
    // Each call gets a new serial, even with equal data, so two passes can be told apart by that
    // number alone.
    pass_ = pass;
    pass_.serial = ++passSerial_;
}

void RenderDevice::Draw(const DrawCall& call) {
    if (!call.mesh || !call.material) return;
    const Shader* shader = call.shaderOverride ? call.shaderOverride : call.material->GetShader();
    // A missing or broken shader is replaced by the error shader, so the object still draws; only
    // when that fails too is the draw dropped.
    if (!shader || !PrepareShader(*shader)) {
        shader = Shader::ErrorShader();
        if (!PrepareShader(*shader)) return;
    }
    if (!PrepareMesh(*call.mesh)) return;
    const Slot& m = slots_[call.mesh->Gpu().index];
    // Ranges hold two entries per submesh, so submesh 1 reads entries 2 and 3. A negative submesh
    // reads as 0; one past the end draws nothing.
    size_t sub = static_cast<size_t>(std::max(0, call.submesh)) * 2;
    if (sub + 1 >= m.ranges.size() || m.ranges[sub + 1] == 0) return;
    // Copied out because TextureSlot below may grow the slot table and leave the reference m
    // dangling.
    uint32_t first = m.ranges[sub], count = m.ranges[sub + 1];

    // A negative determinant means the model matrix mirrors an odd number of axes, which reverses
    // the winding of its triangles.
    bool mirrored = glm::determinant(glm::mat3(call.model)) < 0;
    ++stats_.drawCalls;
    stats_.triangles += count / 3;
    uint64_t values = call.material->Version() * 1000003u + (call.block ? call.block->Version() : 0);
    if (shader != lastProgram_) ++stats_.stateChanges;
    if (values != lastValues_) ++stats_.stateChanges;
    if (call.mesh != lastMesh_) ++stats_.stateChanges;
    if (!(shader->State() == lastState_) || mirrored != lastMirrored_) ++stats_.stateChanges;
    lastProgram_ = shader;
    lastValues_ = values;
    lastMesh_ = call.mesh;
    lastState_ = shader->State();
    lastMirrored_ = mirrored;
    // Textures the draw samples are made ready here, so both devices hold the same ones.
    for (int id : shader->Samplers()) TextureSlot(*ResolveTexture(id, call, *shader));
    if (shader->UsesCookies())
        for (const Texture* cookie : pass_.cookie) TextureSlot(cookie ? *cookie : *Shader::WhiteTexture());
    Submit(call, *shader, shader->Gpu().index, call.mesh->Gpu().index, first, count, mirrored);
}

// The first place that has the property wins. Null comes back when none has it, which callers must
// check.
const PropertyValue* RenderDevice::Resolve(int id, const DrawCall& call, const Shader& shader) {
    if (call.block)
        if (auto* v = call.block->Find(id)) return v;
    if (auto* v = call.material->Find(id)) return v;
    if (auto* v = shader.Defaults().Find(id)) return v;
    return Shader::Globals().Find(id);
}

const Texture* RenderDevice::ResolveTexture(int id, const DrawCall& call, const Shader& shader) {
    const PropertyValue* v = Resolve(id, call, shader);
    // A property of another type under this id counts as unset, and so reads as white.
    const Texture* t = v && v->type == PropertyType::Texture ? v->texture.Get() : nullptr;
    return t ? t : Shader::WhiteTexture();
}

bool RenderDevice::ReadPixels(const RenderTarget* target, std::vector<uint8_t>& out) {
    // Emptied first, so a refused read doesn't leave the pixels of an earlier one behind.
    out.clear();
    if (target && target->Format() == TextureFormat::Depth) return false;
    uint32_t slot = target ? TextureSlot(*target) : 0;
    glm::ivec2 size = target ? glm::ivec2(target->Width(), target->Height()) : screenSize_;
    return Read(target, slot, size, out);
}
