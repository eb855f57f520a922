// Render targets filled through command buffers hold what was drawn, and can be read back,
// copied and shown on a mesh.
#include "engine/render/CommandBuffer.h"

#include <glm/gtc/matrix_transform.hpp>

#include "RenderFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"

namespace {
// Reads one RGBA pixel from tightly packed rows, four bytes each: in a 32 wide image, (4, 8)
// starts at byte (8 · 32 + 4) · 4 = 1040. Nothing is range checked, so the caller must have filled
// px and keep x and y inside the image.
glm::ivec4 Texel(const std::vector<uint8_t>& px, int w, int x, int y) {
    const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// A quad over the left half of clip space in plan coordinates (x, z) → (x, y, 0), drawn with
// an orthographic projection, as the vision fans are; red vertex colours when `coloured`.
// Clockwise on screen, so it faces the view.
std::unique_ptr<Mesh> LeftHalf(bool coloured = true) {
    auto m = std::make_unique<Mesh>("LeftHalf");
    const glm::vec3 v[] = {{-1, -1, 0}, {0, -1, 0}, {0, 1, 0}, {-1, 1, 0}};
    const Color32 c[] = {{255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}};
    const uint32_t t[] = {0, 2, 1, 0, 3, 2};
    m->SetVertices(v);
    // Without colours the picture depends on the material alone, which the test of material and
    // block values needs.
    if (coloured) m->SetColors(c);
    m->SetTriangles(std::span<const uint32_t>(t));
    m->RecalculateBounds();
    return m;
}
}  // namespace

class CommandBuffers : public RenderFixture {};

TEST_F(CommandBuffers, TargetHoldsClearAndDrawAfterExecute) {
    UseGl();
    RenderTarget rt(32, 16, TextureFormat::RGBA8, false, "VisionCurrent");
    auto mesh = LeftHalf();
    Material vertexColour(Shader::Find("particle"));
    CommandBuffer cb("Vision");
    cb.SetRenderTarget(&rt);
    cb.ClearRenderTarget(true, true, {0, 0, 1, 1});
    // The view is identity and the orthographic box runs from −1 to 1, so the quad's coordinates
    // are already clip coordinates. It fills columns 0 to 15 of 32, which puts sample x = 4 on the
    // quad and x = 28 on the clear colour.
    cb.SetViewProjection(glm::mat4(1), Graphics::GpuProjection(glm::ortho(-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f), true));
    cb.DrawMesh(mesh.get(), glm::mat4(1), &vertexColour);
    EXPECT_EQ(cb.Size(), 4u);
    std::vector<uint8_t> px;
    ASSERT_TRUE(rt.ReadPixels(px));
    // Recording must not touch the target. Red is ruled out here so that the red found after
    // Execute can only come from the draw.
    EXPECT_NE(Texel(px, 32, 4, 8), glm::ivec4(255, 0, 0, 255)) << "nothing happens before Execute";

    render->BeginFrame();
    Graphics::Execute(cb);
    // The clear is not counted as a draw call, only the mesh.
    EXPECT_EQ(render->Device().Stats().drawCalls, 1);
    ASSERT_TRUE(rt.ReadPixels(px));
    ASSERT_EQ(px.size(), 32u * 16u * 4u);
    EXPECT_EQ(Texel(px, 32, 4, 8), glm::ivec4(255, 0, 0, 255));
    EXPECT_EQ(Texel(px, 32, 28, 8), glm::ivec4(0, 0, 255, 255));
    EXPECT_EQ(Texel(px, 32, 4, 15), glm::ivec4(255, 0, 0, 255)) << "the top row is drawn too: no flip";

    // A second target gets a copy through a blit; the first keeps its picture.
    RenderTarget copy(32, 16, TextureFormat::RGBA8, false, "Copy");
    CommandBuffer blit;
    blit.Blit(&rt, &copy);
    Graphics::Execute(blit);
    std::vector<uint8_t> cp;
    ASSERT_TRUE(copy.ReadPixels(cp));
    // Compares every byte, so the blit has to keep the row order as well as the colours.
    EXPECT_EQ(cp, px);
}

TEST_F(CommandBuffers, MaterialValuesAreReadWhenTheBufferRunsAndBlocksWhenRecorded) {
    UseGl();
    RenderTarget rt(8, 8, TextureFormat::RGBA8, false, "T");
    Material m(Shader::Find("unlit"));
    m.SetColor("_BaseColor", {1, 0, 0, 1});
    MaterialPropertyBlock block;
    block.SetColor("_BaseColor", {0, 1, 0, 1});
    auto quad = LeftHalf(false);
    // Both buffers draw with the same material into the same target, and only one carries the
    // block, so any difference between the results comes from the block.
    CommandBuffer withBlock, plain;
    plain.SetRenderTarget(&rt);
    // The material is held by reference until the buffer runs, so it must still exist then. The
    // block's values are taken at the DrawMesh call, so the block may be changed or reused
    // afterwards.
    plain.DrawMesh(quad.get(), glm::mat4(1), &m);
    withBlock.SetRenderTarget(&rt);
    withBlock.DrawMesh(quad.get(), glm::mat4(1), &m, 0, &block);
    block.SetColor("_BaseColor", {1, 1, 1, 1});   // after recording: not seen
    m.SetColor("_BaseColor", {0, 0, 1, 1});       // before running: seen
    std::vector<uint8_t> px;
    Graphics::Execute(plain);
    rt.ReadPixels(px);
    EXPECT_EQ(Texel(px, 8, 1, 4), glm::ivec4(0, 0, 255, 255));
    Graphics::Execute(withBlock);
    rt.ReadPixels(px);
    // The block's green wins over the material's blue, and this draw covers what the first buffer
    // left.
    EXPECT_EQ(Texel(px, 8, 1, 4), glm::ivec4(0, 255, 0, 255));
}

TEST_F(CommandBuffers, TargetShownOnAQuadByACamera) {
    UseGl();
    RenderTarget rt(4, 4, TextureFormat::RGBA8, false, "Panel");
    CommandBuffer fill;
    fill.SetRenderTarget(&rt);
    fill.ClearRenderTarget(false, true, {0.2f, 0.8f, 0.4f, 1});
    fill.ClearRenderTarget(false, true, {0, 0, 0, 0});   // colour left alone
    Graphics::Execute(fill);
    // Empties the buffer so it can be recorded again. The target is set anew because the earlier
    // command went with the rest.
    fill.Clear();
    fill.SetRenderTarget(&rt);
    fill.ClearRenderTarget(true, true, {0.2f, 0.8f, 0.4f, 1});
    Graphics::Execute(fill);

    auto* cam = AddCamera({0, 10, 0}, {0, 0, 0}, true);
    cam->orthographicSize = 1;
    // Keep takes ownership and hands back a plain pointer, so the material outlives the frame that
    // draws with it.
    auto* shown = Keep(std::make_unique<Material>(Shader::Find("unlit")));
    shown->SetTexture("_MainTex", &rt);
    AddMesh("Panel", Plane(1.5f), shown);
    Frame();
    glm::vec3 s = cam->WorldToScreenPoint({0, 0, 0});
    // The expected bytes are the clear colour times 255: 0.2 gives 51, 0.8 gives 204 and 0.4 gives
    // 102. They must come through the texture and the unlit material unchanged.
    EXPECT_THAT(ReadScreen().At(int(s.x), int(s.y)), Rgb(glm::ivec4(51, 204, 102, 255)));
}

TEST_F(CommandBuffers, WithoutADeviceNothingRunsAndNothingBreaks) {
    RenderTarget rt(4, 4, TextureFormat::RGBA8, false, "T");
    CommandBuffer cb;
    cb.SetRenderTarget(&rt);
    cb.ClearRenderTarget(true, true, {1, 0, 0, 1});
    // Neither UseGl nor UseNull has been called yet, so this runs with no device at all and must
    // simply return.
    Graphics::Execute(cb);
    std::vector<uint8_t> px;
    EXPECT_FALSE(rt.ReadPixels(px));

    UseNull();
    // The same buffer is run a second time, now with a device. The target was created before that
    // device, so it must cope with one arriving later.
    Graphics::Execute(cb);
    EXPECT_FALSE(rt.ReadPixels(px)) << "the GL-less device has nothing to read";
    // 4 × 4 pixels at four bytes each make 64.
    EXPECT_EQ(render->Device().Stats().textureBytes, 4 * 4 * 4) << "but it holds the target's memory";
}
