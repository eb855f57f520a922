/*
 * Builds a mission scene's services in dependency order and publishes them through the static
 * slots of Game. Global settings and assets come first, then the map, which the vision, room and
 * wall systems take in their Init calls. Components go on this object's own node, except the
 * camera rig. Mission setup runs near the end because it reads the slots filled before it.
 */
#include "game/core/GameBootstrap.h"

#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "game/core/AutoPlay.h"
#include "game/core/Game.h"
#include "game/core/GameAssets.h"
#include "game/core/GameFlow.h"
#include "game/core/Layers.h"
#include "game/core/QualityGovernor.h"
#include "game/core/Settings.h"
#include "game/platform/Platform.h"
#include "game/presentation/AudioDirector.h"
#include "game/presentation/CameraRig.h"
#include "game/presentation/FxSystem.h"
#include "game/presentation/InputHub.h"
#include "game/presentation/PostFx.h"
#include "game/progression/Loc.h"
#include "game/world/MapRuntime.h"
#include "game/world/RoomTracker.h"
#include "game/world/VisionSystem.h"
#include "game/world/WallCutSystem.h"

void GameBootstrap::Awake() {
    // Has to precede the assignments to Game's slots below, since a later reset would undo them.
    Game::Reset();

    Device::targetFrameRate = 60;
    Device::vSyncCount = 0;
    Screen::neverSleep = true;

    AudioDirector::SetMasterVolume(Settings::Sound() ? 1.0f : 0.0f);

    // Loose debris, swinging doors and secured hostages never push characters.
    for (int a : {Layers::Debris, Layers::DoorMoving, Layers::SecuredHostage})
        for (int b : {Layers::Operator, Layers::Actors}) Physics::IgnoreLayerCollision(a, b);

    GameAssets* assets = GameAssets::Load();
    Game::Assets = assets;
    if (assets) Loc::ApplyFonts(*assets);
    Platform::Ensure();   // the native receiver, made by whichever scene starts first

    Game::Map = GetScene().FindComponent<MapRuntime>();
    QB_ASSERT(Game::Map, "a mission scene holds one map description");
    // Without a map the setup stops here, so no input, audio or flow component is added; the
    // global settings and asset record above are already in place.
    if (!Game::Map) return;
    MapRuntime* map = Game::Map;
    Node& self = GetNode();

    Game::Input = self.AddComponent<InputHub>();
    AutoPlay::InstallIfAsked(self);   // --autoplay: the bot plays through the input hub

    Game::Audio = self.AddComponent<AudioDirector>();
    Game::Audio->Init(assets);

    Game::Fx = self.AddComponent<FxSystem>();
    Game::Fx->Init(assets);

    Game::Vision = self.AddComponent<VisionSystem>();
    Game::Vision->Init(map, assets ? assets->visionFan : nullptr, assets ? assets->visionBlend : nullptr);

    Game::Rooms = self.AddComponent<RoomTracker>();
    Game::Rooms->Init(map);

    Game::Walls = self.AddComponent<WallCutSystem>();
    Game::Walls->Init(map);

    QB_ASSERT(mainCamera, "a mission scene wires its camera into the bootstrap");
    // With no camera wired, the rig lands on the bootstrap's node and its Init receives null.
    Node* cameraNode = mainCamera ? mainCamera->NodePtr() : &self;
    Game::Cam = cameraNode->AddComponent<CameraRig>();
    Game::Cam->Init(mainCamera);

    Game::Post = self.AddComponent<PostFx>();
    Game::Post->Init(assets ? assets->postProfile : nullptr);

    Game::Flow = self.AddComponent<GameFlow>();
    // Begin subscribes to Game::Rooms and switches Game::Vision and Game::Walls, skipping null
    // ones. Moving it above their creation would silently lose the room events and the opening
    // reveal.
    Game::Flow->Begin();

    self.AddComponent<QualityGovernor>()->Init();
}
