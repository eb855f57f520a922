#pragma once
// The render device: what the renderer asks of the GPU. Two backends implement it:
//   CreateGlDevice()   — OpenGL ES 3.0 through libepoxy, on the context current on this thread;
//   CreateNullDevice() — no GL at all (--no-gpu): the same resource table, memory accounting
//                        and per-frame counters, nothing drawn.
// The bookkeeping lives here, in the common part, so both count alike; a backend only turns
// the calls into GL.
//
// Resources (meshes, textures, render targets, shaders) are uploaded lazily on first use and
// again when their version changes; they free their slot when destroyed. One device is
// current at a time (the renderer's); resources made before it exist on the CPU only.
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/GpuHandle.h"
#include "engine/render/RenderStats.h"
#include "engine/render/Shader.h"

class Mesh;
class Material;
class Texture;
class RenderTarget;
class PropertySheet;

/// The camera and lights of one pass, as the shaders read them (qb_ uniforms).
struct PassData {
    static constexpr int MaxLights = 16;
    static constexpr int MaxProjectors = 2;   ///< spot lights with a shadow map or a cookie

    glm::mat4 view{1}, proj{1}, viewProj{1};
    glm::vec4 cameraPos{0, 0, 0, 1};          ///< w: 1 perspective, 0 orthographic
    glm::vec4 time{0};                        ///< game time, unscaled time, game dt, frame
    glm::vec4 screen{1, 1, 1, 1};             ///< target width, height, 1/width, 1/height
    glm::vec4 ambient{0};                     ///< rgb
    glm::vec4 dirColor{0};                    ///< rgb × intensity
    glm::vec4 dirDirection{0, -1, 0, 0};      ///< towards where the light goes
    int lightCount = 0;
    glm::vec4 lightPos[MaxLights]{};          ///< xyz, w = range
    glm::vec4 lightColor[MaxLights]{};        ///< rgb × intensity, w = 1 spot, 0 point
    glm::vec4 lightDir[MaxLights]{};          ///< spot direction xyz
    glm::vec4 lightSpot[MaxLights]{};         ///< cos outer half angle, cos inner, projector index or −1, 0
    glm::mat4 projector[MaxProjectors]{};     ///< world → light clip space
    glm::vec4 shadowParams[MaxProjectors]{};  ///< strength (0 none), soft (1/0), depth bias, normal bias (world units per texel)
    glm::vec4 projectorInfo[MaxProjectors]{}; ///< has cookie (1/0), texel size, light index, 0
    const RenderTarget* shadowMap[MaxProjectors]{};
    const Texture* cookie[MaxProjectors]{};
    uint64_t serial = 0;                      ///< set by the device
};

/// One mesh drawn with one material.
struct DrawCall {
    const Mesh* mesh = nullptr;
    int submesh = 0;
    const Material* material = nullptr;
    const PropertySheet* block = nullptr;     ///< per-object overrides, may be null
    glm::mat4 model{1};
    const Shader* shaderOverride = nullptr;   ///< shadow pass: the depth shader with the material's values
    bool receiveShadows = true;               ///< qb_Object.x
};

class RenderDevice {
public:
    virtual ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    /// The device resources upload to and command buffers run on; null when none runs.
    static RenderDevice* Current();
    void MakeCurrent();

    virtual bool Gpu() const = 0;
    virtual const char* Name() const = 0;

    // frame
    void BeginFrame();
    const RenderStats& Stats() const { return stats_; }
    void CountShadowMap() { ++stats_.shadowMaps; }

    // drawing
    /// Null target: the screen of `screenWidth` × `screenHeight`. Viewport in pixels (x, y, w, h).
    void SetTarget(const RenderTarget* target, int screenWidth, int screenHeight, glm::ivec4 viewport);
    void Clear(bool colour, bool depth, glm::vec4 value);
    void SetPass(const PassData& pass);
    const PassData& Pass() const { return pass_; }
    void Draw(const DrawCall& call);
    bool ReadPixels(const RenderTarget* target, std::vector<uint8_t>& out);   ///< null: the screen
    glm::ivec2 TargetSize() const { return targetSize_; }

    // resources
    /// Compiles when needed; false for a broken shader (its error set and logged once).
    bool PrepareShader(const Shader& shader);
    /// Uploads when needed; false when the mesh cannot be drawn (no vertices).
    bool PrepareMesh(const Mesh& mesh);
    void PrepareTexture(const Texture& texture);
    void Release(GpuHandle& handle);
    uint32_t Serial() const { return serial_; }

protected:
    RenderDevice();

    enum class Kind : uint8_t { Free, Mesh, Texture, Program };
    /// How a mesh's vertices are laid out on the device.
    struct MeshLayout {
        bool normal = false, tangent = false, color = false, uv[4] = {false, false, false, false};
        int stride = 12;
        bool wide = false;   ///< 32-bit indices
        bool operator==(const MeshLayout&) const = default;
    };
    struct Slot {
        uint32_t generation = 0;
        Kind kind = Kind::Free;
        int64_t bytes = 0;
        uint64_t version = 0;
        int sampler = -1;      ///< filter and wrap as uploaded (textures)
        MeshLayout layout;     ///< meshes
        int64_t vertexCapacity = 0, indexCapacity = 0;   ///< bytes of storage (dynamic refills fit in it)
        std::vector<uint32_t> ranges;   ///< meshes: first index and count per submesh
    };

    // backend hooks
    virtual bool CompileProgram(uint32_t slot, const Shader& shader, std::string& error) = 0;
    /// `refill`: the same layout, and the data fits the storage made before: update in place.
    /// Otherwise make storage of the slot's capacities (dynamic meshes get room to grow).
    virtual void UploadMesh(uint32_t slot, const Mesh& mesh, const MeshLayout& layout, bool refill) = 0;
    /// `pixels`: texels (or storage) changed; otherwise only sampling did.
    virtual void UploadTexture(uint32_t slot, const Texture& texture, bool pixels) = 0;
    virtual void FreeSlot(uint32_t slot, Kind kind) = 0;
    virtual void BindTarget(const RenderTarget* target, uint32_t slot, glm::ivec4 viewport) = 0;
    virtual void ClearTarget(bool colour, bool depth, glm::vec4 value) = 0;
    virtual void Submit(const DrawCall& call, const Shader& shader, uint32_t program, uint32_t mesh, uint32_t first,
                        uint32_t count, bool mirrored) = 0;
    virtual bool Read(const RenderTarget* target, uint32_t slot, glm::ivec2 size, std::vector<uint8_t>& out) = 0;
    /// Frees everything; the backend's destructor calls it while its context is still current.
    void ReleaseAll();

    Slot& SlotAt(uint32_t index) { return slots_[index]; }
    const Slot& SlotAt(uint32_t index) const { return slots_[index]; }
    /// The slot of a texture, uploaded if needed.
    uint32_t TextureSlot(const Texture& texture);
    /// A property's value for a draw: its block's, its material's, the shader's default, the global.
    static const PropertyValue* Resolve(int id, const DrawCall& call, const Shader& shader);
    /// The texture a sampler property reads (white when unset or gone).
    static const Texture* ResolveTexture(int id, const DrawCall& call, const Shader& shader);

    RenderStats stats_;
    PassData pass_;

private:
    bool Valid(const GpuHandle& h) const;
    uint32_t Allocate(GpuHandle& h, Kind kind);
    void Account(Slot& s, int64_t bytes);

    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    uint32_t serial_;
    uint64_t passSerial_ = 0;
    glm::ivec2 targetSize_{1, 1};
    glm::ivec2 screenSize_{1, 1};
    // what the last draw used, for the state-change count
    const void* lastProgram_ = nullptr;
    const void* lastMesh_ = nullptr;
    const void* lastTarget_ = reinterpret_cast<const void*>(1);
    uint64_t lastValues_ = 0;
    RenderState lastState_;
    bool lastMirrored_ = false;
};

std::unique_ptr<RenderDevice> CreateGlDevice();     ///< null (logged) when no ES 3.0 context is current
std::unique_ptr<RenderDevice> CreateNullDevice();
