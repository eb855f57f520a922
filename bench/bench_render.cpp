// What a frame of drawing costs on the CPU: submitting a house-sized scene (2,000 static
// meshes in 300 materials, a shadowing spot light and a few point lights) through the render
// system on the GL-less device — culling, sorting, binding bookkeeping, counting — and the
// mesh work around it: forge building, CPU skinning, particles.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/render/Camera.h"
#include "engine/render/Forge.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Scene.h"

namespace {
// Measures the CPU side of drawing: whole frames submitted to a device that draws nothing, and
// separately the building, skinning and simulating of meshes and particles. HouseScene supplies
// the frame benchmark with a grid of pieces, a camera and five lights, and owns the meshes and
// materials that its renderers point to. The other benchmarks make their own small inputs before
// or inside the timed loop. Scenes hold plain pointers to meshes and materials owned elsewhere, so
// each scene is cleared before those are freed.
struct HouseScene {
    Scene scene{"Bench"};
    std::vector<std::unique_ptr<Mesh>> meshes;
    std::vector<std::unique_ptr<Material>> materials;

    HouseScene(int objects, int materialCount) {
        Shader* lit = Shader::Find("lit");
        for (int i = 0; i < materialCount; ++i) {
            materials.push_back(std::make_unique<Material>(lit, fmt::format("M{}", i)));
            // Red climbs by 0.002 per material and reaches about 0.9 at the 300th; beyond 350 it
            // would pass 1.
            materials.back()->SetColor("_BaseColor", {0.3f + 0.002f * i, 0.5f, 0.6f, 1});
        }
        for (int i = 0; i < 40; ++i) {
            Forge f;
            f.Box({0, 0.5f, 0}, {0.4f + 0.02f * i, 1, 0.3f}, 0.02f);
            meshes.push_back(f.ToMesh(fmt::format("Piece{}", i), false));
        }
        // A 40 × 50 m house plan, a piece every metre or so.
        for (int i = 0; i < objects; ++i) {
            Node* n = scene.CreateNode("Piece");
            // Fifty pieces to a row: i = 1999 lands in column 49 and row 39, at x = 19.2 and z =
            // 22.8.
            n->SetLocalPosition({float(i % 50) * 0.8f - 20, 0, float(i / 50) * 1.2f - 24});
            auto* r = n->AddComponent<MeshRenderer>();
            r->mesh = meshes[static_cast<size_t>(i) % meshes.size()].get();
            // Steps of 7 give neighbouring pieces different materials, and since 7 shares no
            // factor with 300 or 60, every material gets used. A count divisible by 7 would reach
            // only a seventh of them, and a count of 0 would divide by zero.
            r->SetMaterial(materials[static_cast<size_t>(i * 7) % materials.size()].get());
        }
        Node* cam = scene.CreateNode("Camera");
        cam->SetLocalPosition({0, 40, -30});
        cam->LookAt({0, 0, 0});
        cam->AddComponent<Camera>()->fieldOfView = 60;
        Node* s = scene.CreateNode("Flashlight");
        s->SetLocalPosition({0, 2, -5});
        s->LookAt({0, 0, 5});
        auto* spot = s->AddComponent<Light>();
        spot->type = LightType::Spot;
        spot->range = 19;
        spot->spotAngle = 86;
        spot->shadows = LightShadows::Soft;
        for (int i = 0; i < 4; ++i) {
            Node* p = scene.CreateNode("Point");
            p->SetLocalPosition({float(i) * 8 - 12, 2, 0});
            p->AddComponent<Light>()->range = 6;
        }
    }
    // Members die in reverse order, materials and meshes before scene, so without this the
    // renderers would outlive what they point to.
    ~HouseScene() { scene.Clear(); }
};
}   // namespace

static void BM_SubmitHouseScene(benchmark::State& state) {
    // Declared before the house, so the device still exists while the house's meshes and materials
    // are destroyed.
    RenderSystem render(CreateNullDevice());
    HouseScene house(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<Scene*> scenes{&house.scene};
    for (auto _ : state) {
        render.BeginFrame();
        render.Draw(scenes, 1920, 1080);
        render.EndFrame();
    }
    // Read after the loop, which keeps the counters out of the timing.
    const RenderStats& s = render.Device().Stats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["state_changes"] = s.stateChanges;
    state.counters["triangles"] = static_cast<double>(s.triangles);
}
BENCHMARK(BM_SubmitHouseScene)->Args({2000, 300})->Args({500, 60})->Unit(benchmark::kMillisecond);

static void BM_ForgeBevelledBoxes(benchmark::State& state) {
    const int boxes = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Forge f;
        // Boxes 0.9 wide, one metre apart, leave gaps of 0.1 and never touch.
        for (int i = 0; i < boxes; ++i) f.Box({float(i), 0, 0}, {0.9f, 2.7f, 0.12f}, 0.01f);
        auto mesh = f.ToMesh("Walls", true);
        benchmark::DoNotOptimize(mesh.get());
    }
    // Reports boxes per second, so the runs with 1 and 400 boxes can be compared directly.
    state.SetItemsProcessed(state.iterations() * boxes);
}
BENCHMARK(BM_ForgeBevelledBoxes)->Arg(1)->Arg(400)->Unit(benchmark::kMicrosecond);

static void BM_ForgeSuppressor(benchmark::State& state) {
    for (auto _ : state) {
        Forge f;
        // The body is 0.17 long; the second cylinder overlaps its near end by 0.01, and the third
        // stands 0.0005 proud of it and ends 0.004 beyond it.
        f.Tint({28, 29, 32, 0}).Cylinder({0, 0, 0}, {0, 0, 0.17f}, 0.021f, 0.021f, 14, true, true);
        f.Tint({48, 50, 58, 0}).Cylinder({0, 0, -0.014f}, {0, 0, 0.01f}, 0.016f, 0.016f, 10, true, true);
        f.Cylinder({0, 0, 0.16f}, {0, 0, 0.174f}, 0.0215f, 0.0215f, 14, true, true);
        auto mesh = f.ToMesh("Suppressor", true);
        benchmark::DoNotOptimize(mesh.get());
    }
}
BENCHMARK(BM_ForgeSuppressor)->Unit(benchmark::kMicrosecond);

static void BM_SkinCharacter(benchmark::State& state) {
    // 17 bones down a chain, 2,000 vertices each on two of them.
    Scene scene("Skin");
    std::vector<Node*> bones;
    Node* parent = nullptr;
    for (int i = 0; i < 17; ++i) {
        Node* b = scene.CreateNode(fmt::format("Bone{}", i), parent);
        b->SetLocalPosition({0, -0.1f, 0});
        bones.push_back(b);
        parent = b;
    }
    Forge f;
    for (int i = 0; i < 84; ++i) {
        // Set before Box so that the new vertices belong to this bone. Of 84 boxes, bones 0 to 15
        // get five each and bone 16 gets four.
        f.Bone = i % 17;
        f.Box({0, -0.1f * float(i % 17), 0}, {0.1f, 0.1f, 0.1f}, 0.01f);
    }
    auto mesh = f.ToMesh("Body", false);
    std::vector<BoneWeight> w(f.Weights);
    for (size_t v = 0; v < w.size(); ++v) {
        // Each vertex also follows the next bone down the chain, with bone 16 wrapping round to 0;
        // the two weights add up to 1.
        w[v].bone[1] = (w[v].bone[0] + 1) % 17;
        w[v].weight[0] = 0.7f;
        w[v].weight[1] = 0.3f;
    }
    mesh->SetBoneWeights(w);
    std::vector<glm::mat4> bind;
    // Taken before any bone turns: the inverse of the rest pose cancels a bone's own placement, so
    // an unturned skeleton leaves the mesh as built.
    for (Node* b : bones) bind.push_back(glm::inverse(b->LocalToWorld()));
    mesh->SetBindPoses(bind);
    auto* skin = scene.CreateNode("Skin")->AddComponent<SkinnedMeshRenderer>();
    skin->sharedMesh = mesh.get();
    for (Node* b : bones) skin->bones.push_back(b);
    float t = 0;
    for (auto _ : state) {
        // Turning bone 3 carries all the bones below it along, and the pose differs on each
        // iteration.
        bones[3]->SetLocalRotation(glm::angleAxis(t += 0.01f, glm::vec3(1, 0, 0)));
        skin->Skin();
    }
    state.SetItemsProcessed(state.iterations() * mesh->VertexCount());
    // The mesh is a later local than scene and is freed first, so the renderer pointing to it has
    // to go now.
    scene.Clear();
}
BENCHMARK(BM_SkinCharacter)->Unit(benchmark::kMicrosecond);

static void BM_SmokeScreenParticles(benchmark::State& state) {
    Scene scene("Particles");
    auto* e = scene.CreateNode("SmokeScreen")->AddComponent<ParticleEmitter>();
    Material m(Shader::Find("particle"));
    e->SetMaterial(&m);
    e->maxParticles = 700;
    // At 1/60 s per iteration a particle would need 60 million iterations to expire, so the load
    // stays at the 700 emitted.
    e->lifetime = {1e6f, 1e6f};
    e->sizeOverLifetime = LifeCurve::EaseInOut(0.75f, 1.2f);
    e->angularVelocity = {-0.3f, 0.3f};
    e->shapeBox = {10, 2, 10};
    // Comes after the settings above, so the particles are born with them in place and the limit
    // of 700 already allows the full number.
    e->Emit(700);
    ViewInfo view;
    view.position = {0, 10, -10};
    view.forward = glm::normalize(glm::vec3(0, -1, 1));
    std::vector<DrawItem> items;
    for (auto _ : state) {
        e->Simulate(1.0f / 60);
        // clear keeps the vector's capacity, so later iterations need not grow it again.
        items.clear();
        e->Collect(view, items);
    }
    // Must precede Clear, since the emitter belongs to the scene.
    state.SetItemsProcessed(state.iterations() * e->ParticleCount());
    scene.Clear();
}
BENCHMARK(BM_SmokeScreenParticles)->Unit(benchmark::kMicrosecond);
