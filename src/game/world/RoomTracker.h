#pragma once
// Which rooms the operator has cleared. Each room carries sample points over its floor; a
// budget of them is tested per frame against what the operator sees. A room clears once
// 82 % of its samples have been seen and no living hostile stands in it, and is compromised
// again when one walks back in. It also knows the operator's room and which rooms are
// revealed for the wall cut-away.
#include <cstdint>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"

class MapRuntime;

enum class RoomState : int32_t { Unknown = 0, Entered = 1, Cleared = 2, Compromised = 3 };

class RoomTracker final : public Component {
public:
    static constexpr float RequiredCoverage = 0.82f;
    static constexpr int TestsPerFrame = 90;
    static constexpr float ClearReach = 1.3f;   ///< m; nearer samples need no cone

    int ExecutionOrder() const override { return 100; }
    void Update() override;

    void Init(MapRuntime* map);
    /// The operator is in the room, or saw part of it less than 0.7 s ago.
    bool IsRevealed(int room) const;

    const std::vector<RoomState>& States() const { return states; }
    const std::vector<float>& Coverage() const { return coverage; }
    int PlayerRoom() const { return playerRoom; }
    int ClearedCount() const { return clearedCount; }
    int IndoorCount() const { return indoorCount; }

    Event<int> RoomCleared;
    Event<int> RoomCompromised;
    Event<int> RoomEntered;

private:
    void ScanSamples();
    void UpdateStates();
    bool Outdoor(int room) const;
    void TraceRoom(const char* why, int room) const;   ///< one line of the event trace

    MapRuntime* map = nullptr;
    std::vector<RoomState> states;
    std::vector<float> coverage;
    std::vector<std::vector<bool>> seen;
    std::vector<int> seenCount;
    std::vector<float> lastSeen;   ///< game time
    int playerRoom = 0;
    int clearedCount = 0;
    int indoorCount = 0;
    size_t cursorRoom = 0, cursorSample = 0;
    float nextStateCheck = 0;
    std::vector<int> compromisedNow, clearedNow;
};
