#pragma once
// Where the hostiles and hostages of a round stand. An unshuffled round gets the house's
// authored spawns unchanged. A shuffled one keeps a random part of the authored hostiles,
// moves some hostages deep into the house, posts a guard with every hostage and then tops
// up or trims the hostiles around a varied target, placing new ones in rooms weighted
// towards large, empty rooms. Every draw comes, in a fixed order, from one generator seeded
// with the round's seed, so a round always deploys the same way.
#include <glm/vec3.hpp>
#include <vector>

#include "engine/core/Random.h"
#include "game/world/MapRuntime.h"

class Round;
class DoorController;

class Deployment {
public:
    /// Empties both lists and fills them for the round.
    static void Build(const MapRuntime& map, const Round& round, std::vector<EnemySpawn>& enemies,
                      std::vector<HostageSpawn>& hostages);

    /// Spawns of the list that stand in `room`.
    static int CountIn(const MapRuntime& map, const std::vector<EnemySpawn>& enemies, int room);
    static float Area(const RoomInfo& room);   ///< m², the sum of its rectangles
    /// A room for a new hostile, weighted √area × 3 when empty, × 1 with one hostile, × 0.2 with
    /// more; never outdoor nor the spawn's room. 0 for none.
    static int PickRoom(const MapRuntime& map, const std::vector<EnemySpawn>& enemies, Rng& g);
    /// An indoor room of at least 4 m² whose centre lies ≥ 0.45 × the farthest room's distance
    /// from the spawn. 0 for none.
    static int DeepRoom(const MapRuntime& map, Rng& g);
    /// A cell centre in `room` with a clear 3 × 3 block, ≥ 6 m from the spawn, ≥ 1.1 m from every
    /// taken position and every door's middle; up to 60 tries.
    static bool Spot(const MapRuntime& map, int room, Rng& g, const std::vector<glm::vec3>& taken, glm::vec3& out);
    /// All nine cells of the 3 × 3 block centred on `cell` are walkable.
    static bool Clear(const MapRuntime& map, MapRuntime::Cell cell);
    static glm::vec3 Flat(glm::vec3 v) { return {v.x, 0, v.z}; }
    /// The door leads into `room`: a point 0.4 m to either side of its middle lies in it.
    static bool Opens(const MapRuntime& map, const DoorController& door, int room);
    /// A new hostile at p, mostly facing the nearest door into its room.
    static EnemySpawn Make(const MapRuntime& map, glm::vec3 p, Rng& g);
};
