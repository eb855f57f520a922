#pragma once
// Takes the operator round every indoor room of the live house, turning on the spot in each,
// so that the room tracker sees every room clear: one step of the walk a call, `Done()` after.
#include <glm/trigonometric.hpp>

#include "game/actors/PlayerController.h"
#include "game/core/Game.h"
#include "game/world/MapRuntime.h"

class WalkTheHouse {
public:
    static constexpr int Turns = 8, FramesPerTurn = 2;

    /// Puts the operator where this step of the walk stands and faces; call once a frame.
    void Next() {
        const MapRuntime* map = Game::Map;
        PlayerController* op = Game::Player;
        if (!map || !op) return;
        while (room < map->rooms.size() && map->rooms[room].outdoor) ++room;
        if (room >= map->rooms.size()) return;
        glm::vec2 c = map->rooms[room].center;
        op->GetNode().SetPosition({c.x, 0, c.y});
        op->aimYaw = 360.0f * static_cast<float>(step / FramesPerTurn) / Turns;
        op->aimYawVel = 0;
        if (++step == Turns * FramesPerTurn) step = 0, ++room;
    }
    bool Done() const { return !Game::Map || room >= Game::Map->rooms.size(); }

private:
    size_t room = 0;
    int step = 0;
};
