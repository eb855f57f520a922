// The GL ES 3.0 backend of the UI: one program, one vertex array, buffers refilled each frame.
#include <epoxy/gl.h>

#include <cmath>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/render/GlDriver.h"
#include "engine/ui/UiBackend.h"
#include "engine/ui/UiBatcher.h"
#include "engine/ui/UiTexture.h"

namespace {
// The version directive must be the first thing in the source, so it follows the opening
// parenthesis directly. Positions are pixels with y up from the bottom left; at a width of 800,
// uScale.x is 0.0025 and x = 200 lands at -0.5.
const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aFill;
uniform vec2 uScale;
out vec2 vUv;
out vec4 vColor;
flat out int vFill;
void main() {
    vUv = aUv;
    vColor = aColor;
    vFill = int(aFill + 0.5);
    gl_Position = vec4(aPos * uScale - 1.0, 0.0, 1.0);
}
)";

// The colour is premultiplied before a texture scales it, which is what the blend function in
// Submit expects. Fill 1 multiplies by the sprite's texel, fill 2 by the glyph coverage held in
// the red channel, and other values leave the plain colour.
const char* kFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uSprite;
uniform sampler2D uGlyphs;
in vec2 vUv;
in vec4 vColor;
flat in int vFill;
out vec4 oColor;
void main() {
    vec4 c = vec4(vColor.rgb * vColor.a, vColor.a);
    if (vFill == 1) c *= texture(uSprite, vUv);
    else if (vFill == 2) c *= texture(uGlyphs, vUv).r;
    oColor = c;
}
)";

// Gives 0 on failure, after logging the driver's message, so the caller can test the handle.
GLuint Compile(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        QB_WARN("Ui", "UI shader does not compile: {}", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Draws a UiDrawList with GL. Init builds the objects once; Submit then uploads changed textures,
// refills both buffers and issues one draw per command that has indices. A GL context must be
// current for all of it, the destructor included.
class GlUiBackend final : public UiBackend {
public:
    // The shaders are built before anything else, so a failure leaves program_ at 0 with no
    // buffers or textures to clean up.
    bool Init() {
        GLuint vs = Compile(GL_VERTEX_SHADER, kVertex), fs = Compile(GL_FRAGMENT_SHADER, kFragment);
        if (!vs || !fs) {
            if (vs) glDeleteShader(vs);
            if (fs) glDeleteShader(fs);
            return false;
        }
        program_ = glCreateProgram();
        glAttachShader(program_, vs);
        glAttachShader(program_, fs);
        glLinkProgram(program_);
        // An attached shader is only marked for deletion and goes away with the program.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(program_, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[1024] = {};
            glGetProgramInfoLog(program_, sizeof log, nullptr, log);
            QB_WARN("Ui", "UI shader does not link: {}", log);
            glDeleteProgram(program_);
            program_ = 0;
            return false;
        }
        uScale_ = glGetUniformLocation(program_, "uScale");
        glUseProgram(program_);
        // Sampler units are program state, so setting them once is enough, but the program has to
        // be in use at that moment.
        glUniform1i(glGetUniformLocation(program_, "uSprite"), 0);
        glUniform1i(glGetUniformLocation(program_, "uGlyphs"), 1);
        glUseProgram(0);

        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ibo_);
        // The vertex array records the index buffer binding and, for each attribute, the vertex
        // buffer bound at the time. Submit refills the same buffer names, so this layout stays
        // valid.
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        auto stride = static_cast<GLsizei>(sizeof(UiVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, pos)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
        glEnableVertexAttribArray(2);
        // Colour bytes are normalised, so 255 arrives as 1.0. The fill byte below is not, so 2
        // arrives as 2.0 and can be compared as a number.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(UiVertex, color)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 1, GL_UNSIGNED_BYTE, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(UiVertex, fill)));
        glBindVertexArray(0);

        // 1 × 1 white for commands that sample nothing.
        glGenTextures(1, &white_);
        glBindTexture(GL_TEXTURE_2D, white_);
        const uint8_t px[4] = {255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        // The default minifying filter needs mipmaps; with a single level the texture would be
        // incomplete and sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        // A texture may die before the backend. The hook drops it from textures_, so Release does
        // not follow a dangling pointer.
        UiTexture::onDestroy = [this](UiTexture& t) { Forget(t); };
        return true;
    }

    ~GlUiBackend() override { Release(); }
    const char* Name() const override { return "gl"; }

    void Submit(const UiDrawList& list) override {
        // Cleared before the early return, so a frame that draws nothing reports zeros.
        last_ = {};
        if (!program_ || list.commands.empty() || list.width <= 0 || list.height <= 0) return;
        // Uploads come before the draws because Sync changes the binding of texture unit 0. The
        // cast is needed since an upload updates the texture's GL id and dirty state.
        for (const UiDrawCommand& c : list.commands)
            for (const UiTexture* t : {c.sprite, c.glyphs})
                if (t) Sync(const_cast<UiTexture&>(*t));

        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, list.width, list.height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_STENCIL_TEST);
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        // Source colours are already multiplied by alpha, hence GL_ONE: white at half alpha leaves
        // the shader as 0.5 and gives 0.5 over black.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_FALSE);
        glUseProgram(program_);
        glUniform2f(uScale_, 2.0f / list.width, 2.0f / list.height);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UiVertex)),
                     list.vertices.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t)),
                     list.indices.data(), GL_STREAM_DRAW);
        for (const UiDrawCommand& c : list.commands) {
            if (!c.indexCount) continue;
            glActiveTexture(GL_TEXTURE0);
            // White stands in for a missing texture on either unit. The fill is chosen per vertex,
            // so one command can mix solid, sprite and glyph triangles.
            glBindTexture(GL_TEXTURE_2D, c.sprite ? c.sprite->backendId : white_);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, c.glyphs ? c.glyphs->backendId : white_);
            if (c.clipped) {
                glEnable(GL_SCISSOR_TEST);
                // Rounding outward keeps partly covered edge pixels: 10.4 to 20.2 becomes 10 to
                // 21, a width of 11. GL rejects negative sizes, so an inverted clip becomes an
                // empty one.
                int x0 = static_cast<int>(std::floor(c.clip.x)), y0 = static_cast<int>(std::floor(c.clip.y));
                int x1 = static_cast<int>(std::ceil(c.clip.XMax())), y1 = static_cast<int>(std::ceil(c.clip.YMax()));
                glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            // The offset is in bytes: first index 6 starts at byte 24.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<uintptr_t>(c.firstIndex) * sizeof(uint32_t)));
            ++last_.drawCalls;
        }
        // A scissor left on would also limit later clears.
        glDisable(GL_SCISSOR_TEST);
        glBindVertexArray(0);
        glUseProgram(0);
        glActiveTexture(GL_TEXTURE0);
        glDepthMask(GL_TRUE);
        last_.vertices = list.vertices.size();
        last_.triangles = list.Triangles();
    }

    // program_ doubles as the sign that Init succeeded, so a second call does nothing. Ids go back
    // to 0, which makes a texture that outlives this backend upload in full if it is drawn again.
    void Release() override {
        if (!program_) return;
        for (UiTexture* t : textures_) {
            glDeleteTextures(1, &t->backendId);
            t->backendId = 0;
        }
        textures_.clear();
        glDeleteTextures(1, &white_);
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ibo_);
        glDeleteVertexArrays(1, &vao_);
        glDeleteProgram(program_);
        program_ = 0;
        UiTexture::onDestroy = nullptr;
    }

private:
    // The GL texture is deleted only when this backend had registered it.
    void Forget(UiTexture& t) {
        if (textures_.erase(&t) && t.backendId) glDeleteTextures(1, &t.backendId);
        t.backendId = 0;
    }

    void Sync(UiTexture& t) {
        bool alpha = t.Format() == UiTextureFormat::Alpha8;
        GLenum format = alpha ? GL_RED : GL_RGBA;
        GLint internal = alpha ? GL_R8 : GL_RGBA8;
        glActiveTexture(GL_TEXTURE0);
        // Alpha8 rows are tightly packed; at the default alignment of 4, a row 5 pixels wide would
        // be read as 8 bytes.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // A resized texture needs new storage, which a partial upload cannot give; it keeps its GL
        // name.
        if (t.backendId == 0 || t.Resized()) {
            if (t.backendId == 0) {
                glGenTextures(1, &t.backendId);
                textures_.insert(&t);
            }
            glBindTexture(GL_TEXTURE_2D, t.backendId);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexImage2D(GL_TEXTURE_2D, 0, internal, t.Width(), t.Height(), 0, format, GL_UNSIGNED_BYTE,
                         t.Pixels().data());
            ++last_.textureUploads;
            last_.uploadedBytes += t.Pixels().size();
            t.ClearDirty();
            return;
        }
        int x, y, w, h;
        t.DirtyRegion(x, y, w, h);
        if (w <= 0 || h <= 0) return;
        glBindTexture(GL_TEXTURE_2D, t.backendId);
        // The dirty rectangle is narrower than the rows in memory, so GL must step by the full
        // width: 10 dirty pixels in a 1024-wide page still advance 1024 per row. The value is
        // reset afterwards, or the next upload would use the wrong step.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, t.Width());
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, format, GL_UNSIGNED_BYTE,
                        t.Row(y) + static_cast<size_t>(x) * t.BytesPerPixel());
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        ++last_.textureUploads;
        last_.uploadedBytes += static_cast<size_t>(w) * h * t.BytesPerPixel();
        t.ClearDirty();
    }

    GLuint program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, white_ = 0;
    GLint uScale_ = -1;
    // Textures that hold a GL id from this backend; not owned.
    std::unordered_set<UiTexture*> textures_;
};
}   // namespace

// Null when the shaders do not compile or link.
std::unique_ptr<UiBackend> CreateGlUiBackend() {
    KeepGlDriverResident();
    auto b = std::make_unique<GlUiBackend>();
    if (!b->Init()) return nullptr;
    return b;
}
