/*
 * Keeps a beam and its dot in line with the aim. Attach makes the node, then calls Init before
 * SetColor, because SetColor can only copy materials that Init has already assigned. From then on
 * LateUpdate casts one ray per frame and uses its result for the beam's far end, the dot's place
 * and the public hit and end values.
 */
#include "game/presentation/LaserSight.h"

#include <glm/geometric.hpp>

#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "game/actors/CharacterRig.h"
#include "game/actors/PlayerController.h"
#include "game/core/Game.h"
#include "game/core/GameAssets.h"
#include "game/core/Layers.h"
#include "game/presentation/CameraRig.h"
#include "game/progression/Profile.h"

// Defined here because the header only forward-declares Material, and destroying the unique_ptr
// members needs the complete type.
LaserSight::LaserSight() = default;
LaserSight::~LaserSight() = default;

void LaserSight::Init(const GameAssets* a) {
    line = GetNode().AddComponent<LineRenderer>();
    line->useWorldSpace = true;
    line->startWidth = 0.009f;
    line->endWidth = 0.007f;
    line->castShadows = false;
    line->receiveShadows = false;
    if (a && a->fxLaser) line->SetMaterial(a->fxLaser);
    // Both points start at the node, so the beam has no length until the first LateUpdate.
    line->positions.assign(2, GetNode().Position());

    dot = GetScene().CreateNode("Dot", NodePtr());
    dot->SetLocalScale({0.11f, 0.11f, 1});
    dotRenderer = dot->AddComponent<MeshRenderer>();
    dotRenderer->mesh = a ? a->quadMesh : nullptr;
    dotRenderer->castShadows = false;
    dotRenderer->receiveShadows = false;
    if (a && a->fxLaserDot) dotRenderer->SetMaterial(a->fxLaserDot);
    dot->SetActive(false);
}

LaserSight* LaserSight::Attach(PlayerController& op, const GameAssets* a) {
    Node* weapon = op.rig && op.rig->weapon ? op.rig->weapon : nullptr;
    Node* n = op.GetScene().CreateNode("Laser", weapon ? weapon : op.NodePtr());
    n->SetLocalPosition(weapon ? glm::vec3(0.03f, 0.03f, 0.36f) : glm::vec3(0.03f, 1.28f, 0.36f));
    auto* laser = n->AddComponent<LaserSight>();
    laser->Init(a);
    const ItemDef& item = Profile::EquippedItem(ItemKind::Laser);
    laser->SetColor(item.hasLaser ? item.laser : glm::vec4(1, 0.16f, 0.1f, 1));
    op.laser = laser;
    return laser;
}

void LaserSight::SetColor(glm::vec4 c) {
    // Copies once; later calls only recolour the copy. With no material assigned yet nothing is
    // coloured, and a later call tries again.
    if (line && !lineMat && line->GetMaterial()) {
        lineMat = line->GetMaterial()->Clone();
        line->SetMaterial(lineMat.get());
    }
    if (dotRenderer && !dotMat && dotRenderer->GetMaterial()) {
        dotMat = dotRenderer->GetMaterial()->Clone();
        dotRenderer->SetMaterial(dotMat.get());
    }
    if (lineMat) lineMat->SetColor("_BaseColor", c);
    // A channel of 0.16 becomes 0.16 + 0.84 * 0.08, about 0.227; a channel at 1 stays put.
    if (dotMat) dotMat->SetColor("_BaseColor", c + (glm::vec4(1) - c) * 0.08f);
}

void LaserSight::FadeOut() {
    if (!line) return;
    // The colour keys are all white, so only alpha changes: 1 at the start, 0.6 at 45 % of the
    // length, 0 at the end.
    line->colorGradient.SetKeys({{glm::vec3(1), 0}, {glm::vec3(1), 1}}, {{1, 0}, {0.6f, 0.45f}, {0, 1}});
}

void LaserSight::LateUpdate() {
    if (!line) return;
    glm::vec3 origin, dir;
    uint32_t mask = Physics::AllLayers;
    if (PlayerController* op = Game::Player) {
        // No beam from an operator who is down or dead; it comes back with a revive.
        bool live = op->Alive() && !op->Downed;
        if (line->Enabled() != live) line->SetEnabled(live);
        // Leaving early keeps `end` and `hit` from the last live frame.
        if (!live) {
            if (dot) dot->SetActive(false);
            return;
        }
        // The ray starts above the operator's position, not at the muzzle. The beam is drawn from
        // this node to the ray's end, so the two lines can differ slightly.
        origin = op->Position() + glm::vec3(0, 1.25f, 0);
        dir = op->AimDir();
        mask = Layers::OperatorShotMask;
    } else {
        origin = GetNode().Position();
        dir = GetNode().Forward();
    }
    // Normalizing a near-zero vector would give unusable values, so +Z stands in.
    if (glm::dot(dir, dir) < 1e-8f) dir = {0, 0, 1};
    dir = glm::normalize(dir);
    RaycastHit h;
    hit = PhysicsWorld::Of(GetScene()).Raycast(origin, dir, h, range, mask, QueryTriggers::Ignore);
    if (hit) {
        end = h.point;
        if (dot) {
            dot->SetActive(true);
            // Lifted off the surface and back along the ray so the quad does not flicker against
            // the wall; on a head-on hit the shifts add up to 0.04.
            dot->SetPosition(h.point + h.normal * 0.02f - dir * 0.02f);
            const Camera* cam = Game::Cam && Game::Cam->Cam() ? Game::Cam->Cam() : Camera::Main();
            if (cam) dot->SetRotation(cam->GetNode().Rotation());
        }
    } else {
        end = origin + dir * range;
        if (dot) dot->SetActive(false);
    }
    line->positions.assign({GetNode().Position(), end});
}
