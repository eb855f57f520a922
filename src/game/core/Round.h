#pragma once
// One play of a house: its seed, whether the house is shuffled, the situation, the bonus
// goal, and — drawn from the seed when the mission starts — the lit rooms and trapped doors.
// The round in force survives scene loads as Round::Current(), so a quick restart replays
// it exactly. Every roll is made on a generator seeded from the round's seed:
//   +0 deployment, +31 power cut, +4447 room lights, +7919 traps and reinforcement waves.
#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class MapRuntime;
class MissionCatalog;
struct MissionInfo;

enum class Situation : int32_t { Standard = 0, Blackout = 1, HostageClock = 2, Reinforcements = 3 };
enum class BonusGoal : int32_t { None = 0, NoDamage = 1, NoGrenades = 2, UnderPar = 3 };

class Round {
public:
    // ---- the round in force ----
    static Round* Current();   ///< null when none was rolled
    static void SetCurrent(const Round& round);
    static void ClearCurrent();

    /// Rolls a new round for the map id and makes it current (logged).
    static Round& Roll(std::string_view map);
    /// When set (--round-seed), every roll takes this seed instead of drawing one.
    static inline bool seedForced = false;
    static inline int32_t forcedSeed = 0;
    /// The round that Roll makes from `seed`: shuffled with a drawn situation and bonus goal
    /// when the house is known, else the authored layout.
    static Round FromSeed(std::string_view map, int32_t seed, bool known);
    /// Current() when it belongs to `map`, else Roll(map).
    static Round& For(std::string_view map);
    /// Today's daily round of the map; StartDaily also makes it current (logged).
    static Round Daily(std::string_view map);
    static Round& StartDaily(std::string_view map);
    /// The player has cleared the map at least once, at any difficulty.
    static bool Known(std::string_view map);

    // ---- the daily operation ----
    static std::string Today();   ///< local date, "yyyy-MM-dd"
    static bool DailyPaid();      ///< today's daily first-clear was paid
    static int32_t DailySeed();   ///< in [1, 2147483000], from the local date
    static int32_t DailySeedFor(int year, int month, int day);
    /// A house the player has cleared, picked by the daily seed; null for none.
    static const MissionInfo* DailyMission(const MissionCatalog* catalog);

    // ---- at mission start ----
    /// A hostage clock without a hostage, or reinforcements without an entry, plays Standard.
    void Fit(const MapRuntime& map);
    void RollLights(const MapRuntime& map);
    /// Door indices to arm, in the order drawn.
    std::vector<int32_t> RollTraps(const MapRuntime& map, int32_t difficulty) const;
    /// 1.15 in a lit room, 0.85 in a dark one, 1 otherwise.
    float LightAt(int32_t room) const;
    static bool Indoor(const MapRuntime& map, glm::vec3 p);

    // ---- rules and texts ----
    float Multiplier() const;   ///< reward factor of the situation
    int32_t BonusCredits() const;
    std::string SituationName() const { return Name(situation); }
    std::string SituationLine() const;
    /// The bonus goal's name; "UNDER m:ss" names the par time × 0.8 of `map`, or of the current
    /// mission's map (Game::Map) when none is named (0:00 without either).
    std::string BonusName(const MapRuntime* map = nullptr) const;
    bool BonusMet(float elapsed, float parTime, float damageTaken, int32_t throws) const;

    static std::string Name(Situation situation);
    static const char* EnumName(Situation situation);   ///< "HostageClock", as logged
    static const char* EnumName(BonusGoal bonus);
    static float ClockSeconds();       ///< hostage clock length at the stored difficulty
    static float ReinforceDelay();     ///< s from the first shot to reinforcements
    static int32_t ReinforceCount();   ///< hostiles per reinforcement
    static float ClockSeconds(int32_t difficulty);
    static float ReinforceDelay(int32_t difficulty);
    static int32_t ReinforceCount(int32_t difficulty);
    /// Whole seconds (halves to even) as m:ss.
    static std::string Clock(float seconds);
    /// The stored difficulty "qb.difficulty", clamped to 0..2.
    static int32_t StoredDifficulty();
    /// `seed` plus a purpose's offset, wrapping like 32-bit arithmetic.
    static int32_t Offset(int32_t seed, int32_t offset);

    std::string map;   ///< the map id
    int32_t seed = 0;
    bool shuffled = false;   ///< false: the authored layout, Standard, no bonus
    Situation situation = Situation::Standard;
    BonusGoal bonus = BonusGoal::None;
    bool daily = false;
    std::optional<std::vector<bool>> lit;   ///< per room index; none without light rolls
};
