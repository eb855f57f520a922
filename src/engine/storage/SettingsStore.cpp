/*
 * Keeps the settings in one process-wide State and moves them between memory and a JSON file. The
 * getters, setters and deletes call Load() first, which reads the file once. Setters change memory
 * only and raise `dirty`; Save() then writes the whole map back. No lock guards the state, so
 * threads must not use it at the same time.
 */
#include "engine/storage/SettingsStore.h"

#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <variant>

#include "engine/core/Log.h"
#include "engine/storage/Files.h"

namespace {
using Value = std::variant<int, std::string>;
struct State {
    bool loaded = false;
    bool dirty = false;
    std::map<std::string, Value> values;
};
State& S() {
    static State s;
    return s;
}

void Load() {
    auto& s = S();
    if (s.loaded) return;
    // Set before the read, so a missing or damaged file is not tried again on every access;
    // Reload() resets it.
    s.loaded = true;
    s.values.clear();
    std::string path = SettingsStore::FilePath();
    auto text = Files::Read(path);
    if (!text) return;   // first run
    // The third argument turns parse exceptions off: bad JSON comes back as a discarded value.
    // Valid JSON that is no object, such as `[1]`, is refused too.
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        QB_WARN("Settings", "{} is not a settings file; using defaults", path);
        Files::Copy(path, path + ".bad");
        return;
    }
    for (auto& [key, value] : doc.items()) {
        if (value.is_number_integer()) {
            // Unsigned first: a value above INT64_MAX must not wrap into a small negative one.
            bool fits = value.is_number_unsigned()
                            ? value.get<uint64_t>() <= INT32_MAX
                            : value.get<int64_t>() >= INT32_MIN && value.get<int64_t>() <= INT32_MAX;
            // 2147483647 is kept, 2147483648 is not. A key ignored here is absent from `values`,
            // so getters give their fallback and the next written file lacks it.
            if (fits)
                s.values[key] = static_cast<int>(value.get<int64_t>());
            else
                QB_WARN("Settings", "{}: key \"{}\" holds {}, out of the integer range; ignored", path, key,
                        value.dump());
        } else if (value.is_string()) {
            s.values[key] = value.get<std::string>();
        } else {
            // Also reached by 1.0, true and null, as JSON numbers with a fraction are not integers
            // here.
            QB_WARN("Settings", "{}: key \"{}\" holds neither an integer nor a string; ignored", path, key);
        }
    }
}
}   // namespace

namespace {
std::string& FolderName() {
    static std::string name = "app";
    return name;
}
}   // namespace

// An empty name keeps the current one. Call this before the first access: values already loaded
// stay in memory, while Save() follows the new folder.
void SettingsStore::SetFolderName(std::string name) {
    if (!name.empty()) FolderName() = std::move(name);
}

// The first variable that is set and not empty wins. QB_CONFIG_DIR is used as it stands, without
// the folder name. With none set, the name "app" gives ".app" under the working directory.
std::string SettingsStore::Folder() {
    const std::string& name = FolderName();
    if (const char* dir = std::getenv("QB_CONFIG_DIR"); dir && *dir) return dir;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::string(xdg) + "/" + name;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/" + name;
    return "." + name;
}

std::string SettingsStore::FilePath() { return Folder() + "/settings.json"; }

// Types are not converted: a key holding the string "5" gives `fallback`.
int SettingsStore::GetInt(const std::string& key, int fallback) {
    Load();
    auto it = S().values.find(key);
    if (it == S().values.end()) return fallback;
    if (auto* v = std::get_if<int>(&it->second)) return *v;
    return fallback;
}

std::string SettingsStore::GetString(const std::string& key, const std::string& fallback) {
    Load();
    auto it = S().values.find(key);
    if (it == S().values.end()) return fallback;
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return fallback;
}

bool SettingsStore::HasKey(const std::string& key) {
    Load();
    return S().values.count(key) != 0;
}

void SettingsStore::SetInt(const std::string& key, int value) {
    Load();
    S().values[key] = value;
    S().dirty = true;
}

void SettingsStore::SetString(const std::string& key, const std::string& value) {
    Load();
    S().values[key] = value;
    S().dirty = true;
}

void SettingsStore::DeleteKey(const std::string& key) {
    Load();
    if (S().values.erase(key)) S().dirty = true;
}

// Loading first matters: otherwise the next access would read the old values back from the file.
void SettingsStore::DeleteAll() {
    Load();
    S().values.clear();
    S().dirty = true;
}

bool SettingsStore::Save() {
    Load();
    auto& s = S();
    if (!s.dirty) return true;
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [key, value] : s.values) {
        if (auto* i = std::get_if<int>(&value))
            doc[key] = *i;
        else
            doc[key] = std::get<std::string>(value);
    }
    if (std::string why; !Files::MakeDirs(Folder(), &why)) {
        QB_WARN("Settings", "{}", why);
        return false;
    }
    // JSON text is UTF-8: a string that is not gets its bad bytes replaced rather than failing the save.
    std::string text;
    try {
        text = doc.dump(2);
    } catch (const nlohmann::json::type_error&) {
        QB_WARN("Settings", "a string setting is not valid UTF-8; its bad bytes are saved as U+FFFD");
        text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    if (!Files::WriteAtomic(FilePath(), text + "\n")) return false;
    // Cleared only after a successful write, so a failed save is tried again by the next Save().
    s.dirty = false;
    return true;
}

// Unsaved changes are dropped with the old state.
void SettingsStore::Reload() { S() = State{}; }
