#pragma once
// A shader with named values (floats, vectors, colours, matrices, textures). Materials are
// shared by the renderers that draw with them; a private copy (Clone) changes one object only.
#include <memory>
#include <string>

#include "engine/render/PropertySheet.h"
#include "engine/render/Shader.h"

class Material : public PropertySheet, public Lifetime {
public:
    /// A null shader draws in the error colour.
    explicit Material(const Shader* shader, std::string name = "Material");
    ~Material();
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    /// A copy of the shader, the values and the queue, under another name (or the same + " (Copy)").
    std::unique_ptr<Material> Clone(std::string name = "") const;

    std::string name;

    const Shader* GetShader() const { return shader_; }
    void SetShader(const Shader* shader);
    /// The queue it is drawn in: its own when set (≥ 0), else the shader's.
    int RenderQueue() const;
    void SetRenderQueue(int queue) { queue_ = queue; }
    /// Creation order, for stable draw sorting.
    uint64_t Serial() const { return serial_; }

private:
    uint64_t serial_;
    const Shader* shader_;
    int queue_ = -1;
};
