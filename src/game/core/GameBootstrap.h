#pragma once
// The mission scene's entry component. When it is created it resets the registry, sets the
// frame pacing, the volume and the physics layer rules, loads the asset record, finds the
// house and then creates and initialises every system of the mission in a fixed order,
// publishing each in Game before the next is created. The last of them, the mission flow,
// begins the mission.
#include "engine/scene/Component.h"

class Camera;

class GameBootstrap final : public Component {
public:
    int ExecutionOrder() const override { return -1000; }
    void Awake() override;

    /// The scene's camera, wired in the scene; the camera rig goes on its node.
    Camera* mainCamera = nullptr;
};
