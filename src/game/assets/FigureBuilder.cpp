/*
 * A figure is modelled in its bind pose: On picks a bone, Paint a colour and slot, and Box and
 * Tube add parts placed relative to that bone but stored in model space. Finish turns the
 * collected geometry into a skinned mesh whose bind poses undo the same bone positions. Template
 * returns a function that builds the matching node tree, skin and rig in a scene. All of this
 * reads one skeleton table, so a change there moves mesh and nodes together.
 */
#include "game/assets/FigureBuilder.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Scene.h"
#include "game/actors/CharacterRig.h"

namespace {
// Bind positions relative to the parent bone, in metres. A 1.8 m adult: hips at 0.97, the
// shoulders 0.46 apart at 1.45, the head's pivot at 1.62 and its crown at 1.8.
struct BoneDef {
    // Index of the parent bone, or −1 for the root. A parent must stand earlier in the table than
    // its children, because Template looks up its node while walking forward.
    int parent;
    glm::vec3 local;
};
// The order must match the builder's bone indices and CharacterRig::BoneNames, which are paired
// with these entries by position.
constexpr std::array<BoneDef, FigureBuilder::BoneCount> Skeleton{{
    {-1, {0, 0.97f, 0}},                          // hips
    {FigureBuilder::Hips, {0, 0.10f, 0}},         // spine
    {FigureBuilder::Spine, {0, 0.20f, 0}},        // chest
    {FigureBuilder::Chest, {0, 0.23f, 0}},        // neck
    {FigureBuilder::Neck, {0, 0.12f, 0}},         // head
    {FigureBuilder::Chest, {-0.19f, 0.18f, 0}},   // arm L
    {FigureBuilder::ArmL, {0, -0.31f, 0}},        // fore L
    {FigureBuilder::ForeL, {0, -0.27f, 0}},       // hand L
    {FigureBuilder::Chest, {0.19f, 0.18f, 0}},    // arm R
    {FigureBuilder::ArmR, {0, -0.31f, 0}},        // fore R
    {FigureBuilder::ForeR, {0, -0.27f, 0}},       // hand R
    {FigureBuilder::Hips, {-0.1f, -0.06f, 0}},    // thigh L
    {FigureBuilder::ThighL, {0, -0.42f, 0}},      // shin L
    {FigureBuilder::ShinL, {0, -0.41f, 0}},       // foot L
    {FigureBuilder::Hips, {0.1f, -0.06f, 0}},     // thigh R
    {FigureBuilder::ThighR, {0, -0.42f, 0}},      // shin R
    {FigureBuilder::ShinR, {0, -0.41f, 0}},       // foot R
}};

// Angles are in degrees. A vector is turned about Z first, then X, then Y.
glm::mat4 Turn(glm::vec3 euler) {
    glm::quat q = glm::angleAxis(glm::radians(euler.y), glm::vec3(0, 1, 0)) *
                  glm::angleAxis(glm::radians(euler.x), glm::vec3(1, 0, 0)) *
                  glm::angleAxis(glm::radians(euler.z), glm::vec3(0, 0, 1));
    return glm::mat4_cast(q);
}
}   // namespace

glm::vec3 FigureBuilder::BindPosition(int b) {
    glm::vec3 p(0);
    // Plain addition is enough because the bind pose has no rotations. The left hand comes to x =
    // −0.19 and y = 0.97 + 0.10 + 0.20 + 0.18 − 0.31 − 0.27 = 0.87.
    for (int i = b; i >= 0; i = Skeleton[static_cast<size_t>(i)].parent) p += Skeleton[static_cast<size_t>(i)].local;
    return p;
}

int FigureBuilder::Parent(int b) { return Skeleton[static_cast<size_t>(b)].parent; }

FigureBuilder& FigureBuilder::On(int b) {
    bone = b;
    forge.Bone = b;
    return *this;
}

// Colour and slot stay in force for later parts until the next Paint.
FigureBuilder& FigureBuilder::Paint(Color32 color, int slot) {
    forge.Tint(color);
    forge.Slot = slot;
    return *this;
}

FigureBuilder& FigureBuilder::Box(glm::vec3 centre, glm::vec3 size, float bevel, glm::vec3 euler) {
    forge.Bone = bone;
    // The turn is applied before the shift, so the box rotates about its own centre and not about
    // the bone.
    forge.M = glm::translate(glm::mat4(1), BindPosition(bone) + centre) * Turn(euler);
    forge.Box(glm::vec3(0), size, bevel);
    forge.M = glm::mat4(1);
    return *this;
}

FigureBuilder& FigureBuilder::Tube(glm::vec3 a, glm::vec3 b, float ra, float rb, int sides) {
    forge.Bone = bone;
    glm::vec3 at = BindPosition(bone);
    // The ends are already in model space, so the matrix must be the identity or the bone's offset
    // would be joined by another transform.
    forge.M = glm::mat4(1);
    forge.Cylinder(at + a, at + b, ra, rb, sides, true, true);
    return *this;
}

std::unique_ptr<Mesh> FigureBuilder::Finish(const std::string& name) const {
    auto mesh = forge.ToMesh(name, false);
    mesh->SetBoneWeights(forge.Weights);
    std::array<glm::mat4, BoneCount> bind;
    // A bind pose takes a model-space vertex into its bone's space. Without rotations that is just
    // the negated position, for the hips a shift of −0.97 in Y.
    for (int b = 0; b < BoneCount; ++b) bind[static_cast<size_t>(b)] = glm::translate(glm::mat4(1), -BindPosition(b));
    mesh->SetBindPoses(bind);
    return mesh;
}

ModelTemplate FigureBuilder::Template(std::string name, const Mesh* mesh, Material* material) {
    // The function copies the pointers, not what they point to: mesh and material must outlive the
    // template and the figures made from it.
    return [name, mesh, material](Scene& scene) -> Node* {
        Node* root = scene.CreateNode(name);
        std::array<Node*, BoneCount> nodes{};
        for (int b = 0; b < BoneCount; ++b) {
            const BoneDef& def = Skeleton[static_cast<size_t>(b)];
            Node* parent = def.parent < 0 ? root : nodes[static_cast<size_t>(def.parent)];
            Node* n = scene.CreateNode(CharacterRig::BoneNames[static_cast<size_t>(b)], parent);
            n->SetLocalPosition(def.local);
            nodes[static_cast<size_t>(b)] = n;
        }
        Node* body = scene.CreateNode("Body", root);
        auto* skin = body->AddComponent<SkinnedMeshRenderer>();
        skin->sharedMesh = mesh;
        skin->SetMaterial(material);
        // Same order as the bind poses, since a vertex's bone index selects from both lists.
        skin->bones.assign(nodes.begin(), nodes.end());
        skin->rootBone = nodes[Hips];
        // A figure reaches at most an arm's length and a kick from its hips.
        skin->localBounds = Bounds{glm::vec3(0, -0.05f, 0.1f), glm::vec3(1.0f, 1.15f, 1.1f)};
        auto* rig = root->AddComponent<CharacterRig>();
        rig->skin = skin;
        // Called once the named bone nodes stand under the root.
        rig->FindBones();
        return root;
    };
}
