/*
 * Drives the game camera through its rig and checks zoom, heading, shake, recoil and focus. The
 * fixture wires a map, a camera and the rig into the Game globals; a test then leaves menu mode
 * where it needs to, sets the rig's state and steps the scene to watch values settle. Screen size
 * and time scale are global too, so the fixture puts them back after each test.
 */
#include <glm/geometric.hpp>

#include "engine/core/Device.h"
#include "engine/render/Camera.h"
#include "engine/scene/Time.h"
#include "game/actors/PlayerController.h"
#include "game/core/Game.h"
#include "game/presentation/CameraRig.h"
#include "game/world/MapRuntime.h"
#include "support/TestSupport.h"

class CameraRigTest : public SceneFixture {
protected:
    CameraRigTest() {
        Game::Reset();
        Screen::width = 1920, Screen::height = 1080;
        map = scene.CreateNode("Map")->AddComponent<MapRuntime>();
        map->menuCameraFocus = {6, 0, 4};
        // The map must be published before Init: the rig's focus already equals menuCameraFocus
        // before a frame has been stepped.
        Game::Map = map;
        cam = scene.CreateNode("Main Camera")->AddComponent<Camera>();
        rig = cam->GetNode().AddComponent<CameraRig>();
        rig->Init(cam);
        Game::Cam = rig;
    }
    ~CameraRigTest() override {
        Time::SetTimeScale(1);
        Screen::width = 1920, Screen::height = 1080;
        scene.Clear();
        Game::Reset();
    }
    // Also makes the new node the current Game::Player; a test that skips this call runs without a
    // target to follow.
    PlayerController* Operator(glm::vec3 at) {
        Node* n = scene.CreateNode("Operator");
        n->SetPosition(at);
        auto* p = n->AddComponent<PlayerController>();
        Game::Player = p;
        return p;
    }

    MapRuntime* map = nullptr;
    Camera* cam = nullptr;
    CameraRig* rig = nullptr;
};

TEST_F(CameraRigTest, TheDistanceFollowsTheScreenShape) {
    struct Case {
        int w, h;
        float distance;
    };
    // The factors fit 1.9 divided by the aspect ratio, held between 0.86 and 1.45. For 1920x1080
    // that is 1.9 / 1.778 = 1.06875; 2520x1080 would give 0.814 and a square screen 1.9, so both
    // land on a limit.
    for (auto [w, h, distance] : {Case{1920, 1080, 19 * 1.06875f},
                                  {1440, 1080, 19 * 1.425f},
                                  {2520, 1080, 19 * 0.86f},
                                  {1080, 1080, 19 * 1.45f}}) {
        Screen::width = w, Screen::height = h;
        rig->ApplyAspect();
        EXPECT_NEAR(rig->distanceTarget, distance, 0.01f) << w << "x" << h;
    }
}

TEST_F(CameraRigTest, TheFixedViewPublishesItsFlatAxes) {
    EXPECT_EQ(cam->fieldOfView, 25);
    glm::vec3 f = rig->ForwardFlat(), r = rig->RightFlat();
    // The heading is measured from +z towards +x, so -33 degrees leans towards -x.
    EXPECT_NEAR(glm::degrees(std::atan2(f.x, f.z)), -33, 1e-3f);
    EXPECT_NEAR(f.y, 0, 1e-6f);
    EXPECT_NEAR(glm::dot(f, r), 0, 1e-6f);
    EXPECT_NEAR(glm::cross(r, f).y, -1, 1e-5f) << "right is to the right of forward, seen from above";
    EXPECT_EQ(rig->focus, map->menuCameraFocus);
}

TEST_F(CameraRigTest, TraumaIsCappedAndDrainsInAboutSixTenthsOfASecond) {
    rig->MenuMode = false;
    // Three shakes add up to 1.8, which the cap holds at 1.
    for (int i = 0; i < 3; ++i) rig->Shake(0.6f);
    EXPECT_EQ(rig->trauma, 1);
    StepFor(0.55f);
    EXPECT_GT(rig->trauma, 0);
    StepFor(0.05f);
    EXPECT_EQ(rig->trauma, 0);
}

TEST_F(CameraRigTest, ARecoilAfterABlastLowersTheShakeAndKicksAgainstTheAim) {
    rig->MenuMode = false;
    rig->MenuBlend = 0;
    rig->Shake(0.9f);
    rig->Recoil({0, 0, 1}, 0.05f);
    // The blast's 0.9 drops to 0.35, while from rest the same recoil gives only 0.01, a fifth of
    // the 0.05 kick. The velocity is five times the kick, pointing against the aim.
    EXPECT_FLOAT_EQ(rig->trauma, 0.35f);
    EXPECT_FLOAT_EQ(rig->recoilVel.z, -0.25f);
    rig->trauma = 0;
    rig->Recoil({0, 0, 1}, 0.05f);
    EXPECT_FLOAT_EQ(rig->trauma, 0.01f);
    StepFor(0.02f);
    EXPECT_LT(rig->recoil.z, 0);
    StepFor(1.0f);
    EXPECT_NEAR(rig->recoil.z, 0, 1e-3f) << "the spring settles";
}

TEST_F(CameraRigTest, ThePausedGameDoesNotFreezeTheCamera) {
    PlayerController* op = Operator({1, 0, 1});
    rig->MenuMode = false;
    // With the time scale at zero the rig can only move on unscaled time, so the blend, shake and
    // focus below must still finish.
    Time::SetTimeScale(0);
    rig->Shake(1);
    StepFor(2.0f);
    EXPECT_EQ(rig->MenuBlend, 0);
    EXPECT_EQ(rig->trauma, 0);
    // the view has come down onto the operator, looking along the fixed heading
    glm::vec3 want = op->Position() + op->AimDir() * 1.05f + glm::vec3(0, 0.2f, 0);
    EXPECT_LT(glm::distance(rig->focus, want), 0.3f);
    glm::vec3 view = cam->GetNode().Rotation() * glm::vec3(0, 0, 1);
    EXPECT_NEAR(glm::degrees(std::asin(-view.y)), 57, 0.5f);
}

TEST_F(CameraRigTest, WithoutAnOperatorTheFocusStaysOnTheMenuPoint) {
    rig->MenuMode = false;
    StepFor(3.0f);
    EXPECT_LT(glm::distance(rig->focus, map->menuCameraFocus), 1e-4f);
    EXPECT_NEAR(rig->distance, rig->distanceTarget, 0.1f);
}
