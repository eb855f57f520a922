// The renderer's sample scene: a floor and bevelled boxes built with the mesh forge, lit by a
// point light and a shadowing spot light.
#include <glm/gtc/quaternion.hpp>
#include <memory>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/lobby/Forge.h"
#include "sandbox/Sample.h"

namespace {
// Meshes and materials outlive the scene's renderers; the sample keeps them here.
struct Assets : Component {
    std::vector<std::unique_ptr<Mesh>> meshes;
    std::vector<std::unique_ptr<Material>> materials;
    Mesh* Keep(std::unique_ptr<Mesh> m) { return meshes.emplace_back(std::move(m)).get(); }
    Material* Keep(std::unique_ptr<Material> m) { return materials.emplace_back(std::move(m)).get(); }
};
}  // namespace

QB_SAMPLE(render) {
    auto* assets = scene.CreateNode("Assets")->AddComponent<Assets>();
    Material* lit = assets->Keep(std::make_unique<Material>(Shader::Find("lit"), "Lit"));

    Forge floor;
    floor.Tint({150, 140, 125, 0}).Box({0, -0.05f, 0}, {12, 0.1f, 12}, 0);
    auto* floorNode = scene.CreateNode("Floor");
    auto* fr = floorNode->AddComponent<MeshRenderer>();
    fr->mesh = assets->Keep(floor.ToMesh("Floor", false));
    fr->SetMaterial(lit);

    Forge box;
    box.Tint({200, 80, 60, 0}).Box({0, 0.5f, 0}, {1, 1, 1}, 0.08f);
    auto* boxNode = scene.CreateNode("Box");
    auto* br = boxNode->AddComponent<MeshRenderer>();
    br->mesh = assets->Keep(box.ToMesh("Box", true));
    br->SetMaterial(lit);

    auto* camNode = scene.CreateNode("Camera");
    camNode->SetLocalPosition({4, 5, -6});
    camNode->LookAt({0, 0.5f, 0});
    camNode->AddComponent<Camera>()->main = true;

    auto* spotNode = scene.CreateNode("Spot");
    spotNode->SetLocalPosition({-2, 4, -2});
    spotNode->LookAt({0, 0, 0});
    auto* spot = spotNode->AddComponent<Light>();
    spot->type = LightType::Spot;
    spot->intensity = 30;
    spot->range = 12;
    spot->spotAngle = 60;
    spot->innerSpotAngle = 30;
    spot->shadows = LightShadows::Soft;

    auto* pointNode = scene.CreateNode("Point");
    pointNode->SetLocalPosition({2, 1.5f, 1});
    auto* point = pointNode->AddComponent<Light>();
    point->color = {0.4f, 0.6f, 1, 1};
    point->intensity = 3;
    point->range = 5;
}
