#pragma once
// The player's progress on the device: one JSON file in the data folder, loaded on first
// use, repaired after loading and written whole after every change.
//
// A save never leaves a torn "profile.json": the new text goes to "profile.json.tmp" and is
// flushed to disk, the old main file is copied to "profile.bak", and the temporary file is
// renamed over the main file in one atomic step. At every instant "profile.json" is either
// the old profile or the new one, whole; loading falls back to "profile.bak" when the main
// file cannot be read.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Device.h"
#include "engine/core/Event.h"
#include "game/progression/Catalog.h"

struct MissionRecord {
    std::string map;          ///< mission id
    int32_t difficulty = 0;   ///< 0..2
    int32_t bestRating = 0;   ///< 0..4
    float bestTime = 0;       ///< s; 0 = none
    int32_t clears = 0;
};

struct BadgeCount {
    std::string id;
    int32_t count = 0;
};

/// The whole file. The JSON keys are the field names, written in this order.
struct ProfileData {
    int32_t version = 1;
    int64_t credits = 0;
    int64_t xp = 0;
    std::vector<std::string> owned;   ///< bought items (price-0 items are owned unlisted)
    std::string outfit = "outfit.night";
    std::string finish = "finish.standard";
    std::string laser = "laser.red";
    std::string weapon = "gun.carbine";
    std::string muzzle = "muzzle.open";
    std::vector<BadgeCount> badges;
    bool howToSeen = false;
    std::vector<MissionRecord> records;
    int32_t missions = 0;
    int32_t clears = 0;
    int32_t kills = 0;
    int32_t rescues = 0;
    int32_t shots = 0;
    int32_t hits = 0;
    float playSeconds = 0;
    std::string dailyDate;   ///< "yyyy-MM-dd" the daily counters belong to
    bool dailyFree = false;
    int32_t dailyAds = 0;   ///< 0..3
    std::string dailyOp;    ///< last day the daily op paid double
};

class Profile {
public:
    static ProfileData& Data();   ///< loads on first access
    static int32_t Rank();
    static std::string PathOf(std::string_view file);

    static void Load();   ///< (re)reads the files: main, then backup, else new
    static void Sanitize();
    static void Save();     ///< writes the file, then raises Changed (also on failure)
    static void Forget();   ///< drops the loaded data; the next access loads again

    static bool Owns(std::string_view id);
    static const std::string& Equipped(ItemKind kind);
    static const ItemDef& EquippedItem(ItemKind kind);
    /// The record of (map, difficulty); created when missing and `create`. The pointer lives
    /// until the next record is created.
    static MissionRecord* Record(std::string_view map, int32_t difficulty, bool create);
    static void TouchDaily();   ///< a new local day resets the daily counters

    /// Today's local date, "yyyy-MM-dd".
    static std::string Today();
    static LocalDate TodayDate();   ///< the device's calendar, or `todaySource`
    static std::string FormatDate(LocalDate date);

    static inline Event<> Changed;

    // the file format
    static std::string ToJson(const ProfileData& data);
    /// Parses a file's text. No object and no error for a text that holds no profile ("",
    /// "null"); no object and `error` set for one that cannot be read. Fields of the wrong
    /// kind keep their new-profile value and are named in `ignored`.
    static std::optional<ProfileData> FromJson(std::string_view text, std::string& error,
                                               std::vector<std::string>* ignored = nullptr);

    // seams for tests
    enum class SaveStep { WriteTemp, BackUp, Replace };
    /// Asked before each step of a save; false stops the save there, as a crash would.
    static inline std::function<bool(SaveStep)> saveProbe;
    /// Replaces the device's calendar.
    static inline std::function<LocalDate()> todaySource;
};
