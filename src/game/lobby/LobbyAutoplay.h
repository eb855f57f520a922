#pragma once
// Plays the loop between the lobby and the missions without a player. With "--autoplay" it
// deploys the selected operation from the lobby (the last unlocked one when the selection is
// locked) and returns to the lobby from the debrief; "--missions N" quits once the Nth mission
// has ended — its result decided and, where the debrief settles it, paid into the profile.
// It also times every switch between the lobby and a mission for "--stats".
//
// The mission itself is played by whoever plays it: the player, or the mission's own bot.
#include <chrono>
#include <string>
#include <vector>

#include "engine/scene/Component.h"

class GameFlow;

class LobbyAutoplay final : public Component {
public:
    void Update() override;
    void LateUpdate() override;

    /// Reads "--autoplay" and "--missions N" and, when either is given, creates the driver in
    /// the persistent scene; the scene-load timer always runs.
    static LobbyAutoplay* Install();
    static LobbyAutoplay* Instance();

    struct Load {
        std::string from, to;
        double seconds = 0;   ///< from the start of loading to the new scene's first frame
    };
    /// Every scene switch timed so far.
    static const std::vector<Load>& Loads();
    static void ForgetLoads();
    /// Missions ended this run (kept after the driver is gone, for --stats).
    static int MissionsEnded() { return ended; }

    bool autoplay = false;
    int missionLimit = 0;   ///< quit after this many missions; 0 never
    int missionsEnded = 0;
    float lobbyWait = 1.0f;     ///< s in the lobby before deploying
    float debriefWait = 1.5f;   ///< s at the debrief before returning
    float settleWait = 8.0f;    ///< s after the result to wait for a debrief that settles

private:
    static inline int ended = 0;
    void MissionFrame(GameFlow& flow, float dt);

    float lobbyT = 0;
    Weak<GameFlow> counted;   ///< the mission already counted
    Weak<GameFlow> watching;
    int missionsAtStart = 0;
    float resultT = -1;   ///< s since the result was decided; < 0 none
    float returnT = -1;   ///< s until returning to the lobby; < 0 none
    // load timing
    bool loading = false;
    std::string loadFrom;
    std::chrono::steady_clock::time_point loadStart;
};
