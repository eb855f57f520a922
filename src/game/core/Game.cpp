#include "game/core/Game.h"

#include "game/actors/EnemyBrain.h"
#include "game/core/GameFlow.h"

void Game::Reset() {
    Map = nullptr;
    Player = nullptr;
    Vision = nullptr;
    Rooms = nullptr;
    Walls = nullptr;
    Fx = nullptr;
    Audio = nullptr;
    Cam = nullptr;
    Input = nullptr;
    Hud = nullptr;
    Flow = nullptr;
    Post = nullptr;
    Enemies.clear();
    Hostages.clear();
}

void Game::Noise(glm::vec3 position, float radius, NoiseKind kind) {
    if ((kind == NoiseKind::Gunshot || kind == NoiseKind::Explosion) && Flow) Flow->OnShotsFired();
    // By index, re-reading the size each step: a hostile spawned by what it hears also hears it.
    for (size_t i = 0; i < Enemies.size(); ++i)
        if (Enemies[i]) Enemies[i]->HearNoise(position, radius, kind);
}
