/*
 * Decides how one play of a house varies, and answers what follows from that: pay, clock lengths
 * and texts. Roll, StartDaily and SetCurrent fill the single slot behind Current, while FromSeed
 * and Daily only build a value. Fit, RollLights and RollTraps then work against a concrete map;
 * lights and traps use separate generators, so neither shifts the other's draws. The remaining
 * methods are mostly lookups by situation, bonus goal or difficulty.
 */
#include "game/core/Round.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/storage/SettingsStore.h"
#include "game/core/Game.h"
#include "game/progression/Loc.h"
#include "game/progression/MissionCatalog.h"
#include "game/progression/Profile.h"
#include "game/world/DoorController.h"
#include "game/world/MapRuntime.h"

namespace {
// Pointers and references handed out by Current, Roll and StartDaily point into this slot: a later
// roll overwrites the round they see, and ClearCurrent leaves them dangling.
std::optional<Round>& CurrentSlot() {
    static std::optional<Round> current;
    return current;
}

// Changing either offset changes which lights or traps an existing seed produces.
constexpr int32_t kLightsOffset = 4447;
constexpr int32_t kTrapsOffset = 7919;

// The doorway point of a closed door: where its leaf's middle rests.
glm::vec3 Doorway(const DoorController& door) { return door.Center(); }
}   // namespace

Round* Round::Current() { return CurrentSlot() ? &*CurrentSlot() : nullptr; }
void Round::SetCurrent(const Round& round) { CurrentSlot() = round; }
void Round::ClearCurrent() { CurrentSlot().reset(); }

int32_t Round::Offset(int32_t seed, int32_t offset) {
    // Signed overflow is undefined in C++, so the sum is made unsigned: 2147483647 + 4447 becomes
    // -2147479202.
    return static_cast<int32_t>(static_cast<uint32_t>(seed) + static_cast<uint32_t>(offset));
}

Round Round::FromSeed(std::string_view map, int32_t seed, bool known) {
    Round r;
    r.map = std::string(map);
    r.seed = seed;
    r.daily = false;
    if (known) {
        Rng g(seed);
        r.shuffled = true;
        // The situation is drawn before the bonus, and swapping them would change every seed's
        // round. The thresholds are cumulative, giving 45% Standard, 15% Blackout and 20% for each
        // of the others; 0.7 lands on HostageClock.
        double u = g.NextDouble();
        r.situation = u < 0.45  ? Situation::Standard
                      : u < 0.6 ? Situation::Blackout
                      : u < 0.8 ? Situation::HostageClock
                                : Situation::Reinforcements;
        // Next(3) yields 0 to 2, so adding 1 skips None.
        r.bonus = static_cast<BonusGoal>(g.Next(3) + 1);
    }
    return r;
}

Round& Round::Roll(std::string_view map) {
    int32_t seed = seedForced ? forcedSeed : Rng::Shared().Next(1, 2147483647);
    // Whether the house is known is settled at the roll. A first clear therefore doesn't shuffle
    // the round in force, only the next one rolled.
    CurrentSlot() = FromSeed(map, seed, Known(map));
    Round& c = *CurrentSlot();
    QB_INFO("Round", "{} seed={} shuffled={} situation={} bonus={}", c.map, c.seed, c.shuffled ? "True" : "False",
            EnumName(c.situation), EnumName(c.bonus));
    return c;
}

Round& Round::For(std::string_view map) {
    // A daily round of this map matches too, so it is kept rather than replaced by an ordinary
    // one.
    if (Round* c = Current(); c && c->map == map) return *c;
    return Roll(map);
}

Round Round::Daily(std::string_view map) {
    Round r;
    r.map = std::string(map);
    r.seed = DailySeed();
    Rng g(r.seed);
    r.shuffled = true;
    r.daily = true;
    // Unlike FromSeed, the daily never draws Standard, and its three special situations are
    // equally likely. Fit can still turn it into Standard.
    r.situation = static_cast<Situation>(g.Next(3) + 1);
    r.bonus = static_cast<BonusGoal>(g.Next(3) + 1);
    return r;
}

Round& Round::StartDaily(std::string_view map) {
    CurrentSlot() = Daily(map);
    Round& c = *CurrentSlot();
    QB_INFO("Round", "daily {} seed={} situation={} bonus={}", c.map, c.seed, EnumName(c.situation), EnumName(c.bonus));
    return c;
}

bool Round::Known(std::string_view map) {
    for (int32_t d = 0; d <= 2; ++d)
        if (const MissionRecord* r = Profile::Record(map, d, false); r && r->clears > 0) return true;
    return false;
}

std::string Round::Today() { return Profile::Today(); }

// Comparing dates means the flag lapses by itself when the day changes.
bool Round::DailyPaid() { return Profile::Data().dailyOp == Today(); }

int32_t Round::DailySeedFor(int year, int month, int day) {
    // Packing the date into one decimal number keeps days distinct, and multiplying by an odd
    // constant modulo 2^32 scatters neighbouring days without merging any.
    uint32_t h = static_cast<uint32_t>(year * 10000 + month * 100 + day) * 2654435761u;
    // The remainder is at most 2147482999, so adding 1 stays positive and fits int32_t.
    return static_cast<int32_t>(h % 2147483000u + 1u);
}

int32_t Round::DailySeed() {
    LocalDate d = Profile::TodayDate();
    return DailySeedFor(d.year, d.month, d.day);
}

const MissionInfo* Round::DailyMission(const MissionCatalog* catalog) {
    if (!catalog) return nullptr;
    std::vector<const MissionInfo*> candidates;
    for (const auto& m : catalog->missions)
        if (Known(m.id)) candidates.push_back(&m);
    if (candidates.empty()) return nullptr;
    // The pick depends on how many houses are cleared, so it can move within a day: seed 10 takes
    // index 1 of three candidates but index 2 of four.
    return candidates[static_cast<uint32_t>(DailySeed()) % candidates.size()];
}

void Round::Fit(const MapRuntime& map) {
    // The bonus goal stays as drawn, but Multiplier then pays the Standard factor of 1.
    if ((situation == Situation::HostageClock && map.hostages.empty()) ||
        (situation == Situation::Reinforcements && map.reinforce.empty()))
        situation = Situation::Standard;
}

void Round::RollLights(const MapRuntime& map) {
    if (!shuffled) {
        lit.reset();
        return;
    }
    Rng g(Offset(seed, kLightsOffset));
    std::vector<bool> on(map.rooms.size());
    // An outdoor room is always lit and, through the short circuit, uses up no draw. Reordering
    // rooms or changing an outdoor flag therefore shifts the result of the indoor rooms after it.
    for (size_t i = 0; i < map.rooms.size(); ++i) on[i] = map.rooms[i].outdoor || g.NextDouble() < 0.55;
    lit = std::move(on);
}

std::vector<int32_t> Round::RollTraps(const MapRuntime& map, int32_t difficulty) const {
    std::vector<int32_t> traps;
    if (!shuffled || map.doors.empty()) return traps;
    std::vector<int32_t> candidates;
    for (size_t i = 0; i < map.doors.size(); ++i) {
        const DoorController* door = map.doors[i];
        if (!door || door->exterior || door->locked) continue;
        glm::vec3 doorway = Doorway(*door);
        // Doors within 5 units of the player's spawn are never armed.
        if (glm::distance(doorway, map.playerSpawn) < 5.0f) continue;
        glm::vec3 right = door->GetNode().Right() * 0.6f;
        // Both points, 0.6 to either side of the leaf's middle, must lie in indoor rooms. The
        // index into map.doors is stored, so skipped doors don't renumber the rest.
        if (Indoor(map, doorway + right) && Indoor(map, doorway - right)) candidates.push_back(static_cast<int32_t>(i));
    }
    Rng g(Offset(seed, kTrapsOffset));
    // At most a third of the candidates are armed: difficulty 2 with 7 candidates gives min(3, 2)
    // = 2, and fewer than three candidates give none.
    size_t target =
        static_cast<size_t>(std::max(0, std::min(difficulty + 1, static_cast<int32_t>(candidates.size() / 3))));
    while (traps.size() < target) {
        int32_t k = g.Next(static_cast<int32_t>(candidates.size()));
        traps.push_back(candidates[static_cast<size_t>(k)]);
        // Erasing prevents a door being drawn twice. It also keeps the remaining order, on which
        // later draws from the same seed depend.
        candidates.erase(candidates.begin() + k);
    }
    return traps;
}

float Round::LightAt(int32_t room) const {
    // Index 0 and indices past the list count as no room and get the neutral factor, matching
    // Indoor's test.
    if (room > 0 && lit && room < static_cast<int32_t>(lit->size()))
        return (*lit)[static_cast<size_t>(room)] ? 1.15f : 0.85f;
    return 1.0f;
}

bool Round::Indoor(const MapRuntime& map, glm::vec3 p) {
    int r = map.RoomAt(p);
    return r > 0 && r < static_cast<int>(map.rooms.size()) && !map.rooms[static_cast<size_t>(r)].outdoor;
}

float Round::Multiplier() const {
    switch (situation) {
    case Situation::Blackout: return 1.2f;
    case Situation::HostageClock:
    case Situation::Reinforcements: return 1.25f;
    default: return 1.0f;
    }
}

int32_t Round::BonusCredits() const {
    switch (bonus) {
    case BonusGoal::NoDamage: return 150;
    case BonusGoal::NoGrenades: return 100;
    case BonusGoal::UnderPar: return 120;
    default: return 0;
    }
}

std::string Round::Name(Situation s) {
    switch (s) {
    case Situation::Blackout: return Loc::T("BLACKOUT", "정전");
    case Situation::HostageClock: return Loc::T("HOSTAGE CLOCK", "인질 시한");
    case Situation::Reinforcements: return Loc::T("REINFORCEMENTS", "증원");
    default: return Loc::T("STANDARD", "통상");
    }
}

std::string Round::SituationLine() const {
    switch (situation) {
    case Situation::Blackout: return Loc::T("Somewhere in, the power will fail.", "작전 중 어느 순간 전력이 끊긴다.");
    case Situation::HostageClock:
        return Loc::F("The first shot starts the clock: {0} s to reach the hostage.",
                      "첫 총성부터 {0}초 안에 인질을 확보하라.", static_cast<int>(ClockSeconds()));
    case Situation::Reinforcements:
        return Loc::T("Once shots are fired, more of them are on the way.", "총성이 나면 증원이 들이닥친다.");
    default: return {};
    }
}

std::string Round::BonusName(const MapRuntime* map) const {
    if (!map) map = Game::Map;   // the mission being played, when the caller names none
    switch (bonus) {
    case BonusGoal::NoDamage: return Loc::T("NO DAMAGE", "무피해");
    case BonusGoal::NoGrenades: return Loc::T("NO GRENADES", "투척물 미사용");
    // The factor must match the one in BonusMet. A par of 300 s reads "UNDER 4:00".
    case BonusGoal::UnderPar: return Loc::F("UNDER {0}", "{0} 안에 클리어", Clock(map ? map->parTime * 0.8f : 0.0f));
    default: return {};
    }
}

bool Round::BonusMet(float elapsed, float parTime, float damageTaken, int32_t throws) const {
    switch (bonus) {
    case BonusGoal::NoDamage: return damageTaken <= 0;
    case BonusGoal::NoGrenades: return throws <= 0;
    // The comparison uses the unrounded limit, while BonusName shows whole seconds: a par of 303 s
    // displays 4:02, yet 242.3 s still meets it.
    case BonusGoal::UnderPar: return elapsed <= parTime * 0.8f;
    default: return false;
    }
}

const char* Round::EnumName(Situation s) {
    switch (s) {
    case Situation::Standard: return "Standard";
    case Situation::Blackout: return "Blackout";
    case Situation::HostageClock: return "HostageClock";
    case Situation::Reinforcements: return "Reinforcements";
    }
    return "Standard";
}

const char* Round::EnumName(BonusGoal b) {
    switch (b) {
    case BonusGoal::None: return "None";
    case BonusGoal::NoDamage: return "NoDamage";
    case BonusGoal::NoGrenades: return "NoGrenades";
    case BonusGoal::UnderPar: return "UnderPar";
    }
    return "None";
}

int32_t Round::StoredDifficulty() { return std::clamp(SettingsStore::GetInt("qb.difficulty", 1), 0, 2); }

// The open-ended comparisons give difficulties outside 0 to 2 the nearest end's value.
float Round::ClockSeconds(int32_t d) { return d <= 0 ? 165.0f : d == 1 ? 135.0f : 110.0f; }
float Round::ReinforceDelay(int32_t d) { return d <= 0 ? 75.0f : d == 1 ? 60.0f : 48.0f; }
int32_t Round::ReinforceCount(int32_t d) { return d >= 2 ? 3 : 2; }
float Round::ClockSeconds() { return ClockSeconds(StoredDifficulty()); }
float Round::ReinforceDelay() { return ReinforceDelay(StoredDifficulty()); }
int32_t Round::ReinforceCount() { return ReinforceCount(StoredDifficulty()); }

std::string Round::Clock(float seconds) {
    // Converting infinity or NaN to an integer below would be undefined.
    if (!std::isfinite(seconds)) return "0:00";
    double whole = std::nearbyint(static_cast<double>(seconds));   // halves to even
    // The sign is taken after rounding and printed separately, so -0.4 shows "0:00" and -75 shows
    // "-1:15", with no minus inside the seconds.
    bool negative = whole < 0;
    auto total = static_cast<int64_t>(std::fabs(whole));
    return fmt::format("{}{}:{:02}", negative ? "-" : "", total / 60, total % 60);
}
