#pragma once
// The game's sounds: one bank per SoundId (the clips one of which is picked per play, with
// its level, pitch variation and reach) and the four background loops, all synthesized at
// start-up from a fixed seed. The same build always renders the same samples.
//
// Families are levelled together (every gunshot against every gunshot, every step against
// every step), so the callers' volumes and the banks' `volume` set the mix, not the clips.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/presentation/SoundId.h"

class AudioClip;
struct GameAssets;

/// The clips of one sound and how it plays.
class SoundBank {
public:
    SoundId id = SoundId::Count;
    std::vector<AudioClip*> clips;   ///< one is picked at random per play
    float volume = 1;                ///< multiplier of the caller's volume
    float pitchJitter = 0.04f;       ///< pitch varies by up to ± this
    float maxDistance = 34;          ///< m: heard no further
};

/// Owns every synthesized clip and bank.
struct SoundLibrary {
    std::vector<std::unique_ptr<AudioClip>> clips;
    std::vector<std::unique_ptr<SoundBank>> banks;   ///< indexed by SoundId
    AudioClip* ambienceLoop = nullptr;
    AudioClip* tensionLoop = nullptr;
    AudioClip* ringLoop = nullptr;
    AudioClip* musicLoop = nullptr;

    /// Every clip by name, in the order they were made ("ShotPlayer.1", "loop.ambience", …).
    std::vector<const AudioClip*> All() const;
};

namespace SoundBanks {
constexpr int32_t Seed = 0x51b0;
/// The bank's name: the SoundId's name ("ShotPlayer").
const char* Name(SoundId id);
/// Synthesizes every bank and loop.
std::unique_ptr<SoundLibrary> Build(int32_t seed = Seed);
/// Builds the library into the asset record's sound fields; the record keeps it.
void Fill(GameAssets& assets);
}   // namespace SoundBanks
