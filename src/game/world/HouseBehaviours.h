#pragma once
// How the house loader hands its doors, windows and televisions to the systems that make them
// behave, and how a house scene starts. The loader builds every scene node, collider and
// renderer itself; what moves or reacts is created through the factories here, which the
// systems that own those behaviours set at start-up. Unset, a door gets a DoorController, a
// window a BreakableGlass and a television a TvFlicker, each with its authored values. The parts
// handed to a factory, `baked` included, are valid during the call only.
#include <functional>
#include <string>

#include "game/world/BakedHouse.h"

class BoxCollider;
class BreakableGlass;
class Camera;
class DoorController;
class Light;
class MeshRenderer;
class Node;

/// A door as built: its hinge node (layer 7), the leaf node under it with its collider and
/// renderer, and the baked values.
struct DoorParts {
    Node* hinge = nullptr;
    Node* leaf = nullptr;
    BoxCollider* leafCollider = nullptr;
    MeshRenderer* leafRenderer = nullptr;
    const BakedDoor* baked = nullptr;
};

/// A window as built: its node at the pane's centre, the pane's renderer and the blocker's collider.
struct WindowParts {
    Node* node = nullptr;
    MeshRenderer* pane = nullptr;
    BoxCollider* blocker = nullptr;
    const BakedWindow* baked = nullptr;
};

/// A television as built: its node at the screen, the screen's renderer and the glow it casts.
struct TvParts {
    Node* node = nullptr;
    MeshRenderer* screen = nullptr;
    Light* glow = nullptr;
    const BakedTv* baked = nullptr;
};

class HouseBehaviours {
public:
    using DoorFactory = std::function<DoorController*(const DoorParts&)>;
    using WindowFactory = std::function<BreakableGlass*(const WindowParts&)>;
    using TvFactory = std::function<void(const TvParts&)>;
    /// Adds the scene's start-up component to `node`; `camera` is the scene's main camera.
    using BootstrapFactory = std::function<void(Node& node, Camera& camera)>;

    static void SetDoorFactory(DoorFactory f) { door_ = std::move(f); }
    static void SetWindowFactory(WindowFactory f) { window_ = std::move(f); }
    static void SetTvFactory(TvFactory f) { tv_ = std::move(f); }
    /// The bootstrap a house file names ("GameBootstrap", "LobbyBootstrap").
    static void SetBootstrap(const std::string& name, BootstrapFactory f);

    /// Used by the loader.
    static DoorController* MakeDoor(const DoorParts& parts);
    static BreakableGlass* MakeWindow(const WindowParts& parts);
    static void MakeTv(const TvParts& parts);
    /// False when no bootstrap of that name is registered.
    static bool StartBootstrap(const std::string& name, Node& node, Camera& camera);
    /// Forgets every factory (tests).
    static void Reset();

private:
    static inline DoorFactory door_;
    static inline WindowFactory window_;
    static inline TvFactory tv_;
};
