#pragma once
// What made a noise. Every hostile hears every noise (Game::Noise); gunshots and explosions
// also start the mission's timed situations.
#include <cstdint>

enum class NoiseKind : int32_t {
    Footstep = 0,    ///< operator footfall, starting a reload
    Door = 1,        ///< a door swung open or kicked
    Gunshot = 2,     ///< any shot, an execution
    Explosion = 3,   ///< grenades, traps, breaching charges
    Glass = 4,       ///< a window breaking
    Voice = 5,       ///< the operator shouting
};
