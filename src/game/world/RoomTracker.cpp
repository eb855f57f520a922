/*
 * Turns what the operator sees, and where living hostiles stand, into a state for each indoor
 * room. Update follows the operator's room, spends the frame's sight tests on floor samples, then
 * at intervals of at least 0.2 s lets coverage and enemy positions change states and fire events.
 * The per-room vectors share the index of map->rooms, so Init must size them first.
 */
#include "game/world/RoomTracker.h"

#include <glm/geometric.hpp>

#include "engine/scene/Time.h"
#include "game/actors/EnemyBrain.h"
#include "game/actors/PlayerController.h"
#include "game/core/Game.h"
#include "game/core/Trace.h"
#include "game/world/MapRuntime.h"
#include "game/world/VisionSystem.h"

namespace {
float Now() { return static_cast<float>(Time::time); }
}   // namespace

void RoomTracker::TraceRoom(const char* why, int room) const {
    if (!Trace::On()) return;
    Trace::Event("room")
        .Add("why", why)
        .Add("room", room)
        .Add("id", map->rooms[room].id)
        .Add("coverage", coverage[room]);
}

void RoomTracker::Init(MapRuntime* m) {
    map = m;
    size_t n = map ? map->rooms.size() : 0;
    states.assign(n, RoomState::Unknown);
    coverage.assign(n, 0);
    seen.assign(n, {});
    for (size_t i = 0; i < n; ++i) seen[i].assign(map->rooms[i].samples.size(), false);
    seenCount.assign(n, 0);
    lastSeen.assign(n, -100);
    indoorCount = 0;
    for (size_t i = 0; i < n; ++i) indoorCount += map->rooms[i].outdoor ? 0 : 1;
    clearedCount = 0;
    playerRoom = 0;
    cursorRoom = cursorSample = 0;
}

bool RoomTracker::Outdoor(int room) const {
    // The range tests come first, so a bad index counts as outdoor and never reaches map->rooms.
    // Update relies on this before it reads states[r].
    return room < 0 || room >= static_cast<int>(states.size()) || map->rooms[room].outdoor;
}

bool RoomTracker::IsRevealed(int room) const {
    if (room == playerRoom) return true;
    if (room < 0 || room >= static_cast<int>(lastSeen.size())) return false;
    return Now() - lastSeen[room] < 0.7f;
}

void RoomTracker::Update() {
    if (!map || !Game::Player || states.empty()) return;
    int r = map->RoomAt(Game::Player->Position());
    if (r != playerRoom) {
        playerRoom = r;
        // Only an Unknown room changes here, so RoomEntered fires at most once per room after
        // Init, and not at all for one already cleared by sight from outside.
        if (!Outdoor(r) && states[r] == RoomState::Unknown) {
            states[r] = RoomState::Entered;
            TraceRoom("entered", r);
            RoomEntered.Invoke(r);
        }
    }
    ScanSamples();
    if (Now() >= nextStateCheck) {
        nextStateCheck = Now() + 0.2f;
        UpdateStates();
    }
}

void RoomTracker::ScanSamples() {
    if (!Game::Vision) return;
    const VisionSystem& vision = *Game::Vision;
    size_t rooms = states.size();
    // Two laps at most. Samples beyond 24 use up no test, so without this bound a frame with every
    // sample out of range would never end.
    int steps = static_cast<int>(2 * rooms);
    int tests = TestsPerFrame;
    while (steps > 0) {
        const RoomInfo& room = map->rooms[cursorRoom];
        if (!room.outdoor && !room.samples.empty()) {
            for (; cursorSample < room.samples.size(); ++cursorSample) {
                glm::vec2 s = room.samples[cursorSample];
                if (glm::distance(s, vision.Eye) > 24) continue;
                if (tests == 0) return;   // resume at this sample next frame
                --tests;
                if (!vision.CanSee({s.x, 0, s.y}, false, ClearReach)) continue;
                // Refreshed for samples already counted too: IsRevealed needs recent sight, while
                // coverage counts each sample once.
                lastSeen[cursorRoom] = Now();
                if (!seen[cursorRoom][cursorSample]) {
                    seen[cursorRoom][cursorSample] = true;
                    ++seenCount[cursorRoom];
                    // Nine of 11 samples give 0.818, just short of RequiredCoverage; 10 of 12 give
                    // 0.833 and are enough.
                    coverage[cursorRoom] = static_cast<float>(seenCount[cursorRoom]) / room.samples.size();
                }
            }
        }
        cursorRoom = (cursorRoom + 1) % rooms;
        cursorSample = 0;
        --steps;
    }
}

void RoomTracker::UpdateStates() {
    compromisedNow.clear();
    clearedNow.clear();
    for (size_t i = 0; i < states.size(); ++i) {
        if (map->rooms[i].outdoor) continue;
        bool occupied = false;
        for (EnemyBrain* e : Game::Enemies)
            if (e && e->Alive() && map->RoomAt(e->Position()) == static_cast<int>(i)) occupied = true;
        // Coverage survives this change, so the room clears again at the first check that finds no
        // living hostile inside.
        if (occupied && states[i] == RoomState::Cleared) {
            states[i] = RoomState::Compromised;
            compromisedNow.push_back(static_cast<int>(i));
        } else if (states[i] != RoomState::Cleared && !occupied && coverage[i] >= RequiredCoverage) {
            states[i] = RoomState::Cleared;
            clearedNow.push_back(static_cast<int>(i));
        }
    }
    clearedCount = 0;
    for (size_t i = 0; i < states.size(); ++i)
        if (!map->rooms[i].outdoor && states[i] == RoomState::Cleared) ++clearedCount;
    // Events go out after all states and clearedCount are settled, so a handler that reads them
    // does not see a half-finished pass.
    for (int i : compromisedNow) {
        TraceRoom("compromised", i);
        RoomCompromised.Invoke(i);
    }
    for (int i : clearedNow) {
        TraceRoom("cleared", i);
        RoomCleared.Invoke(i);
    }
}
