/*
 * Stores shader values by integer id in a small list searched linearly, with a process-wide table
 * turning names into ids. Setters go through Slot, which finds or appends the entry and renews the
 * sheet's version; getters check the stored type before reading.
 */
#include "engine/render/PropertySheet.h"

#include <deque>
#include <unordered_map>

namespace {
struct Names {
    std::unordered_map<std::string, int> ids;
    // A deque, because Name hands out references and appending must not move existing strings.
    std::deque<std::string> names;
};
Names& N() {
    static Names n;
    return n;
}
}  // namespace

int ShaderProperty::Id(std::string_view name) {
    auto& n = N();
    std::string key(name);
    auto it = n.ids.find(key);
    if (it != n.ids.end()) return it->second;
    // The id is the name's index in the deque. Names are never removed, so ids stay valid for the
    // whole run.
    int id = static_cast<int>(n.names.size());
    n.names.push_back(key);
    n.ids.emplace(std::move(key), id);
    return id;
}

const std::string& ShaderProperty::Name(int id) {
    // An id out of range, such as the -1 of a fresh PropertyValue, yields this static string, so
    // the reference never dangles.
    static const std::string none;
    auto& n = N();
    return id >= 0 && static_cast<size_t>(id) < n.names.size() ? n.names[static_cast<size_t>(id)] : none;
}

uint64_t PropertySheet::NextVersion() {
    // One counter serves all sheets, which keeps versions unique across them; the first value is
    // 1.
    static uint64_t counter = 0;
    return ++counter;
}

// The returned reference must be written at once, since a later append may move the entries.
PropertyValue& PropertySheet::Slot(int id, PropertyType type) {
    version_ = NextVersion();
    for (auto& v : values_)
        if (v.id == id) {
            // Setting another type reuses the entry and leaves the old type's field in place,
            // which is why getters test the type.
            v.type = type;
            return v;
        }
    values_.push_back({});
    values_.back().id = id;
    values_.back().type = type;
    return values_.back();
}

void PropertySheet::SetFloat(int id, float value) { Slot(id, PropertyType::Float).v = glm::vec4(value, 0, 0, 0); }
void PropertySheet::SetVector(int id, glm::vec4 value) { Slot(id, PropertyType::Vector).v = value; }
void PropertySheet::SetMatrix(int id, const glm::mat4& value) { Slot(id, PropertyType::Matrix).m = value; }
void PropertySheet::SetTexture(int id, const Texture* value) { Slot(id, PropertyType::Texture).texture = Weak<const Texture>(value); }

const PropertyValue* PropertySheet::Find(int id) const {
    for (auto& v : values_)
        if (v.id == id) return &v;
    return nullptr;
}

float PropertySheet::GetFloat(std::string_view name, float fallback) const {
    auto* v = Find(ShaderProperty::Id(name));
    // A vector also reads as a float, giving its x; a float read by GetVector gives (value, 0, 0,
    // 0).
    return v && v->type != PropertyType::Texture && v->type != PropertyType::Matrix ? v->v.x : fallback;
}

glm::vec4 PropertySheet::GetVector(std::string_view name, glm::vec4 fallback) const {
    auto* v = Find(ShaderProperty::Id(name));
    return v && (v->type == PropertyType::Vector || v->type == PropertyType::Float) ? v->v : fallback;
}

glm::mat4 PropertySheet::GetMatrix(std::string_view name, const glm::mat4& fallback) const {
    auto* v = Find(ShaderProperty::Id(name));
    return v && v->type == PropertyType::Matrix ? v->m : fallback;
}

const Texture* PropertySheet::GetTexture(std::string_view name) const {
    auto* v = Find(ShaderProperty::Id(name));
    return v && v->type == PropertyType::Texture ? v->texture.Get() : nullptr;
}

void PropertySheet::Clear() {
    values_.clear();
    version_ = NextVersion();
}

void PropertySheet::CopyFrom(const PropertySheet& other) {
    values_ = other.values_;
    // A copy with equal content still gets its own version, so whoever compares versions sees a
    // change.
    version_ = NextVersion();
}
