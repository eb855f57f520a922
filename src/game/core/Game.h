#pragma once
// The registry of the live mission's systems: every system reaches every other one through
// these fields. The mission bootstrap resets and fills it in a fixed order when its scene
// starts; outside a mission the system fields are null (the lobby sets Audio and Post).
// The actor lists are created once and only ever emptied (Reset) or appended to (the spawner).
#include <glm/vec3.hpp>
#include <vector>

#include "game/core/NoiseKind.h"

class MapRuntime;
class PlayerController;
class VisionSystem;
class RoomTracker;
class WallCutSystem;
class FxSystem;
class AudioDirector;
class CameraRig;
class InputHub;
class Hud;
class GameFlow;
class PostFx;
struct GameAssets;
class EnemyBrain;
class HostageBrain;

class Game {
public:
    Game() = delete;

    /// Clears every system reference and both actor lists; Assets keeps its value.
    static void Reset();
    /// A noise every hostile hears, in spawn order; a hostile appended while the noise is being
    /// told hears it too. A gunshot or an explosion also reports shots fired to the flow.
    static void Noise(glm::vec3 position, float radius, NoiseKind kind);

    // systems of the live scene
    static inline MapRuntime* Map = nullptr;
    static inline PlayerController* Player = nullptr;
    static inline VisionSystem* Vision = nullptr;
    static inline RoomTracker* Rooms = nullptr;
    static inline WallCutSystem* Walls = nullptr;
    static inline FxSystem* Fx = nullptr;
    static inline AudioDirector* Audio = nullptr;
    static inline CameraRig* Cam = nullptr;
    static inline InputHub* Input = nullptr;
    static inline ::Hud* Hud = nullptr;
    static inline GameFlow* Flow = nullptr;
    static inline PostFx* Post = nullptr;
    // kept across scenes
    static inline GameAssets* Assets = nullptr;
    // actors spawned this mission, in spawn order; dead and arrested ones stay
    static inline std::vector<EnemyBrain*> Enemies;
    static inline std::vector<HostageBrain*> Hostages;
};
