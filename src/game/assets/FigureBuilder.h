#pragma once
// Builds the skinned humanoid figures of the game from bevelled boxes and tubes. Every part
// is attached to one of the rig's seventeen bones and placed relative to that bone's spot in
// the bind pose: a 1.8 m adult standing upright with the arms hanging at the sides, every bone
// unturned, limbs along −Y with +Z in front. Each vertex follows exactly one bone; the faces
// of every part are flat (normals split at each edge). The same calls give the same mesh.
//
//     FigureBuilder f;
//     f.On(FigureBuilder::Chest).Paint({60, 64, 54, 0}, 1).Box({0, 0.14f, 0}, {0.42f, 0.34f, 0.28f}, 0.03f);
//     auto mesh = f.Finish("Operator");
//     ModelTemplate t = FigureBuilder::Template("Operator", mesh.get(), material);
#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Forge.h"
#include "game/core/GameAssets.h"

class FigureBuilder {
public:
    enum Bone : int {
        Hips,
        Spine,
        Chest,
        Neck,
        Head,
        ArmL,
        ForeL,
        HandL,
        ArmR,
        ForeR,
        HandR,
        ThighL,
        ShinL,
        FootL,
        ThighR,
        ShinR,
        FootR,
        BoneCount
    };

    /// Where a bone sits in the bind pose, relative to the figure's root on the floor.
    static glm::vec3 BindPosition(int bone);
    /// The bone a bone hangs from; −1 for the hips.
    static int Parent(int bone);

    /// The parts that follow attach to `bone`, their coordinates relative to its bind position.
    FigureBuilder& On(int bone);
    /// Colour of the next parts; `slot` ≥ 0 also gives them that paint slot (255 otherwise).
    FigureBuilder& Paint(Color32 color, int slot = -1);
    /// A box with bevelled edges, turned by `euler` degrees (z, then x, then y) about its centre.
    FigureBuilder& Box(glm::vec3 centre, glm::vec3 size, float bevel, glm::vec3 euler = glm::vec3(0));
    /// A tube or cone from `a` to `b` with `sides` flat sides, capped at both ends.
    FigureBuilder& Tube(glm::vec3 a, glm::vec3 b, float ra, float rb, int sides);

    /// The skinned mesh: bone weights and bind poses set, bounds computed.
    std::unique_ptr<Mesh> Finish(const std::string& name) const;
    /// One paint slot per vertex (255 where none), in vertex order.
    const std::vector<uint8_t>& Slots() const { return forge.Slots; }
    int TriangleCount() const { return static_cast<int>(forge.Tri.size() / 3); }
    int VertexCount() const { return forge.VertexCount(); }

    /// A template that builds the figure's node tree: a root named `name` holding a
    /// CharacterRig, the bone nodes named as the rig expects, and a "Body" node that skins
    /// `mesh` to them with `material`.
    static ModelTemplate Template(std::string name, const Mesh* mesh, Material* material);

private:
    Forge forge;
    int bone = Hips;
};
