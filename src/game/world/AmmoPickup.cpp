/*
 * Builds a magazine with a glow under it as two scene nodes and lets the player collect it. Drop
 * creates the nodes and attaches the component; from then on Update runs the pulse and the
 * distance test until the reserve accepts the rounds, and then destroys the node. Sound, haptics
 * and HUD are each optional, so a missing one does not block the pickup.
 */
#include "game/world/AmmoPickup.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Random.h"
#include "engine/render/Forge.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Time.h"
#include "game/actors/PlayerController.h"
#include "game/core/Game.h"
#include "game/core/GameAssets.h"
#include "game/core/Trace.h"
#include "game/presentation/AudioDirector.h"
#include "game/presentation/Hud.h"
#include "game/presentation/InputHub.h"
#include "game/presentation/Pal.h"
#include "game/world/MapRuntime.h"

namespace {
Color32 Tint(uint32_t rgb) {
    glm::u8vec4 c = Pal::Hex(rgb, 0);
    return {c.r, c.g, c.b, c.a};
}

Scene* SceneForDrops() {
    // The map's own scene comes first, so a drop joins the map it belongs to even if another scene
    // is active.
    if (Game::Map && Game::Map->NodePtr() && Game::Map->GetNode().GetScene()) return Game::Map->GetNode().GetScene();
    return SceneManager::Active();
}
}   // namespace

const Mesh* AmmoPickup::MagazineMesh() {
    // kept for the process: every mission's magazines share it
    static const Mesh* mesh = [] {
        Forge f;
        f.Tint(Tint(0x1c1e22)).Box({0, 0.018f, 0}, {0.085f, 0.036f, 0.19f}, 0.006f);
        f.Tint(Tint(0x3a3c40)).Box({0, 0.02f, 0.098f}, {0.07f, 0.03f, 0.012f}, 0.003f);
        f.Tint(Tint(0xb08a3a)).Box({0, 0.038f, -0.07f}, {0.03f, 0.008f, 0.04f}, 0.002f);
        // release() gives up ownership to the static pointer, so the mesh is never freed and
        // renderers can hold it without counting references.
        return f.ToMesh("Magazine", false).release();
    }();
    return mesh;
}

AmmoPickup* AmmoPickup::Drop(glm::vec3 at, GameAssets* assets) {
    Scene* scene = SceneForDrops();
    if (!scene) return nullptr;
    Node* node = scene->CreateNode("Magazine");
    float turn = Rng::Shared().Range(0.0f, 360.0f);
    // The height of `at` is ignored, so a drop from a raised point still lands at floor level.
    node->SetPositionAndRotation({at.x, 0.005f, at.z}, glm::angleAxis(glm::radians(turn), glm::vec3(0, 1, 0)));
    auto* r = node->AddComponent<MeshRenderer>();
    r->mesh = MagazineMesh();
    r->SetMaterial(assets ? assets->casingMaterial : nullptr);
    r->castShadows = false;
    Node* glowNode = scene->CreateNode("Glow", node);
    glowNode->SetLocalPosition({0, 0.01f, 0});
    // A quarter turn about X lays the upright quad flat; its local x and y then span the floor,
    // which is why Update scales those two.
    glowNode->SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
    auto* g = glowNode->AddComponent<MeshRenderer>();
    g->mesh = assets ? assets->quadMesh : nullptr;
    g->SetMaterial(assets ? assets->fxGlowDim : nullptr);
    g->castShadows = false;
    g->receiveShadows = false;
    auto* pickup = node->AddComponent<AmmoPickup>();
    pickup->glow = glowNode;
    // A random start makes magazines dropped together pulse out of step.
    pickup->phase = Rng::Shared().Value() * 6;
    Trace::Event("magazine").Add("event", "dropped").Add("at", node->Position());
    return pickup;
}

void AmmoPickup::Update() {
    phase += Time::deltaTime;
    // The scale swings between 0.36 and 0.48, about once every two seconds.
    float s = 0.42f + 0.06f * std::sin(phase * 3.2f);
    if (glow) glow->SetLocalScale({s, s, 1});
    PlayerController* op = Game::Player;
    if (!op || op->Health <= 0 || !op->Gun) return;
    glm::vec3 d = op->Position() - Position();
    // Height is left out of the distance: 0.6 m off along both x and z is about 0.849 m and still
    // within reach.
    if (glm::length(glm::vec2(d.x, d.z)) > Reach) return;
    int rounds = op->Gun->mag;
    if (!op->AddAmmo(rounds)) return;   // a full reserve: it stays for later
    if (Game::Audio) Game::Audio->Play(SoundId::MagIn, Position(), 0.8f);
    if (Game::Input) Game::Input->Haptic(HapticKind::Light);
    if (Game::Hud) Game::Hud->AmmoPickedUp(rounds);
    Trace::Event("magazine").Add("event", "picked up").Add("rounds", rounds);
    // Comes last because it gives up the node this component sits on.
    GetScene().Destroy(&GetNode());
}
