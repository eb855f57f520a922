/*
 * Turns a round and a map into the two spawn lists, with Build driving the other functions. Room
 * choosers return an index where 0 means no room, and Spot then looks for a free place inside the
 * chosen one. Build passes along two pieces of shared state: the generator, whose draws depend on
 * earlier outcomes, and the list of taken positions, which must grow after each placement so that
 * later ones keep their distance. Adding, removing or reordering a draw therefore changes what a
 * given seed deploys from that point on.
 */
#include "game/core/Deployment.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "game/core/Round.h"
#include "game/world/DoorController.h"

namespace {
float PlanDistance(glm::vec3 a, glm::vec3 b) { return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z)); }
}   // namespace

void Deployment::Build(const MapRuntime& map, const Round& round, std::vector<EnemySpawn>& enemies,
                       std::vector<HostageSpawn>& hostages) {
    enemies.clear();
    hostages.clear();
    if (!round.shuffled) {
        enemies = map.enemies;
        hostages = map.hostages;
        return;
    }
    Rng g(round.seed);
    std::vector<glm::vec3> taken;

    int target = std::max(3, static_cast<int>(map.enemies.size()) + g.Next(-2, 3));

    // Only the hostiles that are kept reserve their position, so the place of a dropped one is
    // free for later placements.
    for (const auto& e : map.enemies)
        if (g.NextDouble() < 0.65) {
            enemies.push_back(e);
            taken.push_back(e.pos);
        }

    std::vector<int> hostageRooms;
    for (const auto& authored : map.hostages) {
        HostageSpawn h = authored;
        if (g.NextDouble() < 0.6) {
            int room = DeepRoom(map, g);
            glm::vec3 p;
            // When no deep room or no free place is found, the hostage keeps the authored position
            // and yaw.
            if (room > 0 && Spot(map, room, g, taken, p)) h = {p, static_cast<float>(g.NextDouble() * 360.0)};
        }
        hostages.push_back(h);
        taken.push_back(h.pos);
        // The room is looked up from the final position, since the hostage may not have moved to
        // the room drawn above.
        hostageRooms.push_back(map.RoomAt(h.pos));
    }

    // Counting against the growing list means two hostages in one room get a single new guard: the
    // second pass already finds one hostile there. The target is not consulted here.
    for (int room : hostageRooms) {
        glm::vec3 p;
        if (room > 0 && CountIn(map, enemies, room) == 0 && Spot(map, room, g, taken, p)) {
            enemies.push_back(Make(map, p, g));
            taken.push_back(p);
        }
    }

    // A failed room or spot costs an attempt, so the cap ends the loop on a cramped map, possibly
    // below the target. Weights are recomputed on each pass, which spreads hostiles out as rooms
    // fill.
    for (int attempt = 0; static_cast<int>(enemies.size()) < target && attempt < 200; ++attempt) {
        int room = PickRoom(map, enemies, g);
        glm::vec3 p;
        if (room > 0 && Spot(map, room, g, taken, p)) {
            enemies.push_back(Make(map, p, g));
            taken.push_back(p);
        }
    }

    // One hostile over the target is tolerated: with a target of 5, a list of 6 stays as it is and
    // a list of 7 loses one at random.
    while (static_cast<int>(enemies.size()) > target + 1)
        enemies.erase(enemies.begin() + g.Next(static_cast<int32_t>(enemies.size())));
}

int Deployment::CountIn(const MapRuntime& map, const std::vector<EnemySpawn>& enemies, int room) {
    int n = 0;
    for (const auto& e : enemies) n += map.RoomAt(e.pos) == room;
    return n;
}

float Deployment::Area(const RoomInfo& room) {
    float area = 0;
    for (const auto& r : room.rects) area += r.width * r.height;
    return area;
}

int Deployment::PickRoom(const MapRuntime& map, const std::vector<EnemySpawn>& enemies, Rng& g) {
    int spawnRoom = map.RoomAt(map.playerSpawn);
    int count = static_cast<int>(map.rooms.size());
    std::vector<double> weight(static_cast<size_t>(std::max(count, 1)), 0.0);
    double sum = 0;
    for (int r = 1; r < count; ++r) {
        if (map.rooms[static_cast<size_t>(r)].outdoor || r == spawnRoom) continue;
        int in = CountIn(map, enemies, r);
        double w = std::sqrt(static_cast<double>(Area(map.rooms[static_cast<size_t>(r)])));
        w *= in == 0 ? 3.0 : in == 1 ? 1.0 : 0.2;
        weight[static_cast<size_t>(r)] = w;
        sum += w;
    }
    // Walks the weights until the draw is used up. With weights 12, 12 and 4 the sum is 28; a draw
    // of 0.5 gives 14, leaving 2 after the first room and -10 after the second, which is picked.
    double u = g.NextDouble() * sum;
    for (int r = 1; r < count; ++r) {
        u -= weight[static_cast<size_t>(r)];
        // The weight test keeps an excluded room from being returned when the draw is exactly 0,
        // or when no room has any weight.
        if (weight[static_cast<size_t>(r)] > 0 && u <= 0) return r;
    }
    return 0;
}

int Deployment::DeepRoom(const MapRuntime& map, Rng& g) {
    glm::vec2 spawn(map.playerSpawn.x, map.playerSpawn.z);
    float far = 0;
    for (size_t r = 1; r < map.rooms.size(); ++r)
        if (!map.rooms[r].outdoor) far = std::max(far, glm::distance(spawn, map.rooms[r].center));
    std::vector<int> candidates;
    for (size_t r = 1; r < map.rooms.size(); ++r) {
        const RoomInfo& room = map.rooms[r];
        if (!room.outdoor && Area(room) >= 4.0f && glm::distance(spawn, room.center) >= 0.45f * far)
            candidates.push_back(static_cast<int>(r));
    }
    if (candidates.empty()) return 0;
    return candidates[static_cast<size_t>(g.Next(static_cast<int32_t>(candidates.size())))];
}

bool Deployment::Spot(const MapRuntime& map, int room, Rng& g, const std::vector<glm::vec3>& taken, glm::vec3& out) {
    if (room <= 0 || room >= static_cast<int>(map.rooms.size())) return false;
    const auto& rects = map.rooms[static_cast<size_t>(room)].rects;
    if (rects.empty()) return false;
    for (int attempt = 0; attempt < 60; ++attempt) {
        // Rectangles are drawn evenly, whatever their size.
        const PlanRect& rect = rects[static_cast<size_t>(g.Next(static_cast<int32_t>(rects.size())))];
        float x = rect.x + rect.width * static_cast<float>(g.NextDouble());
        float z = rect.z + rect.height * static_cast<float>(g.NextDouble());
        glm::vec3 q(x, 0, z);
        if (map.RoomAt(q) != room) continue;
        MapRuntime::Cell cell = map.CellOf(q);
        if (!Clear(map, cell)) continue;
        // The random point is snapped to its cell's centre, and the distance checks below use that
        // centre. On failure `out` is left untouched.
        glm::vec3 p = map.CellCenter(cell.x, cell.z);
        if (glm::distance(p, map.playerSpawn) < 6.0f) continue;
        bool near = false;
        for (const auto& t : taken) near = near || glm::distance(p, t) < 1.1f;
        for (const DoorController* d : map.doors) near = near || (d && PlanDistance(p, d->Center()) < 1.1f);
        if (near) continue;
        out = p;
        return true;
    }
    return false;
}

bool Deployment::Clear(const MapRuntime& map, MapRuntime::Cell cell) {
    for (int dz = -1; dz <= 1; ++dz)
        for (int dx = -1; dx <= 1; ++dx)
            if (!map.Walkable(cell.x + dx, cell.z + dz)) return false;
    return true;
}

bool Deployment::Opens(const MapRuntime& map, const DoorController& door, int room) {
    glm::vec3 forward = door.GetNode().Forward();
    // The cross product gives the horizontal direction at right angles to the door's forward axis;
    // a vertical axis leaves no such direction, so only the middle is tested.
    glm::vec3 across = glm::cross(glm::vec3(0, 1, 0), forward);
    float length = glm::length(across);
    glm::vec3 side = length > 1e-6f ? across / length * 0.4f : glm::vec3(0);
    glm::vec3 c = door.Center();
    return map.RoomAt(c + side) == room || map.RoomAt(c - side) == room;
}

EnemySpawn Deployment::Make(const MapRuntime& map, glm::vec3 p, Rng& g) {
    EnemySpawn e;
    e.pos = p;
    e.yaw = static_cast<float>(g.NextDouble() * 360.0);
    int room = map.RoomAt(p);
    if (!map.doors.empty() && g.NextDouble() < 0.75) {
        // Doors 12 m away or farther are ignored, leaving the random yaw in place.
        float best = 12.0f;
        for (const DoorController* d : map.doors) {
            if (!d || !Opens(map, *d, room)) continue;
            glm::vec3 c = d->Center();
            float dist = PlanDistance(p, c);
            if (dist < best) {
                // Yaw is 0 towards +z and 90 towards +x, so a door 3 m along +x gives 90, then up
                // to 20 degrees of scatter either way.
                float facing = glm::degrees(std::atan2(c.x - p.x, c.z - p.z));
                e.yaw = facing + static_cast<float>((g.NextDouble() - 0.5) * 40.0);
                best = dist;
            }
        }
    }
    double u = g.NextDouble();
    // Thresholds are cumulative: 45% rifles, 35% pistols, 20% shotguns.
    e.kind = u < 0.45 ? EnemyKind::Rifle : u < 0.8 ? EnemyKind::Pistol : EnemyKind::Shotgun;
    e.post = g.NextDouble() < 0.35 ? EnemyPost::Ambush : EnemyPost::Stand;
    e.route.clear();
    e.look = g.Next(5);
    return e;
}
