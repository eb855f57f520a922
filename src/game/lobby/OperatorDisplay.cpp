/*
 * Keeps one character figure in step with a set of item ids and animates it each frame.
 * ShowEquipped and Preview both end in Show, which compares the requested ids with those last
 * shown and calls Rebuild only when the model has to change. Init must come first, because Rebuild
 * reads the assets, position and heading it stores. Spin and Preview only set state; Update turns
 * that state into a damped heading and a weapon pose.
 */
#include "game/lobby/OperatorDisplay.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Random.h"
#include "engine/core/Smoothing.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/CharacterRig.h"
#include "game/core/GameAssets.h"
#include "game/core/Spawner.h"
#include "game/presentation/LaserSight.h"
#include "game/progression/Catalog.h"
#include "game/progression/Profile.h"

namespace {
glm::quat YawRotation(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
}   // namespace

void OperatorDisplay::Init(GameAssets* assets, glm::vec3 position, float facing) {
    a = assets;
    spot = position;
    baseYaw = yaw = facing;
    ShowEquipped();
}

void OperatorDisplay::ShowEquipped() {
    ProfileData& p = Profile::Data();
    Show(p.outfit, p.finish, p.laser, p.weapon, p.muzzle);
}

void OperatorDisplay::Show(const std::string& outfit, const std::string& finish, const std::string& laserColor,
                           const std::string& gun, const std::string& muzzle) {
    // A null body forces the first build, whatever the ids are.
    if (!body || outfit != outfitId || finish != finishId || gun != gunId || muzzle != muzzleId)
        Rebuild(outfit, finish, gun, muzzle);
    // Runs after Rebuild, which clears laserId, so a new beam gets its colour even when the
    // requested id is unchanged.
    if (laserColor != laserId) {
        laserId = laserColor;
        const ItemDef* item = Catalog::Item(laserColor);
        // Unknown ids and items without a laser fall back to the default colour, while laserId
        // keeps the id as requested.
        if (!item || !item->hasLaser) item = &Catalog::Default(ItemKind::Laser);
        this->laserColor = item->laser;
        if (laser) laser->SetColor(item->laser);
    }
}

void OperatorDisplay::Preview(const ItemDef& item) {
    ProfileData& p = Profile::Data();
    std::string outfit = p.outfit, finish = p.finish, laser = p.laser, gun = p.weapon, muzzle = p.muzzle;
    switch (item.kind) {
    case ItemKind::Outfit: outfit = item.id; break;
    case ItemKind::Finish: finish = item.id; break;
    case ItemKind::Laser: laser = item.id; break;
    case ItemKind::Weapon: gun = item.id; break;
    case ItemKind::Muzzle: muzzle = item.id; break;
    }
    Show(outfit, finish, laser, gun, muzzle);
    // Restarts a check already running. nextCheck stays as it was, so an idle check that falls due
    // meanwhile waits for this one to end.
    if (item.kind != ItemKind::Outfit) checkT = 0;
}

void OperatorDisplay::Rebuild(const std::string& outfit, const std::string& finish, const std::string& gun,
                              const std::string& muzzle) {
    outfitId = outfit, finishId = finish, gunId = gun, muzzleId = muzzle;
    laserId.clear();
    if (body) {
        body->SetActive(false);   // gone from this frame on, destroyed at its end
        GetScene().Destroy(body);
    }
    body = nullptr;
    weapon = nullptr;
    ++rebuilds;

    // An id of the wrong kind counts as unknown and yields that kind's default.
    auto item = [](const std::string& id, ItemKind kind) {
        const ItemDef* it = Catalog::Item(id);
        return it && it->kind == kind ? it : &Catalog::Default(kind);
    };
    // Passing the current yaw lets the new figure take over the old one's heading in mid-turn.
    body = Spawner::OperatorFigure(GetScene(), a, spot, yaw, item(outfit, ItemKind::Outfit),
                                   item(finish, ItemKind::Finish), item(gun, ItemKind::Weapon),
                                   muzzle == "muzzle.suppressor");
    body->SetParent(&GetNode(), true);
    motor = nullptr;
    laser = nullptr;
    if (auto* rig = body->GetComponent<CharacterRig>()) {
        weapon = rig->weapon;
        if (weapon) {
            Node* node = GetScene().CreateNode("Laser", weapon);
            node->SetLocalPosition({0.03f, 0.03f, 0.36f});
            laser = node->AddComponent<LaserSight>();
            laser->Init(a);
            laser->range = 3.2f;
            laser->FadeOut();
        }
        // With an incomplete rig motor stays null, and Update then only turns the body.
        if (rig->Complete()) {
            motor = body->AddComponent<CharacterMotor>();
            motor->AimYaw = yaw;
            motor->Raise = 0;
            motor->Bind(rig);
        }
    }
}

// Excess drag is dropped: 160 plus 30 gives 170, so dragging back takes effect at once.
void OperatorDisplay::Spin(float degrees) { spin = std::clamp(spin + degrees, -170.0f, 170.0f); }

void OperatorDisplay::Update() {
    if (!body) return;
    float dt = Time::deltaTime;
    idleT += dt;
    if (checkT < 0 && idleT > nextCheck) {
        checkT = 0;
        nextCheck = idleT + Rng::Shared().Range(7.0f, 12.0f);
    }
    float w = 7 * std::sin(0.31f * idleT) + 4 * std::sin(0.13f * idleT);
    raise = 0;
    if (checkT >= 0) {
        checkT += dt;
        // Rises over 0.35 s, holds until 2.1 s and is back to 0 at 2.5 s; at 2.3 s it is 0.5.
        raise = Clamp01(checkT / 0.35f) * (1 - Clamp01((checkT - 2.1f) / 0.4f));
        // Scaling by raise blends the turn in and out with the weapon; at 1 s the offset is about
        // 48 degrees.
        w -= (10 * std::sin(1.6f * checkT) + 38) * raise;
        if (checkT > 2.6f) checkT = -1;
    }
    float target = baseYaw + spin + w;
    // Drag, sway and check move only the target, so resetting spin swings the figure back without
    // a jump.
    yaw = Smooth::DampAngle(yaw, target, yawVel, 0.45f, dt, 400);
    body->SetRotation(YawRotation(yaw));
    if (motor) {
        motor->AimYaw = yaw;
        motor->Raise = raise;
        motor->Velocity = glm::vec3(0);
    }
}
