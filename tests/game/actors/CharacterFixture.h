#pragma once
// A figure of the game in a test scene: one of the built figures instantiated from its
// template (bones, skin, rig), with a motor bound to it when asked.
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Time.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/CharacterRig.h"
#include "game/assets/FigureBuilder.h"
#include "game/assets/Figures.h"
#include "game/core/Layers.h"
#include "support/TestSupport.h"

class CharacterFixture : public SceneFixture {
protected:
    CharacterFixture() { Time::SetTimeScale(1); }
    ~CharacterFixture() override { Physics::ResetLayerCollisions(); }

    /// A hostile figure's node at `at`, turned by `yaw`, with its rig.
    CharacterRig* Figure(glm::vec3 at = glm::vec3(0), float yaw = 0) {
        if (!built.mesh) built = Figures::Hostile(0);
        Node* node = FigureBuilder::Template("Figure", built.mesh.get(), nullptr)(scene);
        node->SetPositionAndRotation(at, glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)));
        return node->GetComponent<CharacterRig>();
    }
    /// A motor aimed along `yaw` and bound to a new figure.
    CharacterMotor* Motor(glm::vec3 at = glm::vec3(0), float yaw = 0) {
        CharacterRig* rig = Figure(at, yaw);
        auto* m = rig->GetNode().AddComponent<CharacterMotor>();
        m->AimYaw = yaw;
        m->Bind(rig);
        return m;
    }
    /// The game's floor and layer rules for bodies that fall.
    void Floor() {
        for (int a : {Layers::Debris, Layers::DoorMoving})
            for (int b : {Layers::Operator, Layers::Actors}) Physics::IgnoreLayerCollision(a, b);
        Node* n = scene.CreateNode("Floor");
        n->SetLayer(Layers::Level);
        n->SetLocalPosition({0, -0.5f, 0});
        n->AddComponent<BoxCollider>(glm::vec3(40, 1, 40));
    }

    Figures::Built built;
};
