#pragma once
// The lobby scene's entry component. When it is created it resets the registry, sets the frame
// pacing, loads the asset record and its fonts, makes sure the native receiver exists, sets
// neutral world shading (no wall cut, nothing dark, everything seen), shows the house's
// dressing, and creates the audio director, the post effects, the operator figure on its spot,
// the stage lights with the light shaft and its dust, the lobby camera, the lobby interface
// and the frame governor.
#include <memory>
#include <vector>

#include "engine/scene/Component.h"

class Camera;
class Texture;
class Material;
class OperatorDisplay;
class LobbyCamera;
class LobbyUi;

class LobbyBootstrap final : public Component {
public:
    LobbyBootstrap();
    ~LobbyBootstrap() override;
    int ExecutionOrder() const override { return -1000; }
    void Awake() override;
    /// While the fader covers the screen the stage is not drawn: the next scene loads sooner.
    void LateUpdate() override;
    void OnDestroy() override;

    /// The scene's camera, wired in the scene.
    Camera* mainCamera = nullptr;

    OperatorDisplay* display = nullptr;
    LobbyCamera* camera = nullptr;
    LobbyUi* ui = nullptr;

private:
    void BuildStage();

    std::vector<std::unique_ptr<Texture>> textures;
    std::unique_ptr<Material> shaftMaterial;
    bool hidden = false;      ///< the stage is not drawn while the fader covers it
    bool wasDrawing = true;   ///< the camera was on before that
};
