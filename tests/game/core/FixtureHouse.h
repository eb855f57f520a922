#pragma once
// A small house built in code, for the round and deployment tests. 20 × 12 m, cells 0.25 m:
//
//   z=12 +------+-----------+------------+--------+
//        |      |           | BEDROOM 2  |        |
//        | YARD |   HALL    |  (4)    D5 | STUDY  |
//        | (1)  |   (2)  D2 |            |  (6)   |
//   z=6  |  S  D0           +---- D3 ----+ D6     |
//        |      |        D1 |  KITCHEN   +--+     |
//        |      |           |   (3)    D4|CL|     |
//   z=0  +------+-----------+------------+--+-----+
//        x=0    4           10           16 17    20
//
// S: the operator's spawn (2, 6) in the outdoor yard. D0 is exterior, D6 locked; D1–D5 join
// two indoor rooms and lie ≥ 5 m from the spawn: five trap candidates. The closet (5) is
// two cells wide between its walls, so no 3 × 3 walkable block fits in it away from its door.
// Walls are the cells on either side of a change of room; a door opens the wall cells within
// 0.5 m of its middle.
#include <cmath>
#include <glm/geometric.hpp>
#include <memory>
#include <string>

#include "engine/scene/Scene.h"
#include "game/world/DoorController.h"
#include "game/world/MapRuntime.h"

namespace fixture {

struct HouseBuilder {
    explicit HouseBuilder(Scene& s, float width, float depth, float cell = 0.25f) : scene(s) {
        map = scene.CreateNode("Map")->AddComponent<MapRuntime>();
        map->mapId = "fixture";
        map->displayName = "FIXTURE";
        map->worldRect = {0, 0, width, depth};
        map->cellSize = cell;
        map->gridW = static_cast<int>(std::lround(width / cell));
        map->gridH = static_cast<int>(std::lround(depth / cell));
        RoomInfo outside;
        outside.id = "outside";
        outside.label = "OUTSIDE";
        outside.outdoor = true;
        map->rooms.push_back(outside);
    }
    int Room(std::string label, bool outdoor, std::vector<PlanRect> rects) {
        RoomInfo r;
        r.id = label;
        r.label = std::move(label);
        r.labelKo = r.label;
        r.outdoor = outdoor;
        r.rects = std::move(rects);
        map->rooms.push_back(r);
        return static_cast<int>(map->rooms.size()) - 1;
    }
    /// A door with its hinge at `hinge` and its leaf along the yaw (degrees).
    DoorController* Door(glm::vec3 hinge, float yaw, bool exterior = false, bool locked = false) {
        Node* n = scene.CreateNode("Door" + std::to_string(map->doors.size()));
        n->SetLocalPosition(hinge);
        n->SetLocalEuler({0, yaw, 0});
        auto* d = n->AddComponent<DoorController>();
        d->width = 0.9f;
        d->exterior = exterior;
        d->locked = locked;
        map->doors.push_back(d);
        return d;
    }
    /// Fills the grids, room centres and samples from the rooms and doors.
    MapRuntime* Bake() {
        const int w = map->gridW, h = map->gridH;
        map->roomGrid.assign(static_cast<size_t>(w * h), 0);
        map->walkGrid.assign(static_cast<size_t>(w * h), 0);
        for (size_t r = 1; r < map->rooms.size(); ++r)
            for (int z = 0; z < h; ++z)
                for (int x = 0; x < w; ++x) {
                    glm::vec3 c = map->CellCenter(x, z);
                    for (const auto& rect : map->rooms[r].rects)
                        if (rect.Contains({c.x, c.z})) map->roomGrid[x + z * w] = static_cast<uint8_t>(r);
                }
        auto room = [&](int x, int z) { return map->InGrid(x, z) ? map->roomGrid[x + z * w] : -1; };
        for (int z = 0; z < h; ++z)
            for (int x = 0; x < w; ++x) {
                int here = room(x, z);
                bool wall = here == 0 || x == 0 || z == 0 || x == w - 1 || z == h - 1;
                for (auto [dx, dz] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    int other = room(x + dx, z + dz);
                    if (other >= 0 && other != here) wall = true;
                }
                if (wall && here != 0) {
                    glm::vec3 c = map->CellCenter(x, z);
                    for (auto* d : map->doors)
                        if (glm::distance(d->Center(), c) <= 0.5f) wall = false;
                }
                map->walkGrid[x + z * w] = wall ? 1 : 0;
            }
        for (auto& r : map->rooms) {
            if (r.rects.empty()) continue;
            float x0 = 1e9f, z0 = 1e9f, x1 = -1e9f, z1 = -1e9f;
            for (const auto& rect : r.rects) {
                x0 = std::min(x0, rect.x);
                z0 = std::min(z0, rect.z);
                x1 = std::max(x1, rect.x + rect.width);
                z1 = std::max(z1, rect.z + rect.height);
                r.samples.push_back({rect.x + rect.width * 0.5f, rect.z + rect.height * 0.5f});
            }
            r.center = {(x0 + x1) * 0.5f, (z0 + z1) * 0.5f};
        }
        return map;
    }

    Scene& scene;
    MapRuntime* map = nullptr;
};

/// The house drawn above, with four authored hostiles and one hostage.
inline MapRuntime* BuildHouse(Scene& scene) {
    HouseBuilder b(scene, 20, 12);
    b.Room("YARD", true, {{0, 0, 4, 12}});
    b.Room("HALL", false, {{4, 0, 6, 12}});
    b.Room("KITCHEN", false, {{10, 0, 6, 6}});
    b.Room("BEDROOM 2", false, {{10, 6, 6, 6}});
    b.Room("CLOSET", false, {{16, 0, 1, 3}});
    b.Room("STUDY", false, {{16, 3, 4, 9}, {17, 0, 3, 3}});
    b.Door({4, 0, 5.55f}, 0, /*exterior*/ true);
    b.Door({10, 0, 2.55f}, 0);
    b.Door({10, 0, 8.55f}, 0);
    b.Door({12.55f, 0, 6}, 90);
    b.Door({16, 0, 1.05f}, 0);
    b.Door({16, 0, 8.55f}, 0);
    b.Door({16, 0, 4.05f}, 0, false, /*locked*/ true);
    MapRuntime* map = b.Bake();
    map->playerSpawn = {2, 0, 6};
    map->playerYaw = 90;
    auto enemy = [](glm::vec3 p, EnemyKind k, EnemyPost post) {
        EnemySpawn e;
        e.pos = p;
        e.kind = k;
        e.post = post;
        return e;
    };
    map->enemies = {
        enemy({7, 0, 2}, EnemyKind::Rifle, EnemyPost::Stand), enemy({13, 0, 2}, EnemyKind::Pistol, EnemyPost::Patrol),
        enemy({13, 0, 10}, EnemyKind::Shotgun, EnemyPost::Sit), enemy({18, 0, 8}, EnemyKind::Rifle, EnemyPost::Ambush)};
    map->enemies[1].route = {{12, 0, 2}, {14, 0, 4}};
    map->hostages = {{{12, 0, 11}, 180}};
    map->reinforce = {{1, 0, 1}};
    map->parTime = 150;
    return map;
}

}   // namespace fixture
