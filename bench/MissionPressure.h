#pragma once
// The hardest fight the game has, forced, for the mission benchmark and the steady-frame
// allocation test: the largest house in its authored layout (Meridian Offices, ten hostiles)
// played as a reinforcements round whose wave is brought forward to the first frame of play (two
// more at the stored difficulty 1: twelve); every hostile that still stands and has lost the
// operator is provoked back into the fight twice a second (a harmless hit from the operator's
// side), and hostiles and operator alike are kept on their feet (health topped up every frame),
// so the autoplay bot fights all twelve for as long as the run lasts. Hostiles may still give
// up to a shout and be cuffed.
//
//   MissionPressure::ForceRound();                        // before the scene loads
//   App::AddModule(std::make_unique<MissionPressure>());  // in the program's start hook
#include <cstdint>
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>
#include <iterator>

#include "engine/app/AppModule.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "game/actors/EnemyBrain.h"
#include "game/actors/HitInfo.h"
#include "game/actors/PlayerController.h"
#include "game/core/Game.h"
#include "game/core/GameFlow.h"
#include "game/core/Round.h"
#include "game/world/RoomTracker.h"

class MissionPressure final : public AppModule {
public:
    static constexpr const char* Scene = "MeridianOffices";
    static constexpr const char* Map = "meridian_offices";

    /// Makes the round in force a reinforcements round of the largest house's authored layout.
    static void ForceRound(int seed = 7) {
        Round round = Round::FromSeed(Map, seed, false);
        round.situation = Situation::Reinforcements;
        round.bonus = BonusGoal::None;
        Round::SetCurrent(round);
    }

    // What the run saw, over the frames of play.
    static inline int playFrames = 0;
    static inline int engagedFrames = 0;   ///< sum over frames of the hostiles engaged
    static inline int peakEngaged = 0;
    static inline int peakHostiles = 0;   ///< hostiles spawned, the wave included
    /// The last frame (Time::frameCount) in which something happened that a player would call
    /// an event: a hostile spawned, went down, gave up or was cuffed, a hostage was resolved, a
    /// room was cleared, a grenade was thrown. Such frames may build things (a ragdoll, a dropped
    /// gun, a grenade, a callout).
    static inline int64_t lastEvent = -1000;
    static void Reset() {
        playFrames = engagedFrames = peakEngaged = peakHostiles = 0;
        lastEvent = -1000;
    }

    const char* Name() const override { return "mission pressure"; }

    void EndFrame() override {
        GameFlow* flow = Game::Flow;
        PlayerController* player = Game::Player;
        if (!flow || !player || !flow->Playing()) return;
        if (!waved) {
            flow->ReinforceNow();
            waved = true;
        }
        player->Health = 100;
        bool provoke = ++tick % 30 == 0;
        int engaged = 0;
        for (EnemyBrain* e : Game::Enemies) {
            if (!e) continue;
            if (provoke && e->Threat() && !e->Engaged() && !e->Stunned()) {
                glm::vec3 at = e->GetNode().Position();
                glm::vec3 from = at - player->GetNode().Position();
                HitInfo hit;
                hit.point = at + glm::vec3(0, 1.2f, 0);
                hit.direction = glm::length(from) > 1e-3f ? glm::normalize(from) : glm::vec3(0, 0, 1);
                hit.normal = -hit.direction;
                hit.fromPlayer = true;
                e->TakeHit(hit);
            }
            if (e->Threat()) e->health = 100;
            if (e->Engaged()) ++engaged;
        }
        int threats = 0;
        for (EnemyBrain* e : Game::Enemies)
            if (e && e->Threat()) ++threats;
        int signature[] = {static_cast<int>(Game::Enemies.size()),
                           threats,
                           flow->HostilesDown(),
                           flow->HostagesSafe() + flow->HostagesLost(),
                           Game::Rooms ? Game::Rooms->ClearedCount() : 0,
                           player->Throws};
        for (size_t i = 0; i < std::size(signature); ++i)
            if (signature[i] != seen[i]) {
                lastEvent = static_cast<int64_t>(Time::frameCount);
                seen[i] = signature[i];
            }
        ++playFrames;
        engagedFrames += engaged;
        if (engaged > peakEngaged) peakEngaged = engaged;
        if (static_cast<int>(Game::Enemies.size()) > peakHostiles)
            peakHostiles = static_cast<int>(Game::Enemies.size());
    }

private:
    bool waved = false;
    int tick = 0;
    int seen[6] = {-1, -1, -1, -1, -1, -1};
};
