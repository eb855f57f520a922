// Shaders: what the loader makes of a source (includes, render state, defaults, uniforms),
// and compile errors that name the file and line where they are.
#include "engine/render/Shader.h"

#include "RenderFixture.h"
#include "engine/render/Camera.h"
#include "engine/scene/Resources.h"

namespace {
// The vertex stage for most cases here. Its matrices come from the include, so each load with it
// resolves an include as well.
const char* kVert = R"(#include "common.glsl"
in vec3 qb_Position;
void main() { gl_Position = qb_ViewProj * (qb_Model * vec4(qb_Position, 1.0)); }
)";

// Points the content folder at the render fixtures for one test.
struct FixtureContent {
    // `saved` is a copy, so the old path survives the change. The destructor restores it even when
    // a failed ASSERT leaves the test early.
    FixtureContent() : saved(Resources::ContentDir()) {
        Resources::SetContentDir(std::string(QB_TEST_DIR) + "/fixtures/render");
    }
    ~FixtureContent() { Resources::SetContentDir(saved); }
    std::string saved;
};
}  // namespace

// Nothing is compiled here: state, defaults and property names are read from the source text, so
// the test runs without a GL context.
TEST(Shader, PragmasSetRenderStateAndDefaultsAndLeaveTheSource) {
    auto s = Shader::FromSource("fx", kVert, R"(
#pragma qb blend additive
#pragma qb zwrite off
#pragma qb cull off
#pragma qb queue 3100
#pragma qb default _Strength 0.5
#pragma qb default _Tint 1 0.5 0.25 1
#pragma qb default _Mask black
uniform float _Strength;
uniform vec4 _Tint;
uniform sampler2D _Mask;
out vec4 qb_FragColor;
void main() { qb_FragColor = _Tint * _Strength * texture(_Mask, vec2(0.0)); }
)");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->State().blend, BlendMode::Additive);
    EXPECT_FALSE(s->State().zwrite);
    EXPECT_EQ(s->State().cull, CullMode::Off);
    EXPECT_EQ(s->State().queue, 3100);
    // The form of a default follows its values: one number is a float, four are a vector, and a
    // word such as `black` names a built-in texture.
    EXPECT_FLOAT_EQ(s->Defaults().GetFloat("_Strength"), 0.5f);
    EXPECT_EQ(s->Defaults().GetVector("_Tint"), glm::vec4(1, 0.5f, 0.25f, 1));
    EXPECT_EQ(s->Defaults().GetTexture("_Mask"), Shader::BlackTexture());
    EXPECT_TRUE(s->HasProperty("_Tint"));
    EXPECT_TRUE(s->HasProperty("qb_ViewProj")) << "uniforms of included files count";
    EXPECT_EQ(s->Fragment().source.find("#pragma qb"), std::string::npos);
    // A search with rfind from position 0 can match only at the start, so this asks whether the
    // source begins with the version line. GLSL wants that line before any other code.
    EXPECT_EQ(s->Fragment().source.rfind("#version 300 es\n", 0), 0u);
}

TEST(Shader, LoaderRefusesOtherDialectsAndBadStateNamingTheLine) {
    struct Case { const char* frag; const char* message; };
    for (auto [frag, message] : {
             Case{"#version 310 es\nvoid main() {}\n", "shaders/bad.frag:1: only GLSL ES 3.00"},
             {"\n\n#pragma qb blend sometimes\nvoid main() {}\n", "shaders/bad.frag:3: unknown blend mode"},
             {"#include \"nowhere.glsl\"\n", "shaders/bad.frag:1: cannot read include"},
             {"\n#pragma qb default _X one\n", "shaders/bad.frag:2: default of _X"},
         }) {
        // A fresh capture for each case, so that a message from an earlier one cannot satisfy the
        // check.
        LogCapture log;
        EXPECT_EQ(Shader::FromSource("bad", kVert, frag), nullptr) << frag;
        EXPECT_TRUE(log.Contains(message)) << (log.Lines().empty() ? "no log" : log.Lines().back());
    }
}

TEST(Shader, MissingShaderLogsAndDrawsWithTheErrorShader) {
    LogCapture log;
    Shader* s = Shader::Find("no_such_shader");
    // Find returns the shared error shader and not null, so a material made from the result can
    // still draw.
    EXPECT_EQ(s, Shader::ErrorShader());
    EXPECT_TRUE(log.Contains("cannot read shaders/no_such_shader.vert"));
}

class ShaderCompile : public RenderFixture {};

TEST_F(ShaderCompile, ErrorsNameTheFileAndLine) {
    UseGl();
    auto s = Shader::FromSource("broken", kVert, "out vec4 qb_FragColor;\nvoid main() {\n    qb_FragColor = vec4(1.0) +;\n}\n");
    ASSERT_TRUE(s);
    LogCapture log;
    EXPECT_FALSE(s->Compile());
    EXPECT_TRUE(s->Broken());
    EXPECT_THAT(s->Error(), ::testing::HasSubstr("shaders/broken.frag:3: error"));
    EXPECT_TRUE(log.Contains("shader \"broken\" does not compile"));

    // An error inside an included file names that file and its own line.
    FixtureContent content;
    // Includes nothing, so bad_include.glsl is the only file this shader looks for in the fixture
    // folder.
    const char* plainVert = "in vec3 qb_Position;\nvoid main() { gl_Position = vec4(qb_Position, 1.0); }\n";
    auto inc = Shader::FromSource("usesBad", plainVert, "#include \"bad_include.glsl\"\nout vec4 qb_FragColor;\nvoid main() { qb_FragColor = Shade(); }\n");
    ASSERT_TRUE(inc);
    EXPECT_FALSE(inc->Compile());
    EXPECT_THAT(inc->Error(), ::testing::HasSubstr("shaders/bad_include.glsl:4: error")) << inc->Error();
}

// The test never calls Compile itself: the failure comes up while the frame is drawn, and the mesh
// appears in magenta instead of vanishing.
TEST_F(ShaderCompile, BrokenShaderDrawsMagenta) {
    UseGl();
    auto s = Shader::FromSource("broken", kVert, "void main() { nonsense; }\n");
    ASSERT_TRUE(s);
    auto* m = Keep(std::make_unique<Material>(s.get()));
    auto* cam = AddCamera({0, 10, 0}, {0, 0, 0}, true);
    cam->orthographicSize = 1;
    AddMesh("P", Plane(1), m);
    LogCapture log;
    Frame();
    // The square lies around the origin, so the pixel of that point is sure to be on it.
    glm::vec3 p = cam->WorldToScreenPoint({0, 0, 0});
    EXPECT_THAT(ReadScreen().At(int(p.x), int(p.y)), Rgb(glm::ivec4(255, 0, 255, 255)));
    EXPECT_EQ(log.Warnings(), 1) << "one warning, not one per frame";
    // The second frame draws the same broken shader. The count must stay at 1, so the failure has
    // to be remembered.
    Frame();
    EXPECT_EQ(log.Warnings(), 1);
}

TEST_F(ShaderCompile, EveryContentShaderCompiles) {
    UseGl();
    for (const char* name : {"lit", "unlit", "particle", "particleAdd", "overlay", "shadow", "blit", "post", "decal"}) {
        Shader* s = Shader::Find(name);
        // A missing file yields the error shader, which could compile and pass the next check, so
        // it is ruled out first. A new content shader has to be added to the list by hand.
        EXPECT_NE(s, Shader::ErrorShader()) << name;
        EXPECT_TRUE(s->Compile()) << name << ": " << s->Error();
    }
}
