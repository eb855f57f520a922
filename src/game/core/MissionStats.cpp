/*
 * Copies the live mission's figures into one process-wide snapshot at every frame's end, and turns
 * the last copy into JSON when statistics are asked for. Take does the reading for both EndFrame
 * and Paid, while AddStats uses only what is stored, so it needs no live mission. Paid alone fills
 * the settlement fields, and later calls to Take keep them for as long as they recognise the same
 * mission.
 */
#include "game/core/MissionStats.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "game/actors/PlayerController.h"
#include "game/core/Game.h"
#include "game/core/GameFlow.h"
#include "game/world/MapRuntime.h"
#include "game/world/RoomTracker.h"

namespace {
const char* ResultName(MissionResult r) {
    switch (r) {
    case MissionResult::Cleared: return "Cleared";
    case MissionResult::OperatorDown: return "OperatorDown";
    default: return "None";
    }
}
// Working in double lets 0.1f print as 0.1 rather than 0.10000000149.
double Round3(double v) { return std::round(v * 1000.0) / 1000.0; }
}   // namespace

MissionStats::Snapshot& MissionStats::Last() {
    static Snapshot s;
    return s;
}

bool MissionStats::Take(Snapshot& s) {
    const GameFlow* flow = Game::Flow;
    // Leaves the snapshot untouched, so the previous mission's figures outlast its flow.
    if (!flow) return false;
    // a new mission (another scene, or the same house again) starts a new snapshot: the
    // debrief's settlement stays with the mission it belongs to
    // read in place: the snapshot is taken every frame and must not allocate
    static const std::string noMap;
    const std::string& map = Game::Map ? Game::Map->mapId : noMap;
    // A new flow may be allocated at the old one's address, so a clock that ran backwards also
    // marks a new mission: 80 s stored and 0.1 s read starts afresh. The stored pointer is only
    // compared, never dereferenced.
    if (!s.ran || s.map != map || s.flow != flow || flow->Elapsed() < s.time) {
        s = Snapshot{};
        s.map = map;
    }
    s.ran = true;
    s.flow = flow;
    s.result = ResultName(flow->Result());
    s.time = flow->Elapsed();
    s.hostilesDown = flow->HostilesDown();
    s.hostilesTotal = flow->HostilesTotal();
    s.hostagesSecured = flow->HostagesSafe();
    s.hostagesLost = flow->HostagesLost();
    s.hostages = static_cast<int>(Game::Hostages.size());
    if (Game::Rooms) {
        s.roomsCleared = Game::Rooms->ClearedCount();
        s.roomsTotal = Game::Rooms->IndoorCount();
    }
    if (const PlayerController* p = Game::Player) {
        s.shots = p->ShotsFired;
        s.hits = p->ShotsHit;
        s.damageTaken = p->DamageTaken;
    }
    return true;
}

void MissionStats::Paid(int rating, int64_t credits, int64_t experience) {
    Snapshot& s = Last();
    // Take must come first: if it starts a new snapshot, it would wipe a settlement written before
    // it.
    if (!Take(s)) return;
    s.rating = rating;
    s.credits = credits;
    s.experience = experience;
}

void MissionStats::EndFrame() { Take(Last()); }

void MissionStats::AddStats(nlohmann::json& stats) {
    const Snapshot& s = Last();
    if (!s.ran) return;
    // An amount still at its negative default becomes null, which keeps "not settled" apart from a
    // payment of 0.
    auto paid = [](int64_t v) { return v < 0 ? nlohmann::json(nullptr) : nlohmann::json(v); };
    stats["mission"] = {
        {"map", s.map},
        {"result", s.result},
        {"time", Round3(s.time)},
        {"hostiles", {{"down", s.hostilesDown}, {"total", s.hostilesTotal}}},
        {"hostages", {{"secured", s.hostagesSecured}, {"lost", s.hostagesLost}, {"total", s.hostages}}},
        {"rooms", {{"cleared", s.roomsCleared}, {"total", s.roomsTotal}}},
        {"shots", s.shots},
        {"hits", s.hits},
        {"damage_taken", Round3(s.damageTaken)},
        {"rating", paid(s.rating)},
        {"credits", paid(s.credits)},
        {"experience", paid(s.experience)},
    };
}
