// The GL-less render device (--no-gpu). Everything the common part keeps — resource slots,
// uploads, memory, draw calls, triangles, state changes — is kept as with a GPU; the hooks
// below are where GL work would be, and there is none. Nothing can be read back.
#include "engine/render/RenderDevice.h"

namespace {
class NullDevice final : public RenderDevice {
public:
    ~NullDevice() override { ReleaseAll(); }
    bool Gpu() const override { return false; }
    const char* Name() const override { return "none"; }

protected:
    bool CompileProgram(uint32_t, const Shader&, std::string&) override { return true; }
    void UploadMesh(uint32_t, const Mesh&, const MeshLayout&, bool) override {}
    void UploadTexture(uint32_t, const Texture&, bool) override {}
    void FreeSlot(uint32_t, Kind) override {}
    void BindTarget(const RenderTarget*, uint32_t, glm::ivec4) override {}
    void ClearTarget(bool, bool, glm::vec4) override {}
    void Submit(const DrawCall&, const Shader&, uint32_t, uint32_t, uint32_t, uint32_t, bool) override {}
    bool Read(const RenderTarget*, uint32_t, glm::ivec2, std::vector<uint8_t>& out) override {
        out.clear();
        return false;
    }
};
}  // namespace

std::unique_ptr<RenderDevice> CreateNullDevice() { return std::make_unique<NullDevice>(); }
