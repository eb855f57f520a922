#pragma once
// A recorded list of render work — set a target, clear it, draw meshes with materials, copy
// textures — run on demand with Graphics::Execute. Materials are read when the buffer runs;
// property blocks are copied when recorded. Draws use the view and projection recorded last
// (identity until then), no lights.
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/PropertySheet.h"

class Mesh;
class Material;
class RenderTarget;
class Texture;

class CommandBuffer {
public:
    explicit CommandBuffer(std::string name = "Commands") : name(std::move(name)) {}

    std::string name;

    void Clear() { commands_.clear(); }   ///< forgets what was recorded
    size_t Size() const { return commands_.size(); }

    /// Null: the screen.
    void SetRenderTarget(RenderTarget* target);
    void ClearRenderTarget(bool depth, bool colour, glm::vec4 colourValue);
    void SetViewProjection(const glm::mat4& view, const glm::mat4& proj);
    void DrawMesh(const Mesh* mesh, const glm::mat4& matrix, const Material* material, int submesh = 0,
                  const MaterialPropertyBlock* properties = nullptr);
    /// Copies `source` into `dest` (null: the screen) through `material` (the plain copy when
    /// null), which reads the source as "_MainTex".
    void Blit(const Texture* source, RenderTarget* dest, const Material* material = nullptr);

private:
    friend class Graphics;
    enum class Op { Target, Clear, ViewProj, Draw, Blit };
    struct Command {
        Op op = Op::Draw;
        RenderTarget* target = nullptr;
        bool depth = false, colour = false;
        glm::vec4 value{0};
        glm::mat4 a{1}, b{1};
        const Mesh* mesh = nullptr;
        const Material* material = nullptr;
        int submesh = 0;
        std::shared_ptr<MaterialPropertyBlock> block;
        Weak<const Texture> source;
    };
    std::vector<Command> commands_;
};
