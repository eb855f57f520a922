// `sandbox --scene physics`: an eleven-bone ragdoll kicked onto a pile of crates. It tumbles
// for 4.5 s, then freezes where it lies (bodies kinematic, joints gone, colliders off). The
// log tells its landing knocks and where it came to rest. Every collider is drawn with a mesh
// of its own shape, so what you see is what the physics sees.
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Forge.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Time.h"
#include "sandbox/Sample.h"

namespace {
// The floor and the fixed crates use Level; the ragdoll's bones and the loose crates use Debris.
constexpr int Level = 6, Debris = 10;

// One bone. parent is an index into kBones, -1 for the root, and must refer to an earlier row,
// because the builder looks up the parent's finished node. local is the offset from that parent.
// length includes both caps, and axis is 0, 1 or 2 for x, y or z.
struct BoneDef {
    const char* name;
    int parent;
    glm::vec3 local;
    float mass, radius, length;
    glm::vec3 centre;
    int axis;
    float twist, swing;
};

// Hips, spine and head, two arms, two legs: masses, capsules and limits of a falling body.
const BoneDef kBones[] = {
    {"Hips", -1, {0.45f, 2.1f, 0}, 14, 0.15f, 0.3f, {0, 0, 0}, 2, 0, 0},
    {"Chest", 0, {0, 0.2f, 0}, 16, 0.17f, 0.42f, {0, 0.12f, 0}, 1, 18, 26},
    {"Head", 1, {0, 0.45f, 0}, 5, 0.12f, 0.28f, {0, 0.02f, 0}, 1, 30, 34},
    {"ArmL", 1, {-0.25f, 0.3f, 0}, 3, 0.055f, 0.335f, {0, -0.14f, 0}, 1, 35, 70},
    {"ForeL", 3, {0, -0.28f, 0}, 2, 0.045f, 0.295f, {0, -0.125f, 0}, 1, 30, 60},
    {"ArmR", 1, {0.25f, 0.3f, 0}, 3, 0.055f, 0.335f, {0, -0.14f, 0}, 1, 35, 70},
    {"ForeR", 5, {0, -0.28f, 0}, 2, 0.045f, 0.295f, {0, -0.125f, 0}, 1, 30, 60},
    {"ThighL", 0, {-0.1f, -0.05f, 0}, 8, 0.08f, 0.5f, {0, -0.21f, 0}, 1, 21, 42},
    {"ShinL", 7, {0, -0.42f, 0}, 5, 0.06f, 0.46f, {0, -0.2f, 0}, 1, 24, 48},
    {"ThighR", 0, {0.1f, -0.05f, 0}, 8, 0.08f, 0.5f, {0, -0.21f, 0}, 1, 21, 42},
    {"ShinR", 9, {0, -0.42f, 0}, 5, 0.06f, 0.46f, {0, -0.2f, 0}, 1, 24, 48},
};

// The meshes and materials the scene draws with; they go with the scene.
class SampleAssets final : public Component {
public:
    // The vector owns the mesh and the caller gets a plain pointer. That pointer stays valid when
    // the vector grows, because only the owning pointers move and not the mesh.
    const Mesh* Keep(std::unique_ptr<Mesh> m) { return meshes.emplace_back(std::move(m)).get(); }
    Material* Keep(std::unique_ptr<Material> m) { return materials.emplace_back(std::move(m)).get(); }
    std::vector<std::unique_ptr<Mesh>> meshes;
    std::vector<std::unique_ptr<Material>> materials;
};

// A mesh of a box collider's shape on its node.
void DrawBox(SampleAssets& assets, Material* material, Node* node, glm::vec3 size, Color32 tint) {
    Forge f;
    f.Tint(tint).Box({0, 0, 0}, size, std::min({size.x, size.y, size.z}) * 0.06f);
    auto* r = node->AddComponent<MeshRenderer>();
    r->mesh = assets.Keep(f.ToMesh(node->Name(), false));
    r->SetMaterial(material);
}

// A capsule: a tube between the caps' centres closed by two blunt cones.
void DrawCapsule(SampleAssets& assets, Material* material, Node* node, float radius, float length, glm::vec3 centre,
                 int axis, Color32 tint) {
    glm::vec3 dir(0);
    dir[axis] = 1;
    // Half the distance between the cap centres. An upper arm gives 0.335 / 2 - 0.055 = 0.1125.
    // The hips, 0.3 long with a radius of 0.15, give 0, so the tube is left out and the two cones
    // meet. The clamp covers a length shorter than the two caps.
    float half = std::max(length * 0.5f - radius, 0.0f);
    glm::vec3 a = centre - dir * half, b = centre + dir * half;
    Forge f;
    f.Tint(tint);
    if (half > 0) f.Cylinder(a, b, radius, radius, 12, false, false);
    // Each cone extends one radius beyond its cap centre, so the drawn ends lie where the capsule
    // ends. They narrow to 45% of the radius there.
    f.Cylinder(a, a - dir * radius, radius, radius * 0.45f, 12, false, true);
    f.Cylinder(b, b + dir * radius, radius, radius * 0.45f, 12, false, true);
    auto* r = node->AddComponent<MeshRenderer>();
    r->mesh = assets.Keep(f.ToMesh(node->Name(), false));
    r->SetMaterial(material);
}

class RagdollDrop final : public Component {
public:
    // Relies on bodies being filled in by then and following the order of kBones, with the hips at
    // 0 and the chest at 1.
    void Start() override {
        // The killing blow: most of it into the chest above its middle, some into the hips.
        glm::vec3 blow = glm::normalize(glm::vec3(1, 0, 0.25f)) * 34.0f + glm::vec3(0, 3, 0);
        // Acting 0.1 m above the centre of mass, the impulse also turns the chest instead of
        // merely pushing it.
        bodies[1]->AddForceAtPosition(blow * 0.7f, bodies[1]->WorldCenterOfMass() + glm::vec3(0, 0.1f, 0),
                                      ForceMode::Impulse);
        bodies[0]->AddForce(blow * 0.35f, ForceMode::Impulse);
        bodies[0]->CollisionEntered.Add([this](const Collision& c) {
            // Leaves out gentle contacts, which would flood the log while the body comes to rest.
            if (c.relativeSpeed > 0.5f)
                QB_INFO("Physics", "hips hit \"{}\" at {:.2f} m/s", c.collider ? c.collider->GetNode().Name() : "?",
                        c.relativeSpeed);
        });
    }

    void Update() override {
        age += Time::deltaTime;
        // Waits for 4.5 s of game time, then lets the freeze below run once; the flag turns later
        // frames away.
        if (settled || age < 4.5f) return;
        settled = true;
        // Kinematic bodies no longer fall, so the colliders can go afterwards without the figure
        // dropping through the floor.
        for (Rigidbody* b : bodies) b->SetKinematic(true);
        std::vector<Joint*> joints;
        // The component sits on the hips, the root of the skeleton, so the search reaches every
        // bone. The joints are gathered first and destroyed in a second loop, so the search is
        // over before anything is removed.
        GetNode().GetComponentsInChildren(joints);
        for (Joint* j : joints) GetScene().Destroy(j);
        std::vector<Collider*> colliders;
        // The crates aren't below the hips, so they keep their colliders.
        GetNode().GetComponentsInChildren(colliders);
        for (Collider* c : colliders) c->SetEnabled(false);
        glm::vec3 p = GetNode().Position();
        QB_INFO("Physics", "ragdoll settled at ({:.2f}, {:.2f}, {:.2f}); {} objects left in the world", p.x, p.y, p.z,
                PhysicsWorld::Of(GetScene()).ObjectCount());
    }

    std::vector<Rigidbody*> bodies;
    float age = 0;
    bool settled = false;
};
}   // namespace

QB_SAMPLE(physics) {
    // Layer rules are set through static calls and may still hold pairs from elsewhere, so they
    // are cleared before this scene adds its own.
    Physics::ResetLayerCollisions();
    for (int actor : {8, 9}) {
        Physics::IgnoreLayerCollision(Debris, actor);
        Physics::IgnoreLayerCollision(12, actor);
    }
    auto* assets = scene.CreateNode("Assets")->AddComponent<SampleAssets>();
    Material* lit = assets->Keep(std::make_unique<Material>(Shader::Find("lit"), "Lit"));
    // Creates a node with a collider and a mesh of the same size. Without a Rigidbody it stays
    // fixed; the node is returned so that the loose crates can be given one.
    auto box = [&](const char* name, glm::vec3 at, glm::vec3 size, float yaw, Color32 tint) {
        Node* n = scene.CreateNode(name);
        n->SetLayer(Level);
        n->SetLocalPosition(at);
        n->SetLocalRotation(glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)));
        n->AddComponent<BoxCollider>(size);
        DrawBox(*assets, lit, n, size, tint);
        return n;
    };
    // One metre thick and centred at -0.5, so its top is at y = 0.
    box("Floor", {0, -0.5f, 0}, {20, 1, 20}, 0, {150, 142, 128, 0});
    box("Crate", {0.9f, 0.3f, 0.2f}, {0.6f, 0.6f, 0.6f}, 15, {150, 104, 62, 0});
    box("Crate", {1.5f, 0.25f, -0.3f}, {0.5f, 0.5f, 0.5f}, -20, {140, 96, 58, 0});
    // Its underside is at 0.8 - 0.2 = 0.6, exactly the top of the first crate.
    box("Crate", {1.1f, 0.8f, -0.05f}, {0.4f, 0.4f, 0.4f}, 40, {160, 112, 66, 0});
    // Two loose crates on top, knocked about by the body.
    for (glm::vec3 at : {glm::vec3(0.95f, 0.85f, 0.35f), glm::vec3(1.5f, 0.65f, -0.3f)}) {
        Node* n = box("Loose", at, glm::vec3(0.25f), 0, {80, 120, 160, 0});
        // Replaces the Level layer that the helper has set, since these crates move.
        n->SetLayer(Debris);
        n->AddComponent<Rigidbody>()->SetMass(2);
    }

    std::vector<Node*> nodes;
    std::vector<Rigidbody*> bodies;
    // Walks the table in order, so nodes and bodies share its indices and a parent is complete
    // before its children. The hips start at 2.1 m, which leaves the shins' lower ends about 1.2 m
    // above the floor.
    for (const BoneDef& b : kBones) {
        Node* parent = b.parent < 0 ? nullptr : nodes[b.parent];
        Node* n = scene.CreateNode(b.name, parent);
        n->SetLayer(Debris);
        n->SetLocalPosition(b.local);
        n->AddComponent<CapsuleCollider>(b.radius, b.length, b.centre, b.axis);
        DrawCapsule(*assets, lit, n, b.radius, b.length, b.centre, b.axis, {196, 170, 140, 0});
        auto* rb = n->AddComponent<Rigidbody>();
        rb->SetMass(b.mass);
        rb->drag = 0.25f;
        rb->angularDrag = 1.2f;
        nodes.push_back(n);
        bodies.push_back(rb);
        // The root has nothing to hang from. The test comes after both push_back calls, so the
        // root still takes index 0 in the two lists.
        if (!parent) continue;
        auto* j = n->AddComponent<Joint>();
        // The parent's Rigidbody was added in an earlier pass, so the lookup finds it.
        j->connectedBody = parent->GetComponent<Rigidbody>();
        j->axis = {1, 0, 0};
        j->swingAxis = {0, 0, 1};
        j->twistLimit = b.twist;
        // Both swing directions share one limit, so a bone may lean equally far each way: 26 for
        // the chest, 70 for an upper arm.
        j->swingLimit1 = j->swingLimit2 = b.swing;
    }
    // Placed on the hips, where its child searches cover the whole skeleton and its position is
    // the one logged at the end.
    nodes[0]->AddComponent<RagdollDrop>()->bodies = bodies;

    Node* sunNode = scene.CreateNode("Sun");
    sunNode->LookAt(glm::vec3(0.4f, -1, 0.3f));
    auto* sun = sunNode->AddComponent<Light>();
    sun->type = LightType::Directional;
    sun->intensity = 0.5f;
    Node* spotNode = scene.CreateNode("Spot");
    spotNode->SetLocalPosition({-1.5f, 4.5f, -2.5f});
    // Aimed after being placed, because the direction depends on where the node stands; the camera
    // below follows the same order.
    spotNode->LookAt({0.8f, 0.3f, 0.1f});
    auto* spot = spotNode->AddComponent<Light>();
    spot->type = LightType::Spot;
    spot->intensity = 25;
    spot->range = 12;
    spot->spotAngle = 60;
    spot->innerSpotAngle = 30;
    spot->shadows = LightShadows::Soft;
    RenderSettings::ambientLight = {0.3f, 0.31f, 0.34f, 1};

    Node* camNode = scene.CreateNode("Camera");
    camNode->SetLocalPosition({-1.2f, 2.6f, -3.4f});
    camNode->LookAt({0.7f, 0.5f, 0.1f});
    auto* cam = camNode->AddComponent<Camera>();
    cam->main = true;
    cam->fieldOfView = 50;
    cam->backgroundColor = {0.05f, 0.06f, 0.08f, 1};
}
