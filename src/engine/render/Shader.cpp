#include "engine/render/Shader.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <regex>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/render/RenderDevice.h"
#include "engine/scene/Resources.h"

namespace {
// A stage's own file runs at depth 0, so a chain of eight nested includes passes and a ninth
// fails.
constexpr int kMaxIncludeDepth = 8;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The words are views into `s`, so the text behind it must outlive the result. Runs of blanks give
// no empty words.
std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// These lines come first in each stage because #version must precede everything else. The fragment
// stage names sampler precisions too, since GLSL ES 3.00 gives sampler2DShadow no default.
const char* HeaderFor(bool vertex) {
    return vertex ? "#version 300 es\n"
                    "precision highp float;\n"
                    "precision highp int;\n"
                    "#define QB_VERTEX 1\n"
                  : "#version 300 es\n"
                    "precision highp float;\n"
                    "precision highp int;\n"
                    "precision highp sampler2D;\n"
                    "precision highp sampler2DShadow;\n"
                    "#define QB_FRAGMENT 1\n";
}

// Works on one stage. `state` and `defaults` point into the Shader being built and must be set
// before Run; `included` is per stage, so both stages can include the same file.
struct Preprocessor {
    ShaderStage stage;
    RenderState* state = nullptr;
    PropertySheet* defaults = nullptr;
    std::vector<std::string> included;
    std::string error;
    // Number, from 1, that the next emitted line will have in the output, which is the number a
    // driver reports.
    int nextLine = 1;

    void Emit(std::string_view text, const std::string& file, int fileLine) {
        stage.source.append(text);
        stage.source.push_back('\n');
        auto& spans = stage.spans;
        // Header lines pass an empty file name: they get no span but still advance nextLine.
        if (!file.empty()) {
            if (!spans.empty() && spans.back().file == file && spans.back().fileLine + spans.back().count == fileLine &&
                spans.back().firstLine + spans.back().count == nextLine)
                ++spans.back().count;
            else
                spans.push_back({nextLine, file, fileLine, 1});
        }
        ++nextLine;
    }

    void Header(const char* text) {
        std::string_view h(text);
        while (!h.empty()) {
            size_t nl = h.find('\n');
            Emit(h.substr(0, nl), "", 0);
            h.remove_prefix(nl == std::string_view::npos ? h.size() : nl + 1);
        }
    }

    // Returns false so that a caller can report and stop in one statement; the first message is
    // the one kept.
    bool Fail(const std::string& file, int line, const std::string& message) {
        if (error.empty()) error = fmt::format("{}:{}: {}", file, line, message);
        return false;
    }

    // Takes a name and one to four values, with w[0] being the word "default". One number is
    // stored as a float, two to four as a vector whose remaining parts stay 0: "default NAME 1
    // 0.5" stores (1, 0.5, 0, 0).
    bool Default(const std::vector<std::string_view>& w, const std::string& file, int line) {
        if (w.size() < 3 || w.size() > 6) return Fail(file, line, "a default wants \"#pragma qb default NAME VALUES\"");
        std::string name(w[1]);
        // Tested before the numbers are parsed, as these two words would fail there.
        if (w.size() == 3 && (w[2] == "white" || w[2] == "black")) {
            defaults->SetTexture(name, w[2] == "white" ? Shader::WhiteTexture() : Shader::BlackTexture());
            return true;
        }
        glm::vec4 v{0};
        for (size_t i = 2; i < w.size(); ++i) {
            float f = 0;
            auto [p, ec] = std::from_chars(w[i].data(), w[i].data() + w[i].size(), f);
            // The whole word must be used up, so "1.0f" is refused rather than read as 1.
            if (ec != std::errc() || p != w[i].data() + w[i].size())
                return Fail(file, line, fmt::format("default of {}: \"{}\" is not a number", name, w[i]));
            v[static_cast<int>(i - 2)] = f;
        }
        if (w.size() == 3)
            defaults->SetFloat(name, v.x);
        else
            defaults->SetVector(name, v);
        return true;
    }

    // `rest` is the text after "qb". The forms "default" and "offset" are handled first because
    // they take more words than the KEY VALUE pair demanded further down.
    bool Pragma(std::string_view rest, const std::string& file, int line) {
        auto w = Words(rest);
        if (!w.empty() && w[0] == "default") return Default(w, file, line);
        if (!w.empty() && w[0] == "offset") {
            float f[2];
            for (size_t i = 0; i < 2; ++i) {
                // A missing word becomes an empty view, which from_chars rejects, so w is not read
                // past its end.
                std::string_view x = i + 1 < w.size() ? w[i + 1] : std::string_view();
                auto [p, ec] = std::from_chars(x.data(), x.data() + x.size(), f[i]);
                if (w.size() != 3 || ec != std::errc() || p != x.data() + x.size())
                    return Fail(file, line, "a depth offset wants \"#pragma qb offset FACTOR UNITS\"");
            }
            state->offsetFactor = f[0];
            state->offsetUnits = f[1];
            return true;
        }
        if (w.size() != 2) return Fail(file, line, "render state wants \"#pragma qb KEY VALUE\"");
        auto key = w[0], value = w[1];
        // The comma expressions set the flag and then return true, which means the value was
        // understood, even when the flag itself is set to false.
        auto onOff = [&](bool& out) {
            if (value == "on") return out = true, true;
            if (value == "off") return out = false, true;
            return Fail(file, line, fmt::format("\"{}\" wants on or off, not \"{}\"", key, value));
        };
        if (key == "blend") {
            static const std::map<std::string_view, BlendMode> modes = {
                {"off", BlendMode::Off}, {"alpha", BlendMode::Alpha}, {"premultiplied", BlendMode::Premultiplied},
                {"additive", BlendMode::Additive}, {"multiply", BlendMode::Multiply}};
            auto it = modes.find(value);
            if (it == modes.end()) return Fail(file, line, fmt::format("unknown blend mode \"{}\"", value));
            state->blend = it->second;
            return true;
        }
        if (key == "cull") {
            if (value == "back") return state->cull = CullMode::Back, true;
            if (value == "front") return state->cull = CullMode::Front, true;
            if (value == "off") return state->cull = CullMode::Off, true;
            return Fail(file, line, fmt::format("unknown cull mode \"{}\"", value));
        }
        if (key == "ztest") {
            if (value == "lequal") return state->ztest = DepthTest::LessEqual, true;
            if (value == "less") return state->ztest = DepthTest::Less, true;
            if (value == "always") return state->ztest = DepthTest::Always, true;
            return Fail(file, line, fmt::format("unknown depth test \"{}\"", value));
        }
        if (key == "zwrite") return onOff(state->zwrite);
        if (key == "shadowcaster") return onOff(state->shadowCaster);
        if (key == "queue") {
            if (value == "opaque") return state->queue = RenderQueue::Opaque, true;
            if (value == "alphatest") return state->queue = RenderQueue::AlphaTest, true;
            if (value == "transparent") return state->queue = RenderQueue::Transparent, true;
            if (value == "overlay") return state->queue = RenderQueue::Overlay, true;
            int q = 0;
            auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), q);
            // A plain number from 0 to 5000 is also a queue, for draws that must go between the
            // named ones; 5001 or "10x" is an error.
            if (ec == std::errc() && p == value.data() + value.size() && q >= 0 && q <= 5000)
                return state->queue = q, true;
            return Fail(file, line, fmt::format("unknown queue \"{}\"", value));
        }
        return Fail(file, line, fmt::format("unknown render state \"{}\"", key));
    }

    // Feeds the text to Line one line at a time, counting from 1, and stops at the first failure.
    // Text that ends in a newline yields one more, empty line.
    bool Run(std::string_view text, const std::string& file, int depth) {
        int fileLine = 0;
        size_t pos = 0;
        for (;;) {
            size_t nl = text.find('\n', pos);
            std::string_view raw = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
            ++fileLine;
            if (!Line(raw, file, fileLine, depth)) return false;
            if (nl == std::string_view::npos) break;
            pos = nl + 1;
        }
        return true;
    }

    // Handles one source line. A directive consumed here leaves an empty line in its place, so the
    // lines after it keep their distance and the spans stay unbroken.
    bool Line(std::string_view raw, const std::string& file, int fileLine, int depth) {
            std::string_view line = Trim(raw);
            if (line.starts_with("#include")) {
                auto rest = Trim(line.substr(8));
                if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"')
                    return Fail(file, fileLine, "#include wants a quoted file name");
                std::string name(rest.substr(1, rest.size() - 2));
                // Checked before the search for repeats, so even a file already included fails at
                // this depth.
                if (depth >= kMaxIncludeDepth) return Fail(file, fileLine, "includes nested too deep");
                Emit("", file, fileLine);
                // A repeated include adds nothing, so headers need no guards of their own.
                if (std::find(included.begin(), included.end(), name) != included.end()) return true;
                // Recorded before the file is run: a file that includes itself, directly or
                // through another, then finds its name here and the recursion ends.
                included.push_back(name);
                auto body = Resources::ReadContentFile("shaders/" + name);
                if (!body) return Fail(file, fileLine, fmt::format("cannot read include \"{}\"", name));
                // The body's lines carry their own file name. When the outer file goes on, Emit
                // sees a different file and opens a new span.
                if (!Run(*body, "shaders/" + name, depth + 1)) return false;
                return true;
            }
            if (line.starts_with("#version")) {
                if (Words(line.substr(8)) != std::vector<std::string_view>{"300", "es"})
                    return Fail(file, fileLine, "only GLSL ES 3.00 is supported (\"#version 300 es\")");
                Emit("", file, fileLine);   // the loader writes the version line itself
                return true;
            }
            if (line.starts_with("#pragma")) {
                auto rest = Trim(line.substr(7));
                if (rest.starts_with("qb ") || rest.starts_with("qb\t")) {
                    if (!Pragma(rest.substr(3), file, fileLine)) return false;
                    Emit("", file, fileLine);
                    return true;
                }
            }
            // The untrimmed line is written, which keeps the driver's column numbers true to the
            // file.
            Emit(raw, file, fileLine);
            return true;
    }
};

// Reads declarations from the preprocessed text line by line, so uniforms from includes are found
// too. It matches one uniform per line, ended by a semicolon on that line, and does not evaluate
// #if, so declarations in inactive branches are listed as well.
void ParseUniforms(const std::string& source, std::vector<ShaderUniform>& out) {
    static const std::regex decl(
        R"(^\s*uniform\s+(?:(?:lowp|mediump|highp)\s+)?(\w+)\s+(\w+)\s*(?:\[\s*(\w+)\s*\])?\s*;)");
    std::map<std::string, int> defines;
    static const std::regex define(R"(^\s*#\s*define\s+(\w+)\s+(\d+)\s*$)");
    std::istringstream in(source);
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_search(line, m, define)) {
            // Integer defines are kept because array sizes may use them: after "#define N 4",
            // "uniform vec4 a[N];" gets size 4. The define has to come before its use.
            defines[m[1]] = std::stoi(m[2]);
            continue;
        }
        if (!std::regex_search(line, m, decl)) continue;
        ShaderUniform u;
        u.type = m[1];
        u.name = m[2];
        if (m[3].matched) {
            std::string n = m[3];
            if (auto it = defines.find(n); it != defines.end())
                u.arraySize = it->second;
            else if (!n.empty() && std::isdigit(static_cast<unsigned char>(n[0])))
                u.arraySize = std::stoi(n);
            else
                u.arraySize = -1;
        }
        u.id = ShaderProperty::Id(u.name);
        // Build calls this for both stages with the same list, so a uniform declared in both
        // appears once, as the vertex stage declared it.
        bool seen = std::any_of(out.begin(), out.end(), [&](const ShaderUniform& o) { return o.name == u.name; });
        if (!seen) out.push_back(std::move(u));
    }
}

// Owns the shaders that Find loads. A null entry marks a name whose load failed.
std::map<std::string, std::unique_ptr<Shader>>& Cache() {
    static std::map<std::string, std::unique_ptr<Shader>> shaders;
    return shaders;
}

PropertySheet& GlobalSheet() {
    static PropertySheet sheet;
    return sheet;
}

// Needs nothing but the position and two matrices, and paints plain magenta, so it does not depend
// on any material value or content file.
const char* kErrorVertex = R"(
uniform mat4 qb_Model;
uniform mat4 qb_ViewProj;
in vec3 qb_Position;
void main() { gl_Position = qb_ViewProj * qb_Model * vec4(qb_Position, 1.0); }
)";
const char* kErrorFragment = R"(
out vec4 qb_FragColor;
void main() { qb_FragColor = vec4(1.0, 0.0, 1.0, 1.0); }
)";
}  // namespace

std::string ShaderStage::Explain(std::string_view log) const {
    // Drivers write "0:LINE(COLUMN): error: …" (Mesa) or "ERROR: 0:LINE: …"; both become
    // "FILE:LINE: error: …". Lines they do not place are kept as they are.
    static const std::regex located(R"((?:ERROR:\s*)?\d+:(\d+)(?:\(\d+\))?:\s*(.*))");
    std::string out;
    size_t pos = 0;
    while (pos < log.size()) {
        size_t nl = log.find('\n', pos);
        std::string line(log.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos));
        pos = nl == std::string_view::npos ? log.size() : nl + 1;
        if (Trim(line).empty()) continue;
        std::smatch m;
        if (std::regex_search(line, m, located)) {
            std::string rest = m[2];
            // The "ERROR:" form loses its prefix in the match, so the word is put back to give
            // both forms the same look.
            if (!rest.starts_with("error") && !rest.starts_with("warning")) rest = "error: " + rest;
            line = Where(std::stoi(m[1])) + ": " + rest;
        }
        if (!out.empty()) out += '\n';
        out += line;
    }
    return out;
}

// Maps an output line back to "file:line". Header lines have no span and give "?".
std::string ShaderStage::Where(int line) const {
    for (auto& s : spans)
        if (line >= s.firstLine && line < s.firstLine + s.count)
            return fmt::format("{}:{}", s.file, s.fileLine + (line - s.firstLine));
    return "?";
}

Shader::~Shader() { ReleaseGpuHandle(gpu_); }

// Returns null, after a warning, when either stage fails to preprocess. Nothing is compiled here;
// the file names serve messages and line spans.
std::unique_ptr<Shader> Shader::Build(const std::string& name, std::string_view vertex, std::string_view fragment,
                                      const std::string& vertFile, const std::string& fragFile) {
    std::unique_ptr<Shader> s(new Shader());
    s->name_ = name;
    Preprocessor v, f;
    v.state = f.state = &s->state_;
    v.defaults = f.defaults = &s->defaults_;
    v.Header(HeaderFor(true));
    f.Header(HeaderFor(false));
    if (!v.Run(vertex, vertFile, 0)) {
        QB_WARN("Render", "shader \"{}\": {}", name, v.error);
        return nullptr;
    }
    if (!f.Run(fragment, fragFile, 0)) {
        QB_WARN("Render", "shader \"{}\": {}", name, f.error);
        return nullptr;
    }
    s->vertex_ = std::move(v.stage);
    s->fragment_ = std::move(f.stage);
    ParseUniforms(s->vertex_.source, s->uniforms_);
    ParseUniforms(s->fragment_.source, s->uniforms_);
    for (auto& u : s->uniforms_) {
        // The type must match exactly, which leaves sampler2DShadow and other sampler types out of
        // samplers_.
        if (u.type != "sampler2D") continue;
        // Tested before the prefix check because the cookie samplers start with "qb_" too; other
        // "qb_" samplers are left out of the list.
        if (u.name == "qb_Cookie0" || u.name == "qb_Cookie1")
            s->usesCookies_ = true;
        else if (!u.name.starts_with("qb_"))
            s->samplers_.push_back(u.id);
    }
    static uint64_t serial = 0;
    // Counts from 1 and is never reused, so a shader loaded again under the same name can be told
    // from the earlier one.
    s->serial_ = ++serial;
    return s;
}

// Builds from text in memory. The result belongs to the caller and does not enter the cache, so
// Find will not return it. Without `file`, a shader named "Glow" reports its errors under
// "shaders/Glow.vert" and "shaders/Glow.frag".
std::unique_ptr<Shader> Shader::FromSource(const std::string& name, std::string_view vertex, std::string_view fragment,
                                           const std::string& file) {
    std::string base = file.empty() ? "shaders/" + name : file;
    return Build(name, vertex, fragment, base + ".vert", base + ".frag");
}

// Built on first use and held outside the cache, so UnloadAll leaves it in place.
Shader* Shader::ErrorShader() {
    static std::unique_ptr<Shader> error = Build("Error", kErrorVertex, kErrorFragment, "error.vert", "error.frag");
    return error.get();
}

// Returns a pointer the cache owns, valid until UnloadAll. A source that cannot be read or
// preprocessed gives the error shader; one that fails to compile is still returned itself, marked
// broken.
Shader* Shader::Find(const std::string& name) {
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end()) return it->second ? it->second.get() : ErrorShader();
    auto vert = Resources::ReadContentFile("shaders/" + name + ".vert");
    auto frag = Resources::ReadContentFile("shaders/" + name + ".frag");
    std::unique_ptr<Shader> s;
    // Names the stage that could not be read, or "vert" when both are missing.
    if (!vert || !frag)
        QB_WARN("Render", "shader \"{}\": cannot read shaders/{}.{}; drawing in the error colour", name, name,
                vert ? "frag" : "vert");
    else
        s = Build(name, *vert, *frag, "shaders/" + name + ".vert", "shaders/" + name + ".frag");
    Shader* raw = s.get();
    // Failures are stored as null as well, so a bad name is read and warned about once, not at
    // each call.
    cache[name] = std::move(s);
    if (!raw) return ErrorShader();
    // Compiling now brings errors into the log at load time. Without a device this does nothing.
    raw->Compile();
    return raw;
}

// Destroys the cached shaders, so pointers from Find must be dropped first. Failed names are
// forgotten too, and the next Find reads their files again.
void Shader::UnloadAll() { Cache().clear(); }

bool Shader::HasProperty(std::string_view name) const {
    return std::any_of(uniforms_.begin(), uniforms_.end(), [&](const ShaderUniform& u) { return u.name == name; });
}

// True without a device means not yet known rather than compiled. Otherwise the answer is the
// broken_ flag, which SetCompileResult writes.
bool Shader::Compile() const {
    RenderDevice* d = RenderDevice::Current();
    if (!d) return true;   // nothing to compile for yet
    d->PrepareShader(*this);
    return !broken_;
}

// Stores the outcome and its text in both cases, but logs only a failure.
void Shader::SetCompileResult(bool ok, std::string error) const {
    broken_ = !ok;
    error_ = std::move(error);
    if (broken_) QB_WARN("Render", "shader \"{}\" does not compile; drawing in the error colour:\n{}", name_, error_);
}

// These setters and getters all work on the single sheet that Globals hands out by reference, so a
// change there is seen here as well.
void Shader::SetGlobalFloat(std::string_view name, float v) { GlobalSheet().SetFloat(name, v); }
void Shader::SetGlobalVector(std::string_view name, glm::vec4 v) { GlobalSheet().SetVector(name, v); }
void Shader::SetGlobalColor(std::string_view name, glm::vec4 v) { GlobalSheet().SetColor(name, v); }
void Shader::SetGlobalMatrix(std::string_view name, const glm::mat4& v) { GlobalSheet().SetMatrix(name, v); }
void Shader::SetGlobalTexture(std::string_view name, const Texture* t) { GlobalSheet().SetTexture(name, t); }
float Shader::GetGlobalFloat(std::string_view name) { return GlobalSheet().GetFloat(name); }
glm::vec4 Shader::GetGlobalVector(std::string_view name) { return GlobalSheet().GetVector(name); }
const Texture* Shader::GetGlobalTexture(std::string_view name) { return GlobalSheet().GetTexture(name); }
PropertySheet& Shader::Globals() { return GlobalSheet(); }

namespace {
// One texel is enough, as any coordinate then reads the same colour.
std::unique_ptr<Texture> Solid(Color32 c, const char* name) {
    auto t = std::make_unique<Texture>(1, 1, TextureFormat::RGBA8, false, name);
    t->Fill(c);
    t->filter = FilterMode::Point;
    return t;
}
}  // namespace

// Created on first use and kept for the rest of the run, so a default that points to it stays
// valid across UnloadAll.
const Texture* Shader::WhiteTexture() {
    static auto t = Solid({255, 255, 255, 255}, "White");
    return t.get();
}

const Texture* Shader::BlackTexture() {
    // Black but opaque: alpha is 255, so a shader that reads alpha gets 1.
    static auto t = Solid({0, 0, 0, 255}, "Black");
    return t.get();
}
