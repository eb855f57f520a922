/*
 * Keeps one ProfileData in memory for the process and carries it to and from JSON text in the data
 * folder. The accessors go through Data(), which loads on first use. Load takes the first file
 * that yields a profile, main before backup, or starts a new one, and then has Sanitize repair the
 * balance and the equipped items. Save turns the whole structure into text before it touches a
 * file, then works through temporary file, backup and rename in that order. Record and TouchDaily
 * change only the data in memory, which reaches the disk with the next Save.
 */
#include "game/progression/Profile.h"

#include <cmath>
#include <cstdlib>
#include <fmt/format.h>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/storage/DataDir.h"
#include "engine/storage/JsonReader.h"

namespace {
using nlohmann::json;
using ordered = nlohmann::ordered_json;

constexpr const char* kMain = "profile.json";
constexpr const char* kBackup = "profile.bak";
const std::string kTemp = std::string(kMain) + ".tmp";

// Null means "not loaded yet": Data() tests for it and Forget() sets it. Replacing the pointer
// destroys the old ProfileData, so references taken from Data() end with a Load or Forget.
std::unique_ptr<ProfileData>& Loaded() {
    static std::unique_ptr<ProfileData> data;
    return data;
}

// ---- reading: every field on its own, so one bad value costs only that value ----

void ReadStrings(JsonRecord& r, const char* key, std::vector<std::string>& out) {
    const json* v = r.List(key);
    // Without a usable list `out` keeps what it held, which is why the clear comes after this
    // test.
    if (!v) return;
    out.clear();
    for (size_t i = 0; i < v->size(); ++i) {
        // A bad entry is dropped and reported by its index while the others keep their order:
        // ["a", 5, "b"] gives a and b, with a fault at "owned[1]".
        if ((*v)[i].is_string())
            out.push_back((*v)[i].get<std::string>());
        else
            r.Fault(fmt::format("{}[{}]", key, i).c_str(), "expected a text");
    }
}

// Starts from a new profile and hands each field's present value in as the fallback, so a key that
// is absent leaves the new-profile value in place. The key names must match those in ToJson.
ProfileData Read(const json& root, JsonDiagnostics& diag) {
    ProfileData d;
    JsonRecord r(root, "", diag);
    r.IntInto("version", d.version);
    r.IntInto("credits", d.credits);
    r.IntInto("xp", d.xp);
    ReadStrings(r, "owned", d.owned);
    d.outfit = r.String("outfit", d.outfit);
    d.finish = r.String("finish", d.finish);
    d.laser = r.String("laser", d.laser);
    d.weapon = r.String("weapon", d.weapon);
    d.muzzle = r.String("muzzle", d.muzzle);
    if (r.List("badges")) {
        d.badges.clear();
        r.Records("badges", [&](JsonRecord& b, size_t) {
            BadgeCount out;
            out.id = b.String("id");
            b.IntInto("count", out.count);
            d.badges.push_back(std::move(out));
        });
    }
    d.howToSeen = r.Bool("howToSeen", d.howToSeen);
    if (r.List("records")) {
        d.records.clear();
        r.Records("records", [&](JsonRecord& m, size_t) {
            MissionRecord out;
            out.map = m.String("map");
            m.IntInto("difficulty", out.difficulty);
            m.IntInto("bestRating", out.bestRating);
            out.bestTime = m.Float("bestTime", out.bestTime);
            m.IntInto("clears", out.clears);
            d.records.push_back(std::move(out));
        });
    }
    r.IntInto("missions", d.missions);
    r.IntInto("clears", d.clears);
    r.IntInto("kills", d.kills);
    r.IntInto("rescues", d.rescues);
    r.IntInto("shots", d.shots);
    r.IntInto("hits", d.hits);
    d.playSeconds = r.Float("playSeconds", d.playSeconds);
    d.dailyDate = r.String("dailyDate", d.dailyDate);
    d.dailyFree = r.Bool("dailyFree", d.dailyFree);
    r.IntInto("dailyAds", d.dailyAds);
    d.dailyOp = r.String("dailyOp", d.dailyOp);
    return d;
}

// A single-precision value written in its shortest form, which reads back to the same float.
double Shortest(float v) {
    // JSON has no NaN or infinity; the library would write null, which is not a number when read
    // back.
    if (!std::isfinite(v)) return 0;
    // Widening 0.1f directly would print 0.10000000149011612. Going through the text "0.1" gives
    // the double that prints as 0.1 again.
    return std::strtod(fmt::format("{}", v).c_str(), nullptr);
}

// With no probe set every step goes ahead.
bool Probe(Profile::SaveStep step) { return !Profile::saveProbe || Profile::saveProbe(step); }
}   // namespace

std::string Profile::ToJson(const ProfileData& d) {
    // The ordered variant keeps keys in the order they are assigned, so the statements below fix
    // the file's layout; plain json would sort them by name.
    ordered root;
    root["version"] = d.version;
    root["credits"] = d.credits;
    root["xp"] = d.xp;
    root["owned"] = d.owned;
    root["outfit"] = d.outfit;
    root["finish"] = d.finish;
    root["laser"] = d.laser;
    root["weapon"] = d.weapon;
    root["muzzle"] = d.muzzle;
    ordered badges = ordered::array();
    for (const auto& b : d.badges) {
        ordered e;
        e["id"] = b.id;
        e["count"] = b.count;
        badges.push_back(std::move(e));
    }
    root["badges"] = std::move(badges);
    root["howToSeen"] = d.howToSeen;
    ordered records = ordered::array();
    for (const auto& r : d.records) {
        ordered e;
        e["map"] = r.map;
        e["difficulty"] = r.difficulty;
        e["bestRating"] = r.bestRating;
        e["bestTime"] = Shortest(r.bestTime);
        e["clears"] = r.clears;
        records.push_back(std::move(e));
    }
    root["records"] = std::move(records);
    root["missions"] = d.missions;
    root["clears"] = d.clears;
    root["kills"] = d.kills;
    root["rescues"] = d.rescues;
    root["shots"] = d.shots;
    root["hits"] = d.hits;
    root["playSeconds"] = Shortest(d.playSeconds);
    root["dailyDate"] = d.dailyDate;
    root["dailyFree"] = d.dailyFree;
    root["dailyAds"] = d.dailyAds;
    root["dailyOp"] = d.dailyOp;
    // An indent of -1 writes a single line. The replace handler turns invalid UTF-8 into the
    // replacement character, where the default would throw and abort the save.
    return root.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<ProfileData> Profile::FromJson(std::string_view text, std::string& error,
                                             std::vector<std::string>* ignored) {
    error.clear();
    // The parser would reject blank text as a syntax error. Here it counts as "no profile", with
    // `error` left empty.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return std::nullopt;
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& e) {
        error = e.what();
        return std::nullopt;
    }
    if (root.is_null()) return std::nullopt;
    if (!root.is_object()) {
        error = fmt::format("the text is a JSON {}, not a profile object", root.type_name());
        return std::nullopt;
    }
    JsonDiagnostics diag;
    ProfileData data = Read(root, diag);
    // Problems with single fields do not fail the call: the profile is still returned and the
    // caller learns the paths.
    if (ignored)
        for (size_t i = 0; i < diag.problems.size(); ++i) ignored->push_back(diag.PathOf(i));
    return data;
}

ProfileData& Profile::Data() {
    if (!Loaded()) Load();
    return *Loaded();
}

int32_t Profile::Rank() { return Catalog::RankForXp(Data().xp); }

std::string Profile::PathOf(std::string_view file) { return DataDir::PathOf(file); }

void Profile::Load() {
    Loaded().reset();
    for (const char* name : {kMain, kBackup}) {
        if (!DataDir::Exists(name)) continue;
        auto text = DataDir::Read(name);
        // A file that exists but cannot be opened is passed over, so the backup still gets its
        // turn.
        if (!text) {
            QB_WARN("Profile", "could not read {}: the file cannot be opened", name);
            continue;
        }
        std::string error;
        std::vector<std::string> ignored;
        auto data = FromJson(*text, error, &ignored);
        if (!error.empty()) {
            QB_WARN("Profile", "could not read {}: {}", name, error);
            continue;
        }
        // Blank or "null" text has set no error, so the loop moves on to the next file without a
        // warning.
        if (!data) continue;
        if (!ignored.empty()) {
            std::string list;
            for (const auto& field : ignored) list += (list.empty() ? "" : ", ") + field;
            QB_WARN("Profile", "{}: kept the defaults of fields of the wrong kind: {}", name, list);
        }
        Loaded() = std::make_unique<ProfileData>(std::move(*data));
        // The first file that parses wins outright; nothing is merged in from the backup.
        break;
    }
    // The holder must be filled before Sanitize runs, because Sanitize calls Data(), which would
    // otherwise call Load again without end.
    if (!Loaded()) Loaded() = std::make_unique<ProfileData>();
    Sanitize();
}

void Profile::Sanitize() {
    ProfileData& d = Data();
    d.credits = std::max<int64_t>(0, d.credits);
    struct Slot {
        std::string* field;
        ItemKind kind;
    };
    // Each slot pairs a pointer into the live profile with the kind it must hold, so one loop
    // repairs all five. An id is replaced by the kind's default when the catalog lacks it, when it
    // is of another kind or when it is not owned: "outfit.night" in the laser slot becomes the
    // default laser.
    for (auto [field, kind] :
         {Slot{&d.outfit, ItemKind::Outfit}, Slot{&d.finish, ItemKind::Finish}, Slot{&d.laser, ItemKind::Laser},
          Slot{&d.weapon, ItemKind::Weapon}, Slot{&d.muzzle, ItemKind::Muzzle}}) {
        const ItemDef* item = Catalog::Item(*field);
        if (!item || item->kind != kind || !Owns(*field)) *field = Catalog::Default(kind).id;
    }
}

// Changes made since the last save are lost.
void Profile::Forget() { Loaded().reset(); }

void Profile::Save() {
    // Load first: a save before anything was read must not write a blank profile over the
    // player's file.
    std::string text = ToJson(Data());
    std::string error;
    // Without a data folder no step is tried, but the warning and Changed below still happen.
    if (PathOf(kMain).empty()) {
        error = "no data folder";
    } else {
        // A refused step returns at once, leaving the files as they are at that moment and raising
        // no Changed.
        if (!Probe(SaveStep::WriteTemp)) return;
        if (DataDir::WriteSynced(kTemp, text, &error)) {
            if (!Probe(SaveStep::BackUp)) return;
            // The first save has no main file to back up. When the copy fails, the rename is not
            // reached and the old main file stays in place.
            if (!DataDir::Exists(kMain) || DataDir::Copy(kMain, kBackup, &error)) {
                if (!Probe(SaveStep::Replace)) return;
                DataDir::Rename(kTemp, kMain, &error);
            }
        }
        // After a failed step the temporary file is of no use. After a successful rename it no
        // longer exists under this name.
        if (!error.empty()) DataDir::Delete(kTemp);
    }
    if (!error.empty()) QB_WARN("Profile", "save failed: {}", error);
    Changed.Invoke();
}

bool Profile::Owns(std::string_view id) {
    const ItemDef* item = Catalog::Item(id);
    if (!item) return false;
    // The order matters: an id missing from the catalog is not owned even if the saved list names
    // it, and a free item needs no entry in that list.
    if (item->price == 0) return true;
    for (const auto& o : Data().owned)
        if (o == id) return true;
    return false;
}

// Returns a reference into the live profile, so it shows later changes to the slot. Laser is
// served by the default branch, as is any kind without a case.
const std::string& Profile::Equipped(ItemKind kind) {
    ProfileData& d = Data();
    switch (kind) {
    case ItemKind::Outfit: return d.outfit;
    case ItemKind::Finish: return d.finish;
    case ItemKind::Weapon: return d.weapon;
    case ItemKind::Muzzle: return d.muzzle;
    default: return d.laser;
    }
}

const ItemDef& Profile::EquippedItem(ItemKind kind) {
    const ItemDef* item = Catalog::Item(Equipped(kind));
    // The equipped id can be changed after Sanitize has run, so an unknown one is still answered
    // with the kind's default.
    return item ? *item : Catalog::Default(kind);
}

MissionRecord* Profile::Record(std::string_view map, int32_t difficulty, bool create) {
    auto& records = Data().records;
    // Linear search on the pair; if a file lists the same pair twice, the first one is used.
    for (auto& r : records)
        if (r.map == map && r.difficulty == difficulty) return &r;
    if (!create) return nullptr;
    MissionRecord r;
    r.map = std::string(map);
    r.difficulty = difficulty;
    records.push_back(std::move(r));
    return &records.back();
}

std::string Profile::FormatDate(LocalDate date) {
    // Zero padding gives each day one spelling, 2031-3-7 becoming "2031-03-07", so dates can be
    // compared as plain text.
    return fmt::format("{:04}-{:02}-{:02}", date.year, date.month, date.day);
}

LocalDate Profile::TodayDate() { return todaySource ? todaySource() : Device::Today(); }

std::string Profile::Today() { return FormatDate(TodayDate()); }

void Profile::TouchDaily() {
    ProfileData& d = Data();
    std::string today = Today();
    // Any date other than the stored one starts a new day. dailyOp is not reset below because it
    // carries a date of its own.
    if (d.dailyDate == today) return;
    d.dailyDate = today;
    d.dailyFree = false;
    d.dailyAds = 0;
}
