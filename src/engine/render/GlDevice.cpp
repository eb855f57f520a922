// The OpenGL ES 3.0 render device, through libepoxy, on the context current when it is made.
// Meshes are one interleaved vertex buffer and one index buffer in a vertex array; textures
// and render targets are GL textures (targets with a framebuffer and, when asked, a depth
// buffer; shadow maps are depth textures sampled with comparison). Programs bind their vertex
// inputs by name and learn their uniforms from GL; per-pass values are sent once per pass,
// property values when the material or block changed, the model matrix with every draw.
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>

#include "engine/core/Log.h"
#include "engine/render/GlDriver.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Texture.h"

namespace {
// Uniforms the renderer fills itself, against None for material properties. The model matrix,
// normal matrix and object flag go out with each draw, shadow maps and cookies are bound through
// the texture cache, and the others are sent by SendPass when a program first draws in a new pass.
enum class Builtin : uint8_t {
    None,
    Model,
    NormalMatrix,
    Object,
    ViewProj,
    View,
    Proj,
    CameraPos,
    Time,
    Screen,
    Ambient,
    DirColor,
    DirDirection,
    LightCount,
    LightPos,
    LightColor,
    LightDir,
    LightSpot,
    Projector,
    ShadowParams,
    ProjectorInfo,
    ShadowMap0,
    ShadowMap1,
    Cookie0,
    Cookie1,
};

// Compares strings one by one, which is acceptable because it runs while a program is compiled;
// draws use the stored enum value.
Builtin BuiltinOf(const std::string& n) {
    static const std::pair<const char*, Builtin> table[] = {
        {"qb_Model", Builtin::Model},
        {"qb_Object", Builtin::Object},
        {"qb_NormalMatrix", Builtin::NormalMatrix},
        {"qb_ViewProj", Builtin::ViewProj},
        {"qb_View", Builtin::View},
        {"qb_Proj", Builtin::Proj},
        {"qb_CameraPos", Builtin::CameraPos},
        {"qb_Time", Builtin::Time},
        {"qb_Screen", Builtin::Screen},
        {"qb_Ambient", Builtin::Ambient},
        {"qb_DirColor", Builtin::DirColor},
        {"qb_DirDirection", Builtin::DirDirection},
        {"qb_LightCount", Builtin::LightCount},
        {"qb_LightPos", Builtin::LightPos},
        {"qb_LightColor", Builtin::LightColor},
        {"qb_LightDir", Builtin::LightDir},
        {"qb_LightSpot", Builtin::LightSpot},
        {"qb_Projector", Builtin::Projector},
        {"qb_ShadowParams", Builtin::ShadowParams},
        {"qb_ProjectorInfo", Builtin::ProjectorInfo},
        {"qb_ShadowMap0", Builtin::ShadowMap0},
        {"qb_ShadowMap1", Builtin::ShadowMap1},
        {"qb_Cookie0", Builtin::Cookie0},
        {"qb_Cookie1", Builtin::Cookie1},
    };
    for (auto& [name, b] : table)
        if (n == name) return b;
    return Builtin::None;
}

bool IsSampler(GLenum type) { return type == GL_SAMPLER_2D || type == GL_SAMPLER_2D_SHADOW; }

// What a draw needs to feed one uniform. The id is a property id and is set just when builtin is
// None; unit is 0 or more for samplers and stays -1 for the rest.
struct Uniform {
    GLint location = -1;
    GLenum type = 0;
    GLint size = 1;
    int id = -1;
    Builtin builtin = Builtin::None;
    int unit = -1;
};

// GL keeps uniform values inside the program object, so the record of what was last sent lives
// here as well: pass is the serial of the last pass drawn with, values a fingerprint of the
// property versions.
struct Program {
    GLuint id = 0;
    std::vector<Uniform> uniforms;
    uint64_t pass = 0;
    uint64_t values = 0;
};

// A vao of 0 means nothing has been created for the slot; UploadMesh and Submit both test for it.
struct MeshGl {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLenum indexType = GL_UNSIGNED_SHORT;
};

struct TextureGl {
    GLuint texture = 0, framebuffer = 0, depth = 0;
};

// Fixed attribute locations shared by CompileProgram and UploadMesh, so a vertex array fits
// whichever program is in use. The four uv sets take 4 to 7.
constexpr GLuint kPosition = 0, kNormal = 1, kTangent = 2, kColor = 3, kUv0 = 4;

// Returns the shader object, or 0 with error filled in from the driver's log. The failed object is
// deleted here, so the caller has nothing to release.
GLuint CompileStage(GLenum kind, const ShaderStage& stage, std::string& error) {
    GLuint s = glCreateShader(kind);
    const char* src = stage.source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The reported length may be 0 and otherwise counts the terminator, hence at least one
        // byte here and the cut at the first NUL below.
        std::string log(static_cast<size_t>(std::max(len, 1)), '\0');
        glGetShaderInfoLog(s, len, nullptr, log.data());
        log.resize(std::strlen(log.c_str()));
        error = stage.Explain(log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Keeps GL objects in three vectors indexed by slot number, and remembers the GL state it last set
// so that repeated calls can be skipped. That memory must match the context: code in this class
// that changes a tracked binding or switch has to update the matching field too.
class GlDevice final : public RenderDevice {
public:
    GlDevice() {
        glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &maxUnits_);
        // bound_ has 32 entries, so no unit beyond that may be handed out.
        maxUnits_ = std::min(maxUnits_, 32);
        // A lit shadow for shadow samplers that have no map this pass: a 1×1 depth of 1.
        glGenTextures(1, &noShadow_);
        glBindTexture(GL_TEXTURE_2D, noShadow_);
        float one = 1.0f;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, 1, 1, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &one);
        // The default minifying filter expects mipmaps; with a single level the texture would be
        // incomplete, so a plain filter is set.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        // Compares reference <= stored depth. With 1 stored, a reference in 0..1 passes, so the
        // lookup returns 1.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindTexture(GL_TEXTURE_2D, 0);
        ResetState();
    }

    // Puts the context into the state the draws assume and forgets the cached one. It has to run
    // after other code has used the same context, or the caches would skip calls that are needed.
    void ResetState() override {
        // Inputs a mesh does not have read these constants (generic attribute values are
        // context state): normal up, tangent +x, white without emission.
        glVertexAttrib4f(kNormal, 0, 1, 0, 0);
        glVertexAttrib4f(kTangent, 1, 0, 0, 1);
        glVertexAttrib4f(kColor, 1, 1, 1, 0);
        for (GLuint i = 0; i < 4; ++i) glVertexAttrib4f(kUv0 + i, 0, 0, 0, 0);
        // Rows are tightly packed. With GL's default alignment of 4, a one-channel texture 3
        // pixels wide would be read as 4 bytes a row and come out skewed.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBlendEquation(GL_FUNC_ADD);
        glActiveTexture(GL_TEXTURE0);
        // Nothing is believed set: the next draw sends all of it.
        blend_ = zwrite_ = ztest_ = cull_ = mirrored_ = -1;
        offsetKnown_ = false;
        current_ = 0;
        vaoKnown_ = false;
        bound_.fill(kUnknownTexture);
        glUseProgram(0);
    }

    ~GlDevice() override {
        // Done here because during the base destructor virtual calls such as FreeSlot no longer
        // reach this class. The context must still be current.
        ReleaseAll();
        glDeleteTextures(1, &noShadow_);
        glUseProgram(0);
        glBindVertexArray(0);
    }

    bool Gpu() const override { return true; }
    const char* Name() const override { return "gles3"; }

protected:
    template <typename T>
    static T& At(std::vector<T>& v, uint32_t slot) {
        // Grows the vector to cover the slot, so a reference returned earlier from the same vector
        // may dangle after another call.
        if (v.size() <= slot) v.resize(slot + 1);
        return v[slot];
    }

    // Compiles both stages, links them and lists the active uniforms with their source and texture
    // unit. On failure it returns false with error set, and the slot's id is 0, which makes Submit
    // skip the draw.
    bool CompileProgram(uint32_t slot, const Shader& shader, std::string& error) override {
        Program& p = At(programs_, slot);
        p = Program{};
        GLuint vs = CompileStage(GL_VERTEX_SHADER, shader.Vertex(), error);
        if (!vs) return false;
        GLuint fs = CompileStage(GL_FRAGMENT_SHADER, shader.Fragment(), error);
        if (!fs) {
            glDeleteShader(vs);
            return false;
        }
        GLuint prog = glCreateProgram();
        glAttachShader(prog, vs);
        glAttachShader(prog, fs);
        // Attribute locations take effect at link time, so they have to be bound before
        // glLinkProgram.
        glBindAttribLocation(prog, kPosition, "qb_Position");
        glBindAttribLocation(prog, kNormal, "qb_Normal");
        glBindAttribLocation(prog, kTangent, "qb_Tangent");
        glBindAttribLocation(prog, kColor, "qb_Color");
        for (GLuint i = 0; i < 4; ++i) glBindAttribLocation(prog, kUv0 + i, ("qb_Uv" + std::to_string(i)).c_str());
        glLinkProgram(prog);
        // Once attached, the shaders are merely marked for deletion and go away with the program.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(prog, GL_LINK_STATUS, &ok);
        if (!ok) {
            GLint len = 0;
            glGetProgramiv(prog, GL_INFO_LOG_LENGTH, &len);
            std::string log(static_cast<size_t>(std::max(len, 1)), '\0');
            glGetProgramInfoLog(prog, len, nullptr, log.data());
            log.resize(std::strlen(log.c_str()));
            error = shader.Vertex().Where(1) == "?" ? shader.Name() + ": link: " + log : log;
            glDeleteProgram(prog);
            return false;
        }
        p.id = prog;
        GLint count = 0;
        glGetProgramiv(prog, GL_ACTIVE_UNIFORMS, &count);
        // glUniform1i below writes to the program in use, so this one must be current before
        // sampler units are assigned.
        glUseProgram(prog);
        current_ = prog;
        int unit = 0;
        for (GLint i = 0; i < count; ++i) {
            char name[256];
            GLsizei len = 0;
            Uniform u;
            glGetActiveUniform(prog, static_cast<GLuint>(i), sizeof name, &len, &u.size, &u.type, name);
            std::string n(name, static_cast<size_t>(len));
            // GL lists an array under its first element; "qb_LightPos[0]" is cut to "qb_LightPos"
            // so that it matches the table and the property names.
            if (n.size() > 3 && n.ends_with("[0]")) n.resize(n.size() - 3);
            u.location = glGetUniformLocation(prog, n.c_str());
            // Members of uniform blocks are active but have no location, so there is nothing to
            // send to.
            if (u.location < 0) continue;
            u.builtin = BuiltinOf(n);
            if (u.builtin == Builtin::None) {
                if (n.starts_with("qb_")) continue;   // a renderer name we do not serve: stays zero
                u.id = ShaderProperty::Id(n);
            }
            if (IsSampler(u.type)) {
                if (unit >= maxUnits_) {
                    error = fmt::format("{}: more samplers than the {} texture units", shader.Name(), maxUnits_);
                    glDeleteProgram(prog);
                    p.id = 0;
                    return false;
                }
                // Units are numbered from 0 within each program, in the order GL lists the
                // samplers. The number is sent once and stays with the program; draws change just
                // the texture on the unit.
                u.unit = unit++;
                glUniform1i(u.location, u.unit);
            }
            p.uniforms.push_back(u);
        }
        return true;
    }

    // Packs the mesh into one interleaved vertex block and one index block, then uploads both.
    // With refill the existing buffer storage is overwritten, so it must already exist and be
    // large enough; without it the storage is allocated anew at the slot's capacity.
    void UploadMesh(uint32_t slot, const Mesh& mesh, const MeshLayout& layout, bool refill) override {
        MeshGl& g = At(meshes_, slot);
        const size_t vc = static_cast<size_t>(mesh.VertexCount());
        staging_.resize(vc * static_cast<size_t>(layout.stride));
        uint8_t* out = staging_.data();
        auto& pos = mesh.Vertices();
        auto& nor = mesh.Normals();
        auto& tan = mesh.Tangents();
        auto& col = mesh.Colors();
        // The order here, position, normal, tangent, colour, uvs, must match the attrib calls
        // below, and the sizes must add up to the stride: position, normal and one uv set make 12
        // + 12 + 8 = 32 bytes.
        for (size_t v = 0; v < vc; ++v) {
            std::memcpy(out, &pos[v], 12), out += 12;
            if (layout.normal) std::memcpy(out, &nor[v], 12), out += 12;
            if (layout.tangent) std::memcpy(out, &tan[v], 16), out += 16;
            if (layout.color) std::memcpy(out, &col[v], 4), out += 4;
            for (int i = 0; i < 4; ++i)
                if (layout.uv[i]) std::memcpy(out, &mesh.Uvs(i)[v], 8), out += 8;
        }
        size_t indexCount = 0;
        // Submeshes are stored one after another in a single index buffer; a draw picks its part
        // by first index and count.
        for (int i = 0; i < mesh.SubMeshCount(); ++i) indexCount += mesh.Triangles(i).size();
        size_t isz = layout.wide ? 4 : 2;
        indices_.resize(indexCount * isz);
        uint8_t* io = indices_.data();
        for (int i = 0; i < mesh.SubMeshCount(); ++i)
            for (uint32_t index : mesh.Triangles(i)) {
                if (layout.wide) {
                    std::memcpy(io, &index, 4);
                } else {
                    // Narrowing keeps the low 16 bits, so the layout must be wide as soon as an
                    // index exceeds 65535.
                    auto s = static_cast<uint16_t>(index);
                    std::memcpy(io, &s, 2);
                }
                io += isz;
            }

        bool fresh = g.vao == 0;
        if (fresh) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
        }
        // The index buffer binding and the attribute pointers are recorded in the bound vertex
        // array, so it has to be bound before the buffers are filled.
        glBindVertexArray(g.vao);
        vao_ = g.vao;
        vaoKnown_ = true;
        GLenum usage = mesh.Dynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
        const Slot& s = SlotAt(slot);
        auto fill = [&](GLenum target, GLuint buffer, int64_t capacity, const std::vector<uint8_t>& data) {
            glBindBuffer(target, buffer);
            auto size = static_cast<GLsizeiptr>(data.size());
            // Allocates the capacity rather than the present size, which leaves room for a later
            // refill with more data. Without a refill the old contents are dropped.
            if (!refill) glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, usage);
            if (size > 0) glBufferSubData(target, 0, size, data.data());
        };
        // The vertex buffer stays bound to GL_ARRAY_BUFFER after this, and glVertexAttribPointer
        // below takes its source from that binding. Filling the index buffer uses a different
        // target and does not disturb it.
        fill(GL_ARRAY_BUFFER, g.vbo, s.vertexCapacity, staging_);
        fill(GL_ELEMENT_ARRAY_BUFFER, g.ibo, s.indexCapacity, indices_);
        g.indexType = layout.wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;

        // Attribute pointers follow the layout (set every upload: the layout may change).
        auto stride = static_cast<GLsizei>(layout.stride);
        uintptr_t off = 0;
        auto attrib = [&](GLuint loc, bool on, GLint n, GLenum type, GLboolean norm, int bytes) {
            // A disabled input reads the constant from ResetState and takes no space in the
            // vertex, so off does not advance.
            if (!on) {
                glDisableVertexAttribArray(loc);
                return;
            }
            glEnableVertexAttribArray(loc);
            glVertexAttribPointer(loc, n, type, norm, stride, reinterpret_cast<const void*>(off));
            off += static_cast<uintptr_t>(bytes);
        };
        attrib(kPosition, true, 3, GL_FLOAT, GL_FALSE, 12);
        attrib(kNormal, layout.normal, 3, GL_FLOAT, GL_FALSE, 12);
        attrib(kTangent, layout.tangent, 4, GL_FLOAT, GL_FALSE, 16);
        // Normalised bytes arrive in the shader as 0..1, so 255 reads as 1.
        attrib(kColor, layout.color, 4, GL_UNSIGNED_BYTE, GL_TRUE, 4);
        for (GLuint i = 0; i < 4; ++i) attrib(kUv0 + i, layout.uv[i], 2, GL_FLOAT, GL_FALSE, 8);
    }

    // Gives the storage format, and the layout and type of the pixels handed to GL. Formats
    // without a case of their own are stored as RGBA8.
    static void Formats(TextureFormat f, GLint& internal, GLenum& format, GLenum& type) {
        type = GL_UNSIGNED_BYTE;
        switch (f) {
        case TextureFormat::RG8: internal = GL_RG8, format = GL_RG; break;
        case TextureFormat::R8: internal = GL_R8, format = GL_RED; break;
        case TextureFormat::Depth:
            internal = GL_DEPTH_COMPONENT24, format = GL_DEPTH_COMPONENT, type = GL_UNSIGNED_INT;
            break;
        default: internal = GL_RGBA8, format = GL_RGBA; break;
        }
    }

    // With pixels set, storage is allocated and filled, and a render target also gets its
    // framebuffer. Without it just the filter, wrap and comparison settings are sent, which leaves
    // the contents as they are.
    void UploadTexture(uint32_t slot, const Texture& t, bool pixels) override {
        TextureGl& g = At(textures_, slot);
        if (!g.texture) glGenTextures(1, &g.texture);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, g.texture);
        // Keeps the cache true: otherwise BindTexture could believe the previous texture was still
        // on unit 0 and skip a bind that is needed.
        bound_[0] = g.texture;
        GLint internal;
        GLenum format, type;
        Formats(t.Format(), internal, format, type);
        bool depth = t.Format() == TextureFormat::Depth;
        if (pixels) {
            // A null pointer allocates storage with undefined contents, so a render target has to
            // be cleared or fully drawn before it is read.
            const void* data = t.IsRenderTarget() || t.PixelData().empty() ? nullptr : t.PixelData().data();
            glTexImage2D(GL_TEXTURE_2D, 0, internal, t.Width(), t.Height(), 0, format, type, data);
            if (t.Mipmaps() && !t.IsRenderTarget()) glGenerateMipmap(GL_TEXTURE_2D);
        }
        // Mipmap filters are chosen just where levels were generated; on a texture with one level
        // they would make it incomplete and it would sample as black.
        bool mips = t.Mipmaps() && !t.IsRenderTarget();
        GLint mag = t.filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
        GLint min = mag;
        if (mips)
            min = t.filter == FilterMode::Point      ? GL_NEAREST_MIPMAP_NEAREST
                  : t.filter == FilterMode::Bilinear ? GL_LINEAR_MIPMAP_NEAREST
                                                     : GL_LINEAR_MIPMAP_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
        GLint wrap = t.wrap == WrapMode::Clamp    ? GL_CLAMP_TO_EDGE
                     : t.wrap == WrapMode::Mirror ? GL_MIRRORED_REPEAT
                                                  : GL_REPEAT;
        // A wrapping shadow map would answer lookups past one edge with depths from the opposite
        // side, so depth textures clamp whatever the wrap setting is.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, depth ? GL_CLAMP_TO_EDGE : wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, depth ? GL_CLAMP_TO_EDGE : wrap);
        if (depth) {
            // Shaders read depth textures through shadow samplers, whose result is undefined
            // unless comparison is on.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
        if (!pixels || !t.IsRenderTarget()) return;

        // A render target: its framebuffer, and a depth buffer when asked.
        const auto& rt = static_cast<const RenderTarget&>(t);
        if (!g.framebuffer) glGenFramebuffers(1, &g.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, g.framebuffer);
        if (depth) {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, g.texture, 0);
            // There is no colour attachment, so colour output and colour reads are switched off
            // for this framebuffer.
            GLenum none = GL_NONE;
            glDrawBuffers(1, &none);
            glReadBuffer(GL_NONE);
        } else {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.texture, 0);
            if (rt.HasDepth()) {
                if (!g.depth) glGenRenderbuffers(1, &g.depth);
                glBindRenderbuffer(GL_RENDERBUFFER, g.depth);
                // Depth and stencil share one packed buffer, attached to both points at once;
                // ClearTarget likewise clears the two together.
                glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, t.Width(), t.Height());
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, g.depth);
            }
        }
        GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE)
            QB_WARN("Render", "render target \"{}\" is incomplete (0x{:x}); drawing into it does nothing", t.name,
                    status);
        // Goes back to the target chosen by the last BindTarget, so an upload between draws does
        // not redirect the draws that follow.
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    }

    // Deletes the slot's GL objects and blanks its entry; a slot with nothing in it is left alone.
    // Cached names are dropped as well, because GL may give a deleted name to a new object, and a
    // stale match would then skip its bind.
    void FreeSlot(uint32_t slot, Kind kind) override {
        switch (kind) {
        case Kind::Program:
            if (slot < programs_.size() && programs_[slot].id) {
                if (current_ == programs_[slot].id) glUseProgram(0), current_ = 0;
                glDeleteProgram(programs_[slot].id);
                programs_[slot] = Program{};
            }
            break;
        case Kind::Mesh:
            if (slot < meshes_.size() && meshes_[slot].vao) {
                MeshGl& g = meshes_[slot];
                if (vao_ == g.vao) glBindVertexArray(0), vao_ = 0;
                glDeleteVertexArrays(1, &g.vao);
                glDeleteBuffers(1, &g.vbo);
                glDeleteBuffers(1, &g.ibo);
                g = MeshGl{};
            }
            break;
        case Kind::Texture:
            if (slot < textures_.size() && textures_[slot].texture) {
                TextureGl& g = textures_[slot];
                // Deleting a bound texture puts 0 on the units of the current context that held
                // it, and the cache follows.
                for (auto& b : bound_)
                    if (b == g.texture) b = 0;
                if (g.framebuffer) {
                    if (framebuffer_ == g.framebuffer) glBindFramebuffer(GL_FRAMEBUFFER, 0), framebuffer_ = 0;
                    glDeleteFramebuffers(1, &g.framebuffer);
                }
                if (g.depth) glDeleteRenderbuffers(1, &g.depth);
                glDeleteTextures(1, &g.texture);
                g = TextureGl{};
            }
            break;
        case Kind::Free: break;
        }
    }

    // Makes a framebuffer current and sets the viewport in pixels. A null target gives framebuffer
    // 0, the context's own surface.
    void BindTarget(const RenderTarget* target, uint32_t slot, glm::ivec4 viewport) override {
        GLuint fb = target && slot < textures_.size() ? textures_[slot].framebuffer : 0;
        if (target) {
            // A target sampled earlier may still sit on a unit; drawing into it while it is
            // bound for sampling is a feedback loop.
            GLuint tex = slot < textures_.size() ? textures_[slot].texture : 0;
            for (int u = 0; u < maxUnits_; ++u)
                if (bound_[static_cast<size_t>(u)] == tex) {
                    // Leaves a different unit active; that does no harm, since BindTexture and
                    // UploadTexture select their unit before binding.
                    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u));
                    glBindTexture(GL_TEXTURE_2D, 0);
                    bound_[static_cast<size_t>(u)] = 0;
                }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        framebuffer_ = fb;
        glViewport(viewport.x, viewport.y, viewport.z, viewport.w);
    }

    void ClearTarget(bool colour, bool depth, glm::vec4 v) override {
        GLbitfield bits = 0;
        if (colour) {
            glClearColor(v.r, v.g, v.b, v.a);
            // glClear obeys the write masks, so colour and depth writes are switched on before
            // clearing. After a draw with depth writes off, the depth buffer would otherwise keep
            // its old contents.
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            bits |= GL_COLOR_BUFFER_BIT;
        }
        if (depth) {
            glDepthMask(GL_TRUE);
            // Records the mask just set, so that ApplyState turns it off again for the next
            // material that does not write depth.
            zwrite_ = 1;
            bits |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
        }
        glClear(bits);
    }

    // The rectangle limits glClear as well as draws, so it also decides how much a ClearTarget
    // call covers.
    void ApplyScissor(bool on, glm::ivec4 r) override {
        if (!on) {
            glDisable(GL_SCISSOR_TEST);
            return;
        }
        glEnable(GL_SCISSOR_TEST);
        // GL rejects negative sizes with an error and would keep the old rectangle; a size of 0
        // cuts away everything instead.
        glScissor(r.x, r.y, std::max(0, r.z), std::max(0, r.w));
    }

    // Sends just what differs from the cached state. ResetState sets the integer fields to -1,
    // which equals no enum value or flag here, so the first draw after it sends all of them.
    void ApplyState(const RenderState& s, bool mirrored) {
        if (static_cast<int>(s.blend) != blend_) {
            blend_ = static_cast<int>(s.blend);
            // GL_MAX ignores the blend factors and takes the larger of source and target per
            // channel. The equation is separate state from the factors, so the other modes have to
            // put the sum back.
            glBlendEquation(s.blend == BlendMode::Max ? GL_MAX : GL_FUNC_ADD);
            switch (s.blend) {
            case BlendMode::Off: glDisable(GL_BLEND); break;
            case BlendMode::Max:
                glEnable(GL_BLEND);
                glBlendFunc(GL_ONE, GL_ONE);
                break;
            case BlendMode::Alpha:
                glEnable(GL_BLEND);
                // Alpha has its own factors so that coverage builds up in the target: 0.5 over 0.5
                // gives 0.5 + 0.5 × 0.5 = 0.75. With the colour factors it would stay at 0.5.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            case BlendMode::Premultiplied:
                glEnable(GL_BLEND);
                // The colour already contains its alpha, so the source factor is 1; multiplying
                // again would darken soft edges.
                glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            case BlendMode::Additive:
                glEnable(GL_BLEND);
                // Adds colour scaled by source alpha and leaves the target's alpha as it was.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
                break;
            case BlendMode::Multiply:
                glEnable(GL_BLEND);
                glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE);
                break;
            }
        }
        if (static_cast<int>(s.zwrite) != zwrite_) {
            zwrite_ = s.zwrite;
            glDepthMask(s.zwrite ? GL_TRUE : GL_FALSE);
        }
        if (static_cast<int>(s.ztest) != ztest_) {
            ztest_ = static_cast<int>(s.ztest);
            glDepthFunc(s.ztest == DepthTest::Always ? GL_ALWAYS : s.ztest == DepthTest::Less ? GL_LESS : GL_LEQUAL);
        }
        if (static_cast<int>(s.cull) != cull_) {
            cull_ = static_cast<int>(s.cull);
            if (s.cull == CullMode::Off) {
                glDisable(GL_CULL_FACE);
            } else {
                glEnable(GL_CULL_FACE);
                glCullFace(s.cull == CullMode::Back ? GL_BACK : GL_FRONT);
            }
        }
        // Floats have no spare value to stand for unknown the way -1 does for the integers, hence
        // the separate flag.
        if (!offsetKnown_ || s.offsetFactor != offsetFactor_ || s.offsetUnits != offsetUnits_) {
            offsetKnown_ = true;
            offsetFactor_ = s.offsetFactor;
            offsetUnits_ = s.offsetUnits;
            if (offsetFactor_ != 0 || offsetUnits_ != 0) {
                glEnable(GL_POLYGON_OFFSET_FILL);
                glPolygonOffset(offsetFactor_, offsetUnits_);
            } else {
                glDisable(GL_POLYGON_OFFSET_FILL);
            }
        }
        // Fronts are clockwise on screen; a mirroring model matrix turns them around.
        if (static_cast<int>(mirrored) != mirrored_) {
            mirrored_ = mirrored;
            glFrontFace(mirrored ? GL_CCW : GL_CW);
        }
    }

    // Puts a texture on a unit unless the cache says it is already there. Units out of range,
    // including the -1 of a uniform that is no sampler, are ignored.
    void BindTexture(int unit, GLuint texture) {
        if (unit < 0 || unit >= maxUnits_ || bound_[static_cast<size_t>(unit)] == texture) return;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, texture);
        bound_[static_cast<size_t>(unit)] = texture;
    }

    // A null texture becomes the white one, so a sampler without a value reads 1 in its channels.
    // A slot beyond the vector gives name 0.
    GLuint TextureName(const Texture* t) {
        if (!t) t = Shader::WhiteTexture();
        uint32_t slot = TextureSlot(*t);
        return slot < textures_.size() ? textures_[slot].texture : 0;
    }

    // Converts by the type the shader declares, not by the type of the property. A missing or
    // unsuitable value is sent as zeros, or as the identity for a matrix, which also overwrites
    // what an earlier material left in the program. Integers are truncated: 2.7 arrives as 2.
    void SendProperty(const Uniform& u, const PropertyValue* v) {
        glm::vec4 x = v && (v->type == PropertyType::Float || v->type == PropertyType::Vector) ? v->v : glm::vec4(0);
        switch (u.type) {
        case GL_FLOAT: glUniform1f(u.location, x.x); break;
        case GL_FLOAT_VEC2: glUniform2f(u.location, x.x, x.y); break;
        case GL_FLOAT_VEC3: glUniform3f(u.location, x.x, x.y, x.z); break;
        case GL_FLOAT_VEC4: glUniform4f(u.location, x.x, x.y, x.z, x.w); break;
        case GL_INT:
        case GL_BOOL: glUniform1i(u.location, static_cast<GLint>(x.x)); break;
        case GL_FLOAT_MAT4: {
            glm::mat4 m = v && v->type == PropertyType::Matrix ? v->m : glm::mat4(1);
            glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(m));
            break;
        }
        default: break;
        }
    }

    void SendPass(const Uniform& u) {
        const PassData& p = pass_;
        // Sends no more elements than the shader's array has, and no more than PassData holds, so
        // a larger array in the shader does not cause a read past the end of the pass data.
        auto n = [&](int max) { return std::min<GLsizei>(u.size, max); };
        switch (u.builtin) {
        case Builtin::ViewProj: glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(p.viewProj)); break;
        case Builtin::View: glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(p.view)); break;
        case Builtin::Proj: glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(p.proj)); break;
        case Builtin::CameraPos: glUniform4fv(u.location, 1, glm::value_ptr(p.cameraPos)); break;
        case Builtin::Time: glUniform4fv(u.location, 1, glm::value_ptr(p.time)); break;
        case Builtin::Screen: glUniform4fv(u.location, 1, glm::value_ptr(p.screen)); break;
        case Builtin::Ambient: glUniform4fv(u.location, 1, glm::value_ptr(p.ambient)); break;
        case Builtin::DirColor: glUniform4fv(u.location, 1, glm::value_ptr(p.dirColor)); break;
        case Builtin::DirDirection: glUniform4fv(u.location, 1, glm::value_ptr(p.dirDirection)); break;
        case Builtin::LightCount: glUniform1i(u.location, std::min(p.lightCount, PassData::MaxLights)); break;
        case Builtin::LightPos: glUniform4fv(u.location, n(PassData::MaxLights), &p.lightPos[0].x); break;
        case Builtin::LightColor: glUniform4fv(u.location, n(PassData::MaxLights), &p.lightColor[0].x); break;
        case Builtin::LightDir: glUniform4fv(u.location, n(PassData::MaxLights), &p.lightDir[0].x); break;
        case Builtin::LightSpot: glUniform4fv(u.location, n(PassData::MaxLights), &p.lightSpot[0].x); break;
        case Builtin::Projector:
            glUniformMatrix4fv(u.location, n(PassData::MaxProjectors), GL_FALSE, &p.projector[0][0][0]);
            break;
        case Builtin::ShadowParams: glUniform4fv(u.location, n(PassData::MaxProjectors), &p.shadowParams[0].x); break;
        case Builtin::ProjectorInfo: glUniform4fv(u.location, n(PassData::MaxProjectors), &p.projectorInfo[0].x); break;
        default: break;
        }
    }

    // Draws one range of a mesh: selects the program, brings its uniforms and textures up to date,
    // binds the vertex array, applies the shader's fixed state and issues the call. Nothing is
    // drawn when the program has no id or the mesh has no vertex array.
    void Submit(const DrawCall& call, const Shader& shader, uint32_t programSlot, uint32_t meshSlot, uint32_t first,
                uint32_t count, bool mirrored) override {
        if (programSlot >= programs_.size() || meshSlot >= meshes_.size()) return;
        Program& p = programs_[programSlot];
        const MeshGl& m = meshes_[meshSlot];
        if (!p.id || !m.vao) return;
        if (current_ != p.id) {
            glUseProgram(p.id);
            current_ = p.id;
        }
        // Compared per program, so a program first used late in a pass still receives the pass
        // values.
        bool newPass = p.pass != pass_.serial;
        // Folds three version counters into one number; a draw without a block counts as block
        // version 0. The multipliers stop simple changes from cancelling out: with a plain sum,
        // material 1 to 2 together with block 2 to 1 would stay at 3 and the new values would not
        // be sent.
        uint64_t values = call.material->Version() * 1000003u + (call.block ? call.block->Version() : 0) +
                          Shader::Globals().Version() * 7919u;
        bool newValues = newPass || p.values != values;
        p.pass = pass_.serial;
        p.values = values;
        for (const Uniform& u : p.uniforms) {
            switch (u.builtin) {
            case Builtin::None:
                if (u.unit >= 0) {
                    // Checked on each draw even when no value changed: texture units are shared by
                    // all programs, so another program may have put its own texture here since.
                    // BindTexture drops the bind when nothing differs.
                    BindTexture(u.unit, TextureName(ResolveTexture(u.id, call, shader)));
                } else if (newValues) {
                    // The program still holds what was sent before, so unchanged properties need
                    // no call.
                    SendProperty(u, Resolve(u.id, call, shader));
                }
                break;
            case Builtin::Model: glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(call.model)); break;
            case Builtin::Object: glUniform4f(u.location, call.receiveShadows ? 1.0f : 0.0f, 0, 0, 0); break;
            case Builtin::NormalMatrix: {
                // The inverse transpose keeps normals perpendicular to the surface under uneven
                // scale: a model scaled by 2 along x scales the normal's x by 0.5. The matrix must
                // be invertible, so no axis may be scaled to 0.
                glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(call.model)));
                glUniformMatrix3fv(u.location, 1, GL_FALSE, glm::value_ptr(nm));
                break;
            }
            case Builtin::ShadowMap0:
            case Builtin::ShadowMap1: {
                const RenderTarget* map = pass_.shadowMap[u.builtin == Builtin::ShadowMap0 ? 0 : 1];
                // An absent map cannot fall back to the white texture, since a shadow sampler
                // needs a depth texture with comparison on; noShadow_ is one.
                BindTexture(u.unit, map ? TextureName(static_cast<const Texture*>(map)) : noShadow_);
                break;
            }
            case Builtin::Cookie0:
            case Builtin::Cookie1:
                // An absent cookie goes through TextureName as null and so becomes the white
                // texture.
                BindTexture(u.unit, TextureName(pass_.cookie[u.builtin == Builtin::Cookie0 ? 0 : 1]));
                break;
            default:
                if (newPass) SendPass(u);
                break;
            }
        }
        // The flag matters after ResetState, when vao_ may still hold a name that other code has
        // since unbound.
        if (!vaoKnown_ || vao_ != m.vao) {
            glBindVertexArray(m.vao);
            vao_ = m.vao;
            vaoKnown_ = true;
        }
        ApplyState(shader.State(), mirrored);
        size_t isz = m.indexType == GL_UNSIGNED_INT ? 4 : 2;
        // GL wants a byte offset into the index buffer, while first counts indices: index 300 with
        // 16-bit indices starts at byte 600.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), m.indexType,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(first) * isz));
    }

    // Reads size pixels from the lower left corner as four bytes each, bottom row first and
    // without padding, since the pack alignment is 1. The draw target is bound again afterwards,
    // so reading between draws does not redirect them.
    bool Read(const RenderTarget* target, uint32_t slot, glm::ivec2 size, std::vector<uint8_t>& out) override {
        GLuint fb = target && slot < textures_.size() ? textures_[slot].framebuffer : 0;
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        // The cast comes first so that the product is computed in size_t and does not overflow int
        // for large images.
        out.resize(static_cast<size_t>(size.x) * size.y * 4);
        glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        return glGetError() == GL_NO_ERROR;
    }

private:
    // The three vectors are indexed by slot and can have blank entries, where the GL names are 0.
    std::vector<Program> programs_;
    std::vector<MeshGl> meshes_;
    std::vector<TextureGl> textures_;
    // Scratch space for UploadMesh, kept between calls so that meshes refilled often do not
    // allocate each time.
    std::vector<uint8_t> staging_, indices_;
    // The texture name last bound to each unit.
    std::array<GLuint, 32> bound_{};
    GLint maxUnits_ = 16;
    GLuint noShadow_ = 0;
    GLuint current_ = 0, vao_ = 0, framebuffer_ = 0;
    // Cached enum values and flags from the last ApplyState; -1 means unknown.
    int blend_ = 0, zwrite_ = 1, ztest_ = 0, cull_ = 0, mirrored_ = 0;
    float offsetFactor_ = 0, offsetUnits_ = 0;
    bool offsetKnown_ = false, vaoKnown_ = false;
    // Marks a unit whose binding is not known. 0 cannot serve, because it is a real binding that
    // means no texture.
    static constexpr GLuint kUnknownTexture = 0xffffffffu;
};

}   // namespace

// Makes a device for the context that is current on the calling thread, or returns null with a
// warning that says which condition failed. The caller has to handle null and keep the context
// current while the device is used.
std::unique_ptr<RenderDevice> CreateGlDevice() {
    KeepGlDriverResident();
    // glGetString gives null without a context. This comes before the epoxy calls below because
    // they read the version from the context.
    if (!glGetString(GL_VERSION)) {
        QB_WARN("Render", "no GL context is current; no GPU device");
        return nullptr;
    }
    // epoxy_gl_version is ten times the major version plus the minor, so 30 is 3.0 and 32 is 3.2.
    // Desktop GL uses the same numbering, hence the separate test for it.
    if (!epoxy_is_desktop_gl() && epoxy_gl_version() >= 30) return std::make_unique<GlDevice>();
    if (epoxy_gl_version() >= 30) {
        QB_WARN("Render", "the current context is desktop GL, not OpenGL ES 3.0; no GPU device");
        return nullptr;
    }
    QB_WARN("Render", "no OpenGL ES 3.0 context is current; no GPU device");
    return nullptr;
}
