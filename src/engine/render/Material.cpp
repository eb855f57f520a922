/*
 * Pairs a shader with a property sheet; the error shader stands in for null in the constructor and
 * SetShader alike.
 */
#include "engine/render/Material.h"

namespace {
uint64_t NextSerial() {
    static uint64_t serial = 0;
    return ++serial;
}
}  // namespace

Material::Material(const Shader* shader, std::string materialName)
    : name(std::move(materialName)), serial_(NextSerial()), shader_(shader ? shader : Shader::ErrorShader()) {}

Material::~Material() = default;

std::unique_ptr<Material> Material::Clone(std::string cloneName) const {
    auto m = std::make_unique<Material>(shader_, cloneName.empty() ? name + " (Copy)" : std::move(cloneName));
    m->CopyFrom(*this);
    // Copies the raw field, not RenderQueue(), so a clone without a queue of its own still follows
    // its shader's.
    m->queue_ = queue_;
    return m;
}

void Material::SetShader(const Shader* shader) {
    shader_ = shader ? shader : Shader::ErrorShader();
    MarkChanged();   // cached bindings are redone
}

int Material::RenderQueue() const { return queue_ >= 0 ? queue_ : shader_->State().queue; }
