#pragma once
// Moves the player between the lobby and a mission scene, behind the fader, and carries the
// fact that a mission was started from the lobby (its title is then skipped).
struct MissionInfo;

class SceneFlow {
public:
    SceneFlow() = delete;

    /// The lobby's deploy: rolls a new round for the operation and loads its scene.
    static void Deploy(const MissionInfo& m);
    /// The same with today's daily round.
    static void DeployDaily(const MissionInfo& m);
    /// From the pause screen and the debrief: normal time, sound resumed, the lobby loaded.
    static void ToLobby();

    /// The mission scene being loaded comes from the lobby; cleared when the mission flow
    /// consumes it or when returning to the lobby.
    static inline bool FromLobby = false;
    static constexpr const char* LobbyScene = "Lobby";
};
