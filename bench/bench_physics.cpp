// Physics costs on a house-sized static world: shots and probes (ray casts), grenade sweeps,
// a frame of twelve character capsules walking, and falling ragdolls.
#include <benchmark/benchmark.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "engine/core/Random.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "game/core/Layers.h"

namespace {
// Times physics work in a small house that the code puts together from boxes, so no baked house is
// read. Each benchmark builds its own House, whose constructor lays the floor, walls and furniture
// and then syncs them into the physics world. The ray and sphere benchmarks only query that world,
// while the walker and ragdoll ones add nodes to its scene and advance it with FixedStep. Fixed
// random seeds repeat the same layout, rays and headings from run to run, which keeps the figures
// comparable.
constexpr uint32_t WorldProbe = Layers::WorldProbeMask;

// A 16 × 12 m single-storey house: 4 × 3 rooms of 4 m, walls with doorways (half of them
// holding a door leaf), furniture, a floor. About 120 colliders.
struct House {
    Scene scene{"Bench"};
    // Bound from scene, so scene must stay declared first: members are initialised in declaration
    // order.
    PhysicsWorld& world = PhysicsWorld::Of(scene);
    // Counted by Box and reported as a counter: 1 floor, 73 wall and door pieces and 36 pieces of
    // furniture make 110.
    int colliders = 0;

    void Box(glm::vec3 centre, glm::vec3 size, int layer = Layers::Level) {
        Node* n = scene.CreateNode("Box");
        n->SetLayer(layer);
        n->SetLocalPosition(centre);
        n->AddComponent<BoxCollider>(size);
        ++colliders;
    }
    // A wall along x (alongX) or z from a to b at the given other coordinate, with a doorway in the middle.
    void Wall(bool alongX, float at, float a, float b, bool doorway, bool door) {
        const float h = 3, t = 0.1f, gap = 0.9f;
        // Makes one box from a span along the wall and a span of heights; alongX decides whether
        // the span runs over x or z, and the wall's thickness takes the other axis.
        auto put = [&](float from, float to, float y0, float y1, int layer) {
            float mid = (from + to) / 2, len = to - from;
            glm::vec3 c = alongX ? glm::vec3(mid, (y0 + y1) / 2, at) : glm::vec3(at, (y0 + y1) / 2, mid);
            glm::vec3 s = alongX ? glm::vec3(len, y1 - y0, t) : glm::vec3(t, y1 - y0, len);
            Box(c, s, layer);
        };
        if (!doorway) {
            put(a, b, 0, h, Layers::LevelExtra);
            return;
        }
        // A wall from 0 to 4 has its middle at 2, so the side pieces cover 0 to 1.55 and 2.45 to
        // 4, and the lintel fills the 0.9 m between them from 2.1 up to 3.
        float m = (a + b) / 2;
        put(a, m - gap / 2, 0, h, Layers::Level);
        put(m + gap / 2, b, 0, h, Layers::Level);
        put(m - gap / 2, m + gap / 2, 2.1f, h, Layers::Level);
        // The leaf fills the opening exactly up to the lintel, on its own layer so that a query's
        // mask can tell it from the wall.
        if (door) put(m - gap / 2, m + gap / 2, 0, 2.1f, Layers::DoorAtRest);
    }
    House() {
        // One metre thick and centred at -0.5, so its top lies at y = 0; it reaches 1 m past the
        // outer walls on each side.
        Box({8, -0.5f, 6}, {18, 1, 14});
        Rng rng(7);
        // Walls running along z, at x = 0, 4, 8, 12 and 16. The two outer lines are solid; of the
        // nine inner stretches, those with an even i + j get a door, four in all.
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j < 3; ++j) {
                bool outer = i == 0 || i == 4;
                Wall(false, 4.0f * i, 4.0f * j, 4.0f * (j + 1), !outer, (i + j) % 2 == 0);
            }
        // Walls running along x, at z = 0, 4, 8 and 12. Here an odd i + j gets the door, four of
        // the eight inner stretches.
        for (int j = 0; j <= 3; ++j)
            for (int i = 0; i < 4; ++i) {
                bool outer = j == 0 || j == 3;
                Wall(true, 4.0f * j, 4.0f * i, 4.0f * (i + 1), !outer, (i + j) % 2 == 1);
            }
        for (int room = 0; room < 12; ++room) {
            int column = room % 4, row = room / 4;
            glm::vec3 corner(4.0f * static_cast<float>(column), 0, 4.0f * static_cast<float>(row));
            for (int k = 0; k < 3; ++k) {
                glm::vec3 size(0.4f + rng.Value() * 1.2f, 0.5f + rng.Value(), 0.4f + rng.Value() * 0.8f);
                // Half the height as y stands the piece on the floor. With Value between 0 and 1
                // the centre keeps 0.6 m from the room's grid lines, but pieces may still overlap
                // one another or reach into a wall.
                glm::vec3 at = corner + glm::vec3(0.6f + rng.Value() * 2.8f, size.y / 2, 0.6f + rng.Value() * 2.8f);
                Box(at, size);
            }
        }
        // Comes after the last box, so the run with autoSyncTransforms off queries a world that
        // has already been synced.
        world.SyncTransforms();
    }
};

struct Probe {
    glm::vec3 origin, dir;
};

// Draws origins inside the outer walls, 0.2 to 1.8 m above the floor, without checking whether one
// falls inside furniture. Directions are close to level: y stays within 0.05, so their length is
// at most about 1.001 and they are not normalised.
std::vector<Probe> Probes(int n) {
    Rng rng(11);
    std::vector<Probe> probes;
    for (int i = 0; i < n; ++i) {
        float a = rng.Value() * 6.2831853f;
        glm::vec3 o(0.3f + rng.Value() * 15.4f, 0.2f + rng.Value() * 1.6f, 0.3f + rng.Value() * 11.4f);
        probes.push_back({o, {std::sin(a), (rng.Value() - 0.5f) * 0.1f, std::cos(a)}});
    }
    return probes;
}

void BM_Raycast1000(benchmark::State& state) {
    House house;
    house.world.autoSyncTransforms = state.range(0) != 0;
    auto probes = Probes(1000);
    int hits = 0;
    for (auto _ : state) {   // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
        for (const Probe& p : probes) {
            RaycastHit hit;
            hits += house.world.Raycast(p.origin, p.dir, hit, state.range(1), WorldProbe, QueryTriggers::Ignore);
        }
    }
    // Using the sum keeps the compiler from dropping the casts as dead work.
    benchmark::DoNotOptimize(hits);
    state.counters["colliders"] = house.colliders;
    // kIsRate divides by the elapsed seconds, and the division by 1000 turns that into
    // milliseconds: one pass of 1000 rays in 500 µs gives 1 / 0.0005 = 2000 rays per ms.
    state.counters["rays_per_ms"] =
        benchmark::Counter(1000.0 * static_cast<double>(state.iterations()) / 1000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Raycast1000)
    ->Args({1, 60})
    ->Args({0, 60})
    ->Args({1, 5})
    ->ArgNames({"autosync", "length"})
    ->Unit(benchmark::kMicrosecond);

void BM_SphereCast1000(benchmark::State& state) {
    House house;
    auto probes = Probes(1000);
    int hits = 0;
    for (auto _ : state)   // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
        for (const Probe& p : probes) {
            RaycastHit hit;
            hits += house.world.SphereCast(p.origin, 0.05f, p.dir, hit, 0.3f, WorldProbe);   // a grenade's frame
        }
    benchmark::DoNotOptimize(hits);
    state.counters["casts_per_ms"] =
        benchmark::Counter(1000.0 * static_cast<double>(state.iterations()) / 1000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SphereCast1000)->Unit(benchmark::kMicrosecond);

// One frame: twelve characters each move once, then one fixed step.
void BM_TwelveControllersFrame(benchmark::State& state) {
    House house;
    std::vector<CharacterController*> walkers;
    std::vector<glm::vec3> heading;
    Rng rng(3);
    for (int i = 0; i < 12; ++i) {
        Node* n = house.scene.CreateNode("Walker");
        n->SetLayer(i == 0 ? Layers::Operator : Layers::Actors);
        int column = i % 4, row = i / 4;
        // One walker at the centre of each of the twelve rooms.
        n->SetLocalPosition({2 + 4.0f * static_cast<float>(column), 0, 2 + 4.0f * static_cast<float>(row)});
        // A height of 1.8 centred at 0.92 leaves the capsule's foot at 0.02, which equals the
        // skinWidth set below.
        auto* cc = n->AddComponent<CharacterController>(1.8f, i == 0 ? 0.27f : 0.3f, glm::vec3(0, 0.92f, 0));
        cc->slopeLimit = 10;
        cc->stepOffset = 0.05f;
        cc->skinWidth = 0.02f;
        cc->minMoveDistance = 0;
        walkers.push_back(cc);
        float a = rng.Value() * 6.2831853f;
        heading.push_back({std::sin(a), 0, std::cos(a)});
    }
    const float dt = 1.0f / 60.0f;
    int frame = 0;
    for (auto _ : state) {   // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
        // With the argument at 0 no walker moves, which leaves the cost of the fixed step alone.
        for (size_t i = 0; i < walkers.size() && state.range(0); ++i) {
            // The counter rises once per move, not once per frame: twelve moves make a frame, so a
            // turn comes every seven and a half frames. Swapping x and z with one sign changed is
            // a quarter turn that keeps the speed.
            if (++frame % 90 == 0) heading[i] = glm::vec3(heading[i].z, 0, -heading[i].x);   // turn now and then
            uint32_t flags = walkers[i]->Move(heading[i] * 1.75f * dt);
            // A walker that meets a wall or furniture turns back instead of pushing against it for
            // the rest of the run.
            if (flags & CollisionSides) heading[i] = -heading[i];
        }
        house.world.FixedStep(0.02f);
    }
    state.counters["objects"] = house.world.ObjectCount();
}
BENCHMARK(BM_TwelveControllersFrame)->Arg(1)->Arg(0)->ArgName("moving")->Unit(benchmark::kMicrosecond);

// Fixed steps while `count` eleven-bone ragdolls tumble onto the floor and furniture.
void BM_RagdollStep(benchmark::State& state) {
    // One row per bone: parent is an index into the table, with -1 for the root, and local is the
    // offset from that parent.
    struct BoneDef {
        int parent;
        glm::vec3 local;
        float mass, radius, length;
        glm::vec3 centre;
        int axis;
        float twist, swing;
    };
    // A parent must stand above its children, because the loop below looks it up among the nodes
    // already made.
    const BoneDef bones[] = {
        {-1, {0, 1, 0}, 14, 0.15f, 0.3f, {0, 0, 0}, 2, 0, 0},
        {0, {0, 0.2f, 0}, 16, 0.17f, 0.42f, {0, 0.12f, 0}, 1, 18, 26},
        {1, {0, 0.45f, 0}, 5, 0.12f, 0.28f, {0, 0.02f, 0}, 1, 30, 34},
        {1, {-0.25f, 0.3f, 0}, 3, 0.055f, 0.335f, {0, -0.14f, 0}, 1, 35, 70},
        {3, {0, -0.28f, 0}, 2, 0.045f, 0.295f, {0, -0.125f, 0}, 1, 30, 60},
        {1, {0.25f, 0.3f, 0}, 3, 0.055f, 0.335f, {0, -0.14f, 0}, 1, 35, 70},
        {5, {0, -0.28f, 0}, 2, 0.045f, 0.295f, {0, -0.125f, 0}, 1, 30, 60},
        {0, {-0.1f, -0.05f, 0}, 8, 0.08f, 0.5f, {0, -0.21f, 0}, 1, 21, 42},
        {7, {0, -0.42f, 0}, 5, 0.06f, 0.46f, {0, -0.2f, 0}, 1, 24, 48},
        {0, {0.1f, -0.05f, 0}, 8, 0.08f, 0.5f, {0, -0.21f, 0}, 1, 21, 42},
        {9, {0, -0.42f, 0}, 5, 0.06f, 0.46f, {0, -0.2f, 0}, 1, 24, 48},
    };
    // Each round: a fresh house, the ragdolls kicked, then the first second of their fall.
    const int stepsPerRound = 50;
    for (auto _ : state) {   // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
        // Building and freeing the house cost far more than they should count for here, so both
        // happen with the timer stopped.
        state.PauseTiming();
        auto house = std::make_unique<House>();
        for (int r = 0; r < state.range(0); ++r) {
            std::vector<Node*> nodes;
            for (const BoneDef& b : bones) {
                Node* parent = b.parent < 0 ? nullptr : nodes[b.parent];
                Node* n = house->scene.CreateNode("Bone", parent);
                n->SetLayer(Layers::Debris);
                int column = r % 4, row = r / 4;
                // The root goes to the centre of room r, 1.2 m up. This holds for r below 12: r =
                // 12 would give z = 14, past the floor's edge at 13.
                n->SetLocalPosition(b.parent < 0 ? glm::vec3(2 + 4.0f * static_cast<float>(column), 1.2f,
                                                             2 + 4.0f * static_cast<float>(row))
                                                 : b.local);
                nodes.push_back(n);
                n->AddComponent<CapsuleCollider>(b.radius, b.length, b.centre, b.axis);
                auto* rb = n->AddComponent<Rigidbody>();
                rb->SetMass(b.mass);
                rb->drag = 0.25f;
                rb->angularDrag = 1.2f;
                // The root hangs from nothing, so each ragdoll has eleven bodies and ten joints.
                if (!parent) continue;
                auto* j = n->AddComponent<Joint>();
                j->connectedBody = parent->GetComponent<Rigidbody>();
                j->twistLimit = b.twist;
                j->swingLimit1 = j->swingLimit2 = b.swing;
            }
            // Kicks the root's first child, the 16 kg bone; taken alone it would gain 24 / 16 =
            // 1.5 m/s along x.
            nodes[1]->GetComponent<Rigidbody>()->AddForce({24, 2, 7}, ForceMode::Impulse);
        }
        state.ResumeTiming();
        for (int i = 0; i < stepsPerRound; ++i) house->world.FixedStep(0.02f);
        state.PauseTiming();
        // Freed here, while the timer is paused; left to the end of the scope, the teardown would
        // be timed.
        house.reset();
        state.ResumeTiming();
    }
    // The rate is steps per microsecond, and kInvert flips it: a round of 50 steps in 10 ms gives
    // 0.005, reported as 200 µs per step.
    state.counters["us_per_step"] = benchmark::Counter(stepsPerRound * static_cast<double>(state.iterations()) / 1e6,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The 11 must follow the number of rows in bones.
    state.counters["bodies"] = static_cast<double>(state.range(0) * 11);
}
BENCHMARK(BM_RagdollStep)->Arg(1)->Arg(4)->ArgName("ragdolls")->Unit(benchmark::kMicrosecond);
}   // namespace
