#pragma once
// Named shader values: floats, vectors (colours are vectors), matrices and textures. A
// material holds one sheet, a property block another, and the global values a third; when a
// draw binds a shader value of some name it takes the block's, else the material's, else the
// global one, else zero (a texture: white).
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/scene/Weak.h"

/// Interned property names: the same name always gives the same id.
namespace ShaderProperty {
int Id(std::string_view name);
const std::string& Name(int id);
}  // namespace ShaderProperty

enum class PropertyType : uint8_t { Float, Vector, Matrix, Texture };

struct PropertyValue {
    int id = -1;
    PropertyType type = PropertyType::Float;
    glm::vec4 v{0};        ///< a float in x
    glm::mat4 m{1};
    Weak<const Texture> texture;
};

class PropertySheet {
public:
    PropertySheet() = default;
    PropertySheet(const PropertySheet& o) : values_(o.values_) {}
    PropertySheet& operator=(const PropertySheet& o) {
        if (this != &o) CopyFrom(o);
        return *this;
    }

    void SetFloat(std::string_view name, float value) { SetFloat(ShaderProperty::Id(name), value); }
    void SetVector(std::string_view name, glm::vec4 value) { SetVector(ShaderProperty::Id(name), value); }
    void SetColor(std::string_view name, glm::vec4 value) { SetVector(ShaderProperty::Id(name), value); }
    void SetMatrix(std::string_view name, const glm::mat4& value) { SetMatrix(ShaderProperty::Id(name), value); }
    /// The sheet does not own the texture; one destroyed later reads as unset.
    void SetTexture(std::string_view name, const Texture* value) { SetTexture(ShaderProperty::Id(name), value); }
    void SetFloat(int id, float value);
    void SetVector(int id, glm::vec4 value);
    void SetMatrix(int id, const glm::mat4& value);
    void SetTexture(int id, const Texture* value);

    bool Has(std::string_view name) const { return Find(ShaderProperty::Id(name)) != nullptr; }
    float GetFloat(std::string_view name, float fallback = 0) const;
    glm::vec4 GetVector(std::string_view name, glm::vec4 fallback = glm::vec4(0)) const;
    glm::vec4 GetColor(std::string_view name, glm::vec4 fallback = glm::vec4(1)) const { return GetVector(name, fallback); }
    glm::mat4 GetMatrix(std::string_view name, const glm::mat4& fallback = glm::mat4(1)) const;
    const Texture* GetTexture(std::string_view name) const;

    const PropertyValue* Find(int id) const;
    const std::vector<PropertyValue>& Values() const { return values_; }
    bool Empty() const { return values_.empty(); }
    void Clear();
    void CopyFrom(const PropertySheet& other);
    /// Changes with every change; no two sheets ever share a version.
    uint64_t Version() const { return version_; }
    void MarkChanged() { version_ = NextVersion(); }

private:
    static uint64_t NextVersion();
    PropertyValue& Slot(int id, PropertyType type);
    std::vector<PropertyValue> values_;
    uint64_t version_ = NextVersion();
};

/// Per-object overrides set on a renderer; the material itself stays shared.
class MaterialPropertyBlock : public PropertySheet {};
