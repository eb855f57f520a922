#pragma once
// The `mission` object of --stats: what the last mission of the run came to. The snapshot is
// taken at the end of every frame while a mission scene is live, so it survives the scene
// being torn down before the statistics are printed.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/app/AppModule.h"

class MissionStats final : public AppModule {
public:
    struct Snapshot {
        bool ran = false;             ///< a mission scene was live in this run
        const void* flow = nullptr;   ///< the mission flow it was read from
        std::string map;
        std::string result = "None";
        float time = 0;
        int hostilesDown = 0, hostilesTotal = 0;
        int hostagesSecured = 0, hostagesLost = 0, hostages = 0;
        int roomsCleared = 0, roomsTotal = 0;
        int shots = 0, hits = 0;
        float damageTaken = 0;
        // settled by the debrief; negative until it has
        int rating = -1;
        int64_t credits = -1, experience = -1;
    };

    const char* Name() const override { return "MissionStats"; }
    void EndFrame() override;
    void AddStats(nlohmann::json& stats) override;

    /// Reads the live mission (Game's systems) into `into`; false when no mission is live.
    static bool Take(Snapshot& into);
    static Snapshot& Last();   ///< the latest snapshot of this run
    /// The debrief's settlement of the live mission: its rating, credits and experience paid.
    static void Paid(int rating, int64_t credits, int64_t experience);
};
