// Feeds arbitrary text to the profile reader. It must never crash, and every field it read
// must come back unchanged from a save and a second read.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "game/progression/Profile.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}
}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::vector<std::string> ignored;
    auto profile = Profile::FromJson(text, error, &ignored);
    if (!profile) return 0;

    // Saved and read again, the profile is the same profile.
    std::string saved = Profile::ToJson(*profile);
    auto again = Profile::FromJson(saved, error);
    Check(again.has_value() && error.empty());
    Check(Profile::ToJson(*again) == saved);

    // A field of the right kind is taken as it stands.
    auto root = nlohmann::json::parse(text, nullptr, false);
    Check(root.is_object());
    auto same = [&](const char* key, const auto& value) {
        auto it = root.find(key);
        if (it == root.end()) return;
        using V = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<V, std::string>) {
            if (it->is_string()) Check(it->template get<std::string>() == value);
        } else if constexpr (std::is_same_v<V, bool>) {
            if (it->is_boolean()) Check(it->template get<bool>() == value);
        } else {
            if (it->is_number_integer() && !it->is_number_unsigned()) {
                int64_t v = it->template get<int64_t>();
                if (v >= std::numeric_limits<V>::min() && v <= std::numeric_limits<V>::max()) Check(v == value);
            }
        }
    };
    same("credits", profile->credits);
    same("xp", profile->xp);
    same("outfit", profile->outfit);
    same("weapon", profile->weapon);
    same("howToSeen", profile->howToSeen);
    same("missions", profile->missions);
    same("hits", profile->hits);
    same("dailyDate", profile->dailyDate);
    same("dailyFree", profile->dailyFree);
    same("dailyAds", profile->dailyAds);
    if (auto it = root.find("owned"); it != root.end() && it->is_array()) {
        size_t strings = 0;
        for (const auto& v : *it) strings += v.is_string();
        Check(profile->owned.size() == strings);
    }
    if (auto it = root.find("records"); it != root.end() && it->is_array()) {
        size_t objects = 0;
        for (const auto& v : *it) objects += v.is_object();
        Check(profile->records.size() == objects);
    }
    return 0;
}
