// Meshes and textures on the CPU: what they keep, what they refuse, what they derive.
#include "RenderFixture.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

// For the first triangle (0, 0, 1) × (1, 0, 1) is (0, 1, 0), and the second gives the same. The
// two vertices they share therefore average to exactly +y, and the normals can be compared without
// a margin.
TEST(Mesh, DerivedNormalsBoundsAndTangentsOfAQuad) {
    Mesh m("Quad");
    const glm::vec3 v[] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
    const glm::vec2 uv[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const uint32_t t[] = {0, 1, 2, 0, 2, 3};   // (b − a) × (c − a) points up
    m.SetVertices(v);
    m.SetUvs(0, uv);
    m.SetTriangles(std::span<const uint32_t>(t));
    m.RecalculateNormals();
    m.RecalculateBounds();
    m.RecalculateTangents();
    for (auto& n : m.Normals()) EXPECT_EQ(n, glm::vec3(0, 1, 0));
    EXPECT_EQ(m.GetBounds().Min(), glm::vec3(0));
    EXPECT_EQ(m.GetBounds().Max(), glm::vec3(1, 0, 1));
    // From vertex 0 to vertex 3 u grows from 0 to 1 along x, so the tangent is +x. Its w is only a
    // sign, and the test accepts either one.
    for (auto& tan : m.Tangents()) {
        EXPECT_NEAR(glm::length(glm::vec3(tan) - glm::vec3(1, 0, 0)), 0, 1e-5f) << "along +u";
        EXPECT_EQ(std::abs(tan.w), 1.0f);
    }
    // The version counts changes to the mesh. It is taken before the clone, so the check covers
    // both the cloning and the edit of the copy.
    uint64_t before = m.Version();
    auto copy = m.Clone("Copy");
    copy->SetColors(std::vector<Color32>(4, Color32{1, 2, 3, 4}));
    EXPECT_EQ(m.Version(), before) << "changing a copy leaves the original";
    EXPECT_TRUE(m.Colors().empty());
    EXPECT_EQ(copy->Triangles(), m.Triangles());
    EXPECT_EQ(copy->name, "Copy");
}

TEST(Mesh, RefusesBrokenIndexListsAndKeepsSubmeshesApart) {
    Mesh m("Parts");
    const glm::vec3 v[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.SetVertices(v);
    const uint32_t ok[] = {0, 1, 2};
    const uint32_t ragged[] = {0, 1};
    LogCapture log;
    // Filling submesh 1 first makes the count 2 and leaves submesh 0 empty.
    m.SetTriangles(std::span<const uint32_t>(ok), 1);
    EXPECT_EQ(m.SubMeshCount(), 2);
    m.SetTriangles(std::span<const uint32_t>(ragged), 0);
    EXPECT_TRUE(m.Triangles(0).empty());
    EXPECT_TRUE(log.Contains("not a whole number of triangles"));
    // Signed indices have their own overload, where −1 can be refused; read as unsigned it would
    // be a huge index.
    const int32_t negative[] = {0, -1, 2};
    m.SetTriangles(std::span<const int32_t>(negative), 0);
    EXPECT_TRUE(m.Triangles(0).empty());
    // The triangle of submesh 1 is the one left: the two refused lists for submesh 0 did not touch
    // it.
    EXPECT_EQ(m.TriangleCount(), 1);
    EXPECT_TRUE(m.Triangles(5).empty()) << "a submesh that does not exist is empty";
}

// RG8 takes two bytes a texel, so 3 × 2 texels need 12 bytes. On reading, the missing blue comes
// back as 0 and the missing alpha as 255.
TEST(Texture, TexelsByFormatAndRefusedData) {
    Texture rg(3, 2, TextureFormat::RG8, false, "RoomLights");
    EXPECT_EQ(rg.PixelData().size(), 3u * 2 * 2);
    rg.SetPixel(2, 1, {255, 46, 99, 99});
    EXPECT_EQ(rg.GetPixel(2, 1), (Color32{255, 46, 0, 255})) << "two channels kept";
    rg.SetPixel(9, 9, {1, 1, 1, 1});   // outside: ignored
    // Taken after the pixel writes, so only the refused data could still change it. An unchanged
    // version means a refused array does not pass for new texels.
    uint64_t v = rg.Version();
    LogCapture log;
    std::vector<uint8_t> wrong(5);
    EXPECT_FALSE(rg.SetPixelData(wrong));
    EXPECT_EQ(rg.Version(), v);
    EXPECT_TRUE(log.Contains("5 bytes of texels given, 12 wanted"));

    // Sizes are clamped at both ends: 100000 comes down to 8192 and 0 goes up to 1.
    Texture huge(100000, 0, TextureFormat::R8, false, "Huge");
    EXPECT_EQ(huge.Width(), 8192);
    EXPECT_EQ(huge.Height(), 1);

    // A file that cannot be read gives null and a log line, so callers must check the result.
    EXPECT_EQ(Texture::LoadPng("/nonexistent/cookie.png"), nullptr);
    EXPECT_TRUE(log.Contains("cannot read image /nonexistent/cookie.png"));
    auto golden = Texture::LoadPng(std::string(QB_TEST_DIR) + "/fixtures/render/render_sample.png", false);
    ASSERT_NE(golden, nullptr);
    EXPECT_EQ(golden->Width(), 320);
    EXPECT_EQ(golden->Format(), TextureFormat::RGBA8);
}
