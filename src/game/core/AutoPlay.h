#pragma once
// The mission's bot (--autoplay): it plays the operator through the input hub alone, writing the
// same held values and one-frame presses the devices would, after the hub has read them. What
// it knows is what the game shows a player — the hostiles and hostages in view or marked by the
// door camera, the doors and their trap marks, which rooms are clear, the peek report — plus the
// floor plan. It never calls into the game's logic.
//
// How it plays: it walks to the nearest thing left to do (a suspect to cuff, a hostage to
// secure, a room not yet clear, the place a hostile was last seen); it looks under every closed
// door into a room not yet clear, cuts a trap it finds, throws a flashbang through the door when
// the camera counted several hostiles and turns away from the bang; it shouts at a hostile that
// is not yet shooting, holds fire a moment to let him give up, and shoots when he does not;
// it fires only with no hostage near the line. With --seed and --fixed-dt a run repeats exactly.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "engine/core/Random.h"
#include "engine/scene/Component.h"
#include "game/world/MapRuntime.h"

class DoorController;
class EnemyBrain;
class HostageBrain;
class InputHub;
class PlayerController;

class AutoPlay final : public Component {
public:
    /// After the input hub (−100) has read the devices, before the touch controls (−90).
    int ExecutionOrder() const override { return -95; }
    void Update() override;

    /// Adds the bot to the mission bootstrap's node when "--autoplay" is on the command line.
    static AutoPlay* InstallIfAsked(Node& node);

    /// A world direction on the ground plane as a stick in screen axes.
    static glm::vec2 StickFor(glm::vec3 worldDir);

    enum class DoorStep { None, Approach, Peek, Disarm, Flash, WaitBang, Open, Kick };

    // what it remembers
    struct Memory {
        const HostageBrain* hostage = nullptr;
        glm::vec3 at{0};
    };
    struct Sighting {
        const EnemyBrain* hostile = nullptr;
        glm::vec3 at{0};
    };
    std::vector<Memory> hostagesSeen;
    std::vector<Sighting> lastSeenHostiles;
    std::vector<glm::vec3> visited;   ///< points of rooms already walked to
    std::vector<const EnemyBrain*> shoutedAt;
    std::vector<const DoorController*> flashedDoors;
    struct TriedDoor {
        const DoorController* door;
        float until;   ///< game time before which it is not tried again
    };
    std::vector<TriedDoor> doorsTried;
    void GiveUpOn(const DoorController* d) { doorsTried.push_back({d, now + 15}); }

private:
    void Think(PlayerController& op, InputHub& in, float dt);
    void Look(PlayerController& op);
    bool Fight(PlayerController& op, InputHub& in, float dt);
    bool HandleDoor(PlayerController& op, InputHub& in, float dt);
    /// How far short of the doorway of `door` to stand while getting it open (`usual` m).
    float Standoff(const PlayerController& op, float usual) const;
    glm::vec3 PickGoal(PlayerController& op, bool& have);
    void Walk(PlayerController& op, InputHub& in, glm::vec3 goal, float dt);
    /// The floor as it walks: the house's grid with the people who stay put and stand in the
    /// way (hostages, the surrendered) marked as blocked, so that paths go round them; not the one
    /// standing at `goal`.
    const MapData& Floor(glm::vec3 goal);
    /// Remembers the cell at `at` as one it cannot get through, when the house is what holds it.
    void Wedged(glm::vec3 at, glm::vec3 target);
    void AimAt(InputHub& in, glm::vec3 from, glm::vec3 to);
    DoorController* DoorAhead(PlayerController& op) const;
    bool HostageNearLine(glm::vec3 from, glm::vec3 to) const;
    bool NoHostageNear(glm::vec3 p, float reach) const;
    /// Nothing but `target` stands in the way of a shot from `me` at `at`.
    bool LineOpen(glm::vec3 me, glm::vec3 at, const EnemyBrain* target) const;
    /// A hostile seen shooting has a line on `p`.
    bool Exposed(glm::vec3 p) const;
    /// Backs off round the last corner walked past while hurt or outnumbered, and holds there,
    /// so that the hostiles come round it one at a time. False when there is no such corner.
    bool TakeCover(PlayerController& op, InputHub& in, float dt, const EnemyBrain* target);

    Rng rng{0x5107};
    bool seeded = false;
    float now = 0;
    // walking
    std::vector<glm::vec3> path;
    glm::vec3 pathGoal{1e9f};
    float repathIn = 0;
    size_t pathIndex = 0;
    glm::vec3 stuckFrom{0};
    float stuckT = 0;
    float jitterT = 0;
    glm::vec3 jitterDir{0};
    float stuckSide = 1;
    /// Cells it has been wedged against: left out of Floor() from then on, since a gap the
    /// grid calls open can still be too narrow for the operator's body.
    std::vector<int> wedged;
    const void* wedgedIn = nullptr;   ///< the house the cells are of
    // looking around
    float sweepYaw = 0;
    // the door being handled
    DoorController* door = nullptr;
    DoorStep step = DoorStep::None;
    float stepT = 0;
    int peekHostiles = 0;
    // fighting
    float holdFireUntil = -1;
    float lastShout = -10;
    float lastHealth = 1e9f;
    float incomingT = 0;
    float lastFlash = -10;
    float bangT = 0;
    float blockedT = 0;
    float hostageLineT =
        0;   ///< s a hostage has stood by the line of fire   ///< s of trying to get a clear line at the current target
    const EnemyBrain* unreachable = nullptr;
    float unreachableUntil = -1;   ///< s left of looking away from a flashbang thrown
    glm::vec3 flashAt{0};
    std::vector<glm::vec3> guide;   ///< the throw guide's arc   ///< s left of turning towards fire from out of view
    int visitIndex = 0;
    float scanT = -1;   ///< s left of looking round where it arrived
    bool haveGoal = false;
    glm::vec3 goal{0};
    int goalRoom = -1;
    int sampleIndex = 0;
    float goalT = 0;   ///< s spent on the current goal
    float downT = 0;   ///< s on the floor with the revive offered
    MapData floor;     ///< the walk grid of Floor()
    // cover
    std::vector<glm::vec3> trail;   ///< where it has walked, oldest first
    glm::vec3 coverAt{0};
    float coverT = 0;         ///< s left of holding cover; 0 none
    float coverAgain = -10;   ///< game time before which cover is not sought again
    float hurtAt = -10;       ///< game time of the last hit taken
    float pain = 0;           ///< damage taken lately, fading over 1.5 s
};
