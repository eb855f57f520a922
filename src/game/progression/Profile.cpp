#include "game/progression/Profile.h"

#include <cmath>
#include <cstdlib>
#include <fmt/format.h>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/storage/DataDir.h"

namespace {
using nlohmann::json;
using ordered = nlohmann::ordered_json;

constexpr const char* kMain = "profile.json";
constexpr const char* kBackup = "profile.bak";
const std::string kTemp = std::string(kMain) + ".tmp";

std::unique_ptr<ProfileData>& Loaded() {
    static std::unique_ptr<ProfileData> data;
    return data;
}

// ---- reading: every field on its own, so one bad value costs only that value ----

class Reader {
public:
    Reader(const json& object, std::string prefix, std::vector<std::string>* ignored)
        : object_(object), prefix_(std::move(prefix)), ignored_(ignored) {}

    template <typename I>
    void Int(const char* key, I& out) {
        const json* v = Find(key);
        if (!v) return;
        if (v->is_number_integer() && !v->is_number_unsigned()) {
            out = Clamp<I>(v->get<int64_t>());
        } else if (v->is_number_unsigned()) {
            uint64_t u = v->get<uint64_t>();
            out = u > static_cast<uint64_t>(std::numeric_limits<I>::max()) ? std::numeric_limits<I>::max()
                                                                           : static_cast<I>(u);
        } else if (v->is_number_float() && std::trunc(v->get<double>()) == v->get<double>()) {
            double d = v->get<double>();
            if (d >= 9.2e18)
                out = std::numeric_limits<I>::max();
            else if (d <= -9.2e18)
                out = std::numeric_limits<I>::min();
            else
                out = Clamp<I>(static_cast<int64_t>(d));
        } else {
            Ignore(key);
        }
    }
    void Float(const char* key, float& out) {
        const json* v = Find(key);
        if (!v) return;
        if (v->is_number())
            out = static_cast<float>(v->get<double>());
        else
            Ignore(key);
    }
    void Bool(const char* key, bool& out) {
        const json* v = Find(key);
        if (!v) return;
        if (v->is_boolean())
            out = v->get<bool>();
        else
            Ignore(key);
    }
    void String(const char* key, std::string& out) {
        const json* v = Find(key);
        if (!v) return;
        if (v->is_string())
            out = v->get<std::string>();
        else
            Ignore(key);
    }
    /// Each element of an array through `read`, which returns false for one it cannot use.
    template <typename T, typename F>
    void List(const char* key, std::vector<T>& out, F read) {
        const json* v = Find(key);
        if (!v) return;
        if (!v->is_array()) {
            Ignore(key);
            return;
        }
        out.clear();
        for (size_t i = 0; i < v->size(); ++i) {
            T item{};
            if (read((*v)[i], item, fmt::format("{}{}[{}]", prefix_, key, i)))
                out.push_back(std::move(item));
            else if (ignored_)
                ignored_->push_back(fmt::format("{}{}[{}]", prefix_, key, i));
        }
    }
    std::vector<std::string>* Ignored() const { return ignored_; }

private:
    template <typename I>
    static I Clamp(int64_t v) {
        if (v > static_cast<int64_t>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
        if (v < static_cast<int64_t>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
        return static_cast<I>(v);
    }
    const json* Find(const char* key) const {
        auto it = object_.find(key);
        if (it == object_.end() || it->is_null()) return nullptr;   // missing: the new-profile value
        return &*it;
    }
    void Ignore(const char* key) {
        if (ignored_) ignored_->push_back(prefix_ + key);
    }

    const json& object_;
    std::string prefix_;
    std::vector<std::string>* ignored_;
};

ProfileData Read(const json& root, std::vector<std::string>* ignored) {
    ProfileData d;
    Reader r(root, "", ignored);
    r.Int("version", d.version);
    r.Int("credits", d.credits);
    r.Int("xp", d.xp);
    r.List("owned", d.owned, [](const json& v, std::string& out, const std::string&) {
        if (!v.is_string()) return false;
        out = v.get<std::string>();
        return true;
    });
    r.String("outfit", d.outfit);
    r.String("finish", d.finish);
    r.String("laser", d.laser);
    r.String("weapon", d.weapon);
    r.String("muzzle", d.muzzle);
    r.List("badges", d.badges, [ignored](const json& v, BadgeCount& out, const std::string& at) {
        if (!v.is_object()) return false;
        Reader b(v, at + ".", ignored);
        b.String("id", out.id);
        b.Int("count", out.count);
        return true;
    });
    r.Bool("howToSeen", d.howToSeen);
    r.List("records", d.records, [ignored](const json& v, MissionRecord& out, const std::string& at) {
        if (!v.is_object()) return false;
        Reader m(v, at + ".", ignored);
        m.String("map", out.map);
        m.Int("difficulty", out.difficulty);
        m.Int("bestRating", out.bestRating);
        m.Float("bestTime", out.bestTime);
        m.Int("clears", out.clears);
        return true;
    });
    r.Int("missions", d.missions);
    r.Int("clears", d.clears);
    r.Int("kills", d.kills);
    r.Int("rescues", d.rescues);
    r.Int("shots", d.shots);
    r.Int("hits", d.hits);
    r.Float("playSeconds", d.playSeconds);
    r.String("dailyDate", d.dailyDate);
    r.Bool("dailyFree", d.dailyFree);
    r.Int("dailyAds", d.dailyAds);
    r.String("dailyOp", d.dailyOp);
    return d;
}

// A single-precision value written in its shortest form, which reads back to the same float.
double Shortest(float v) {
    if (!std::isfinite(v)) return 0;
    return std::strtod(fmt::format("{}", v).c_str(), nullptr);
}

bool Probe(Profile::SaveStep step) { return !Profile::saveProbe || Profile::saveProbe(step); }
}   // namespace

std::string Profile::ToJson(const ProfileData& d) {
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
    return root.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<ProfileData> Profile::FromJson(std::string_view text, std::string& error,
                                             std::vector<std::string>* ignored) {
    error.clear();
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
    return Read(root, ignored);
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
        if (!data) continue;
        if (!ignored.empty()) {
            std::string list;
            for (const auto& field : ignored) list += (list.empty() ? "" : ", ") + field;
            QB_WARN("Profile", "{}: kept the defaults of fields of the wrong kind: {}", name, list);
        }
        Loaded() = std::make_unique<ProfileData>(std::move(*data));
        break;
    }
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
    for (auto [field, kind] :
         {Slot{&d.outfit, ItemKind::Outfit}, Slot{&d.finish, ItemKind::Finish}, Slot{&d.laser, ItemKind::Laser},
          Slot{&d.weapon, ItemKind::Weapon}, Slot{&d.muzzle, ItemKind::Muzzle}}) {
        const ItemDef* item = Catalog::Item(*field);
        if (!item || item->kind != kind || !Owns(*field)) *field = Catalog::Default(kind).id;
    }
}

void Profile::Forget() { Loaded().reset(); }

void Profile::Save() {
    std::string text = ToJson(Loaded() ? *Loaded() : ProfileData{});
    std::string error;
    if (PathOf(kMain).empty()) {
        error = "no data folder";
    } else {
        if (!Probe(SaveStep::WriteTemp)) return;
        if (!DataDir::WriteSynced(kTemp, text)) {
            error = fmt::format("cannot write {}", kTemp);
        } else {
            if (!Probe(SaveStep::BackUp)) return;
            if (DataDir::Exists(kMain) && !DataDir::Copy(kMain, kBackup)) {
                error = fmt::format("cannot copy {} to {}", kMain, kBackup);
            } else {
                if (!Probe(SaveStep::Replace)) return;
                if (!DataDir::Rename(kTemp, kMain)) error = fmt::format("cannot replace {}", kMain);
            }
        }
        if (!error.empty()) DataDir::Delete(kTemp);
    }
    if (!error.empty()) QB_WARN("Profile", "save failed: {}", error);
    Changed.Invoke();
}

bool Profile::Owns(std::string_view id) {
    const ItemDef* item = Catalog::Item(id);
    if (!item) return false;
    if (item->price == 0) return true;
    for (const auto& o : Data().owned)
        if (o == id) return true;
    return false;
}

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
    return item ? *item : Catalog::Default(kind);
}

MissionRecord* Profile::Record(std::string_view map, int32_t difficulty, bool create) {
    auto& records = Data().records;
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
    return fmt::format("{:04}-{:02}-{:02}", date.year, date.month, date.day);
}

LocalDate Profile::TodayDate() { return todaySource ? todaySource() : Device::Today(); }

std::string Profile::Today() { return FormatDate(TodayDate()); }

void Profile::TouchDaily() {
    ProfileData& d = Data();
    std::string today = Today();
    if (d.dailyDate == today) return;
    d.dailyDate = today;
    d.dailyFree = false;
    d.dailyAds = 0;
}
