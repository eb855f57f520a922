// The two devices keep the same books: a scene drawn on the GL device and on the GL-less one
// gives the same counters and memory; memory comes back when resources go.
#include "engine/render/RenderDevice.h"

#include "RenderFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/Forge.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"

namespace {
// Both runs are boiled down to this one value, so a single EXPECT_EQ compares them field by field
// through the defaulted operator==. Run fills it by position, so the order here must match the
// order in Run's return.
struct Counts {
    int drawCalls, stateChanges, shadowMaps;
    int64_t triangles, textureBytes, bufferBytes;
    bool operator==(const Counts&) const = default;
};
// Lets googletest print readable counts when the comparison fails; a new field should be added
// here too, or a mismatch in it would not show.
std::ostream& operator<<(std::ostream& o, const Counts& c) {
    return o << "draws " << c.drawCalls << " tris " << c.triangles << " changes " << c.stateChanges << " shadows "
             << c.shadowMaps << " tex " << c.textureBytes << " buf " << c.bufferBytes;
}

// Run builds its scene into the fixture's own scene and does not empty it, so a second Run in one
// test needs scene.Clear() first.
class Books : public RenderFixture {
protected:
    // Twelve boxes in three materials, a floor, a shadowing spot light, a render scale.
    Counts Run(bool gl) {
        gl ? UseGl() : UseNull();
        if (IsSkipped()) return {};
        // At half scale a 96 × 64 frame is drawn into 48 × 32 targets and then copied to the
        // screen, which gives the extra draw and the target memory the test expects.
        Graphics::renderScale = 0.5f;
        AddCamera({0, 6, -6}, {0, 0, 0});
        Material* mats[3];
        for (auto& m : mats) m = Keep(std::make_unique<Material>(Shader::Find("lit")));
        Forge f;
        f.Box({0, 0.25f, 0}, {0.5f, 0.5f, 0.5f}, 0.05f);
        const Mesh* box = Keep(f.ToMesh("Box", false));
        // Boxes form a 4 × 3 grid and take the materials in turn: i = 7 gets mats[1] at x = 3 −
        // 1.5 = 1.5, z = 1 − 1 = 0.
        for (int i = 0; i < 12; ++i) AddMesh("Box", box, mats[i % 3], {float(i % 4) - 1.5f, 0, float(i / 4) - 1});
        AddMesh("Floor", Plane(8), mats[0]);
        Node* l = scene.CreateNode("Spot");
        l->SetLocalPosition({0, 4, -2});
        l->LookAt({0, 0, 0});
        auto* spot = l->AddComponent<Light>();
        spot->type = LightType::Spot;
        spot->spotAngle = 70;
        spot->shadows = LightShadows::Soft;
        Frame(96, 64);
        // The counters describe one frame, not their sum: after two frames the test still expects
        // 27 draws.
        Frame(96, 64);
        // The scale is a static shared by the whole process, so it is put back before another test
        // can draw with it.
        Graphics::renderScale = 1;
        const RenderStats& s = render->Device().Stats();
        return {s.drawCalls, s.stateChanges, s.shadowMaps, s.triangles, s.textureBytes, s.bufferBytes};
    }
};
}   // namespace

TEST_F(Books, GlLessDeviceCountsLikeTheGlDevice) {
    Counts none = Run(false);
    // Without this the second run would draw the first run's nodes as well, and its counts would
    // double.
    scene.Clear();
    Counts gl = Run(true);
    EXPECT_EQ(gl, none);
    // floor and boxes in the camera and the shadow map, one copy to the screen
    EXPECT_EQ(none.drawCalls, 13 + 13 + 1);
    // 12 boxes of 44 triangles and a floor of 2 make 530; drawn for the camera and for the shadow
    // map that is 1060, and the copy to the screen is a single triangle: 1061.
    EXPECT_EQ(none.triangles, (12 * 44 + 2) * 2 + 1);
    EXPECT_EQ(none.shadowMaps, 1);
    EXPECT_EQ(none.textureBytes, 1024 * 1024 * 4 + 48 * 32 * (4 + 4) + 4)
        << "shadow map, scaled colour and depth, the white texture unset samplers read";
}

TEST_F(Books, MemoryFollowsResourcesAndDynamicMeshesGrowRoom) {
    UseNull();
    RenderDevice& d = render->Device();
    Material m(Shader::Find("unlit"));
    {
        // The mesh lives in this inner scope so that it is destroyed before the check that its
        // memory came back.
        auto mesh = std::make_unique<Mesh>("M");
        const glm::vec3 v[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        const uint32_t t[] = {0, 1, 2};
        mesh->SetVertices(v);
        mesh->SetTriangles(std::span<const uint32_t>(t));
        DrawCall call;
        call.mesh = mesh.get();
        call.material = &m;
        d.Draw(call);
        // Three positions of 12 bytes and three 16-bit indices: 36 + 6 = 42 bytes.
        EXPECT_EQ(d.Stats().bufferBytes, 3 * 12 + 3 * 2);
        EXPECT_EQ(d.Stats().drawCalls, 1);
        EXPECT_EQ(d.Stats().triangles, 1);
        const Color32 c[] = {{}, {}, {}};
        mesh->SetColors(c);
        d.Draw(call);
        // Colours add 4 bytes per vertex, so the mesh now takes 48 + 6 = 54 bytes. The old 42 are
        // replaced, not added to.
        EXPECT_EQ(d.Stats().bufferBytes, 3 * 16 + 3 * 2) << "a new stream re-uploads the mesh";
    }
    EXPECT_EQ(d.Stats().bufferBytes, 0) << "a destroyed mesh gives its memory back";
    // The draws above may already have created textures, so the mip test measures against this
    // baseline instead of zero.
    int64_t before = d.Stats().textureBytes;
    {
        Texture t(16, 16, TextureFormat::RG8, true, "Mips");
        d.PrepareTexture(t);
        // A full mip chain of 16 × 16 has 256 + 64 + 16 + 4 + 1 = 341 texels, at 2 bytes 682; the
        // integer formula 2048 / 3 gives the same.
        EXPECT_EQ(d.Stats().textureBytes - before, 16 * 16 * 2 * 4 / 3);
        t.filter = FilterMode::Point;
        d.PrepareTexture(t);
        // Uploaded bytes add up over the test and are not reduced when a resource goes: both mesh
        // uploads (42 and 54), the 4-byte white texture and the 682 bytes of mips. The second
        // PrepareTexture must add nothing.
        EXPECT_EQ(d.Stats().uploadedBytes, 42 + 54 + 4 + 16 * 16 * 2 * 4 / 3) << "a sampler change uploads no texels";
    }
    EXPECT_EQ(d.Stats().textureBytes, before);

    // A dynamic mesh gets room to grow; refills within it keep its memory as it was.
    Mesh fan("Fan");
    fan.MarkDynamic();
    std::vector<glm::vec3> v(30, glm::vec3(0));
    std::vector<uint32_t> t(30);
    // The vertices all sit at the origin, as buffer sizes are what counts here; the indices just
    // have to stay inside the vertex count.
    for (uint32_t i = 0; i < 30; ++i) t[i] = i;
    fan.SetVertices(v);
    fan.SetTriangles(std::span<const uint32_t>(t));
    DrawCall call;
    call.mesh = &fan;
    call.material = &m;
    d.Draw(call);
    int64_t grown = d.Stats().bufferBytes;
    // A dynamic buffer gets half again what it needs: 360 + 180 bytes of vertices, room for 45,
    // and 60 + 30 bytes of indices.
    EXPECT_EQ(grown, (30 * 12 + 30 * 12 / 2) + (30 * 2 + 30 * 2 / 2));
    v.resize(40);
    fan.SetVertices(v);
    d.Draw(call);
    EXPECT_EQ(d.Stats().bufferBytes, grown) << "40 vertices fit the room of 45";
    v.resize(60);
    fan.SetVertices(v);
    d.Draw(call);
    // 60 vertices overflow the room of 45, so the vertex buffer is sized afresh from the new need,
    // 720 + 360 bytes. The index room is still 90 bytes.
    EXPECT_EQ(d.Stats().bufferBytes, (60 * 12 + 30 * 12) + (30 * 2 + 30 * 2 / 2));
}

TEST_F(Books, BrokenMeshesAreNotDrawn) {
    UseNull();
    RenderDevice& d = render->Device();
    Material m(Shader::Find("unlit"));
    Mesh mesh("Shrunk");
    const glm::vec3 v[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const uint32_t t[] = {0, 1, 2};
    // Vertices go in before triangles, because SetTriangles checks its indices against the
    // vertices present at that moment. Shrinking the vertices later is not refused there, so Draw
    // has to catch it.
    mesh.SetVertices(v);
    mesh.SetTriangles(std::span<const uint32_t>(t));
    mesh.SetVertices(std::span<const glm::vec3>(v, 2));   // the triangle now points past the end
    DrawCall call;
    call.mesh = &mesh;
    call.material = &m;
    LogCapture log;
    d.Draw(call);
    // The second draw shows that a mesh broken in the same way is skipped again but warned about
    // once, so a bad mesh does not flood the log frame after frame.
    d.Draw(call);
    EXPECT_EQ(d.Stats().drawCalls, 0);
    EXPECT_EQ(log.Warnings(), 1);

    LogCapture refuse;
    const uint32_t bad[] = {0, 1, 7};
    mesh.SetTriangles(std::span<const uint32_t>(bad));
    // A refused list leaves the mesh without triangles; it does not fall back to the earlier {0,
    // 1, 2}.
    EXPECT_TRUE(mesh.Triangles().empty());
    EXPECT_TRUE(refuse.Contains("index 7 past its 2 vertices"));
}
