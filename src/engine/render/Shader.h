#pragma once
// Shader programs, GLSL ES 3.00 only, read from content/shaders/: NAME.vert and NAME.frag.
// The loader puts "#version 300 es" and the precision lines in front (a file must not carry
// its own #version), resolves `#include "file"` from the same folder, and reads render state
// from pragma lines, which it removes:
//     #pragma qb blend off|alpha|premultiplied|additive|multiply
//     #pragma qb zwrite on|off        #pragma qb ztest lequal|less|always
//     #pragma qb cull back|front|off  #pragma qb queue opaque|transparent|overlay|<number>
//     #pragma qb shadowcaster on|off        #pragma qb offset FACTOR UNITS  (depth offset)
//     #pragma qb default NAME x [y z w]     #pragma qb default NAME white|black   (textures)
// Compile errors are reported as "shaders/NAME.frag:LINE: message", with the line of the file
// (or included file) that holds it.
//
// Vertex inputs are bound by name: qb_Position, qb_Normal, qb_Tangent, qb_Color, qb_Uv0..qb_Uv3.
// Uniforms whose names begin with "qb_" are the renderer's (matrices, camera, lights, shadows);
// every other uniform is a property, taken from the draw's property block, then its material,
// then the shader's declared default, then the global values (names beginning with "_QB_" by
// convention), else zero (white for textures).
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/GpuHandle.h"
#include "engine/render/PropertySheet.h"

enum class BlendMode : int32_t { Off = 0, Alpha = 1, Premultiplied = 2, Additive = 3, Multiply = 4 };
enum class CullMode : int32_t { Back = 0, Front = 1, Off = 2 };
enum class DepthTest : int32_t { LessEqual = 0, Less = 1, Always = 2 };

namespace RenderQueue {
inline constexpr int Opaque = 2000;
inline constexpr int AlphaTest = 2450;
inline constexpr int Transparent = 3000;   ///< from here on drawn back to front
inline constexpr int Overlay = 4000;
}  // namespace RenderQueue

struct RenderState {
    BlendMode blend = BlendMode::Off;
    CullMode cull = CullMode::Back;
    DepthTest ztest = DepthTest::LessEqual;
    bool zwrite = true;
    int queue = RenderQueue::Opaque;
    bool shadowCaster = true;
    float offsetFactor = 0, offsetUnits = 0;   ///< depth offset: slope factor and constant units
    bool operator==(const RenderState&) const = default;
};

/// One uniform as declared in the source.
struct ShaderUniform {
    std::string name;
    std::string type;   ///< GLSL type: float, vec4, mat4, sampler2D, …
    int arraySize = 0;  ///< 0: not an array
    int id = -1;        ///< ShaderProperty id of the name
};

/// One stage after preprocessing, with the map back to the files it came from.
struct ShaderStage {
    struct Span {
        int firstLine;          ///< first line (1-based) in `source`
        std::string file;       ///< "shaders/lit.frag"
        int fileLine;           ///< its line in that file
        int count;
    };
    std::string source;
    std::vector<Span> spans;
    /// "shaders/lit.frag:12" for a line of `source`; "?" when it lies in the loader's header.
    std::string Where(int line) const;
    /// A driver's compile log with its line numbers turned into file:line.
    std::string Explain(std::string_view log) const;
};

class Shader : public Lifetime {
public:
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    /// The shader of content/shaders/NAME.*, loaded once per process. Never null: a shader that
    /// cannot be read or compiled is logged and draws in the error colour (magenta).
    static Shader* Find(const std::string& name);
    /// A shader from source texts (tests, shaders built in code). `file` names the pair in
    /// messages ("shaders/broken" gives "shaders/broken.frag:3: …"). Includes still come from
    /// content/shaders/. Null (logged) when preprocessing fails.
    static std::unique_ptr<Shader> FromSource(const std::string& name, std::string_view vertex,
                                              std::string_view fragment, const std::string& file = "");
    /// The magenta shader used in place of broken ones.
    static Shader* ErrorShader();
    /// Forgets every loaded shader (tests; the content folder changed).
    static void UnloadAll();

    const std::string& Name() const { return name_; }
    const RenderState& State() const { return state_; }
    const ShaderStage& Vertex() const { return vertex_; }
    const ShaderStage& Fragment() const { return fragment_; }
    const std::vector<ShaderUniform>& Uniforms() const { return uniforms_; }
    /// Property ids of the texture properties it samples (not the renderer's own).
    const std::vector<int>& Samplers() const { return samplers_; }
    bool UsesCookies() const { return usesCookies_; }
    /// Creation order, for stable draw sorting.
    uint64_t Serial() const { return serial_; }
    bool HasProperty(std::string_view name) const;

    /// Values of properties that neither the block nor the material set, from
    /// "#pragma qb default NAME x [y z w]" or "#pragma qb default NAME white|black" (textures).
    const PropertySheet& Defaults() const { return defaults_; }

    /// Compiles now when a device runs (it would otherwise on first draw). False when it does
    /// not compile; Error() then says why.
    bool Compile() const;
    bool Broken() const { return broken_; }
    const std::string& Error() const { return error_; }
    GpuHandle& Gpu() const { return gpu_; }

    // Global values every shader can read.
    static void SetGlobalFloat(std::string_view name, float v);
    static void SetGlobalVector(std::string_view name, glm::vec4 v);
    static void SetGlobalColor(std::string_view name, glm::vec4 v);
    static void SetGlobalMatrix(std::string_view name, const glm::mat4& v);
    static void SetGlobalTexture(std::string_view name, const Texture* t);
    static float GetGlobalFloat(std::string_view name);
    static glm::vec4 GetGlobalVector(std::string_view name);
    static const Texture* GetGlobalTexture(std::string_view name);
    static PropertySheet& Globals();

    /// Set by the device after a compile.
    void SetCompileResult(bool ok, std::string error) const;

    /// The 1×1 textures that "white" and "black" defaults stand for.
    static const Texture* WhiteTexture();
    static const Texture* BlackTexture();

private:
    Shader() = default;
    static std::unique_ptr<Shader> Build(const std::string& name, std::string_view vertex, std::string_view fragment,
                                         const std::string& vertFile, const std::string& fragFile);

    std::string name_;
    ShaderStage vertex_, fragment_;
    RenderState state_;
    std::vector<ShaderUniform> uniforms_;
    std::vector<int> samplers_;
    bool usesCookies_ = false;
    uint64_t serial_ = 0;
    PropertySheet defaults_;
    mutable bool broken_ = false;
    mutable std::string error_;
    mutable GpuHandle gpu_;
};
