// Sample "characters": every figure of the game on a lit floor, side by side and labelled,
// each doing one thing the character motor can show — walking a circle, strafing,
// backpedalling, crouch-walking, kneeling, sitting, hands up, reloading, throwing, kicking,
// stunned, flinching from hits, firing, walking unarmed — and one falling as a ragdoll.
//     sandbox --scene characters
// Everything runs on game time and nothing is random, so a fixed time step gives the same
// picture every run.
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/Device.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Forge.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Label.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/CharacterRig.h"
#include "game/actors/Ragdoll.h"
#include "game/core/GameAssets.h"
#include "game/core/Layers.h"
#include "game/core/Spawner.h"
#include "game/presentation/Ui.h"
#include "game/progression/Catalog.h"
#include "sandbox/Sample.h"

namespace CharacterSample {

// Selects the branch in Performer::Update. Sit is also checked in Spawn, which sets its pose, and
// in Build, which adds the stool.
enum class Act {
    WalkCircle,
    Strafe,
    Backpedal,
    CrouchWalk,
    Kick,
    Kneel,
    Sit,
    HandsUp,
    Reload,
    Throw,
    Stunned,
    Flinch,
    Ragdoll,
    Fire,
    Unarmed
};

// One row of the line-up. A row with look 0 needs an outfit, because Spawn looks it up without a
// null check; gun and finish may be null.
struct Cast {
    Act act;
    const char* label;
    int look;             ///< 0 operator, 1..5 hostile looks, 6 hostage
    const char* outfit;   ///< operator only
    const char* gun;      ///< weapon item id; null: unarmed
    const char* finish;
};

// The order decides the place on the floor: entry i goes to column i % 5 and row i / 5. RELOAD,
// entry 8, stands in column 3 of row 1. The fifteen entries fill three rows, which the row
// centring in Build counts on.
constexpr Cast Casting[] = {
    {Act::WalkCircle, "WALK", 0, "outfit.night", "gun.carbine", "finish.standard"},
    {Act::Strafe, "STRAFE", 1, nullptr, "gun.carbine", nullptr},
    {Act::Backpedal, "BACKPEDAL", 2, nullptr, "gun.battle", nullptr},
    {Act::CrouchWalk, "CROUCH-WALK", 0, "outfit.desert", "gun.carbine", "finish.fde"},
    {Act::Kick, "KICK", 0, "outfit.vanguard", "gun.shotgun", nullptr},
    {Act::Kneel, "KNEEL", 3, nullptr, "gun.pistol", nullptr},
    {Act::Sit, "SIT", 4, nullptr, "gun.shotgun", nullptr},
    {Act::HandsUp, "HANDS UP", 6, nullptr, nullptr, nullptr},
    {Act::Reload, "RELOAD", 5, nullptr, "gun.battle", nullptr},
    {Act::Throw, "THROW", 0, "outfit.arctic", "gun.smg", nullptr},
    {Act::Stunned, "STUNNED", 4, nullptr, "gun.battle", nullptr},
    {Act::Flinch, "HIT", 3, nullptr, "gun.battle", nullptr},
    {Act::Ragdoll, "RAGDOLL", 5, nullptr, "gun.battle", nullptr},
    {Act::Fire, "FIRE", 0, "outfit.urban", "gun.carbine", "finish.gilded"},
    {Act::Unarmed, "UNARMED", 6, nullptr, nullptr, nullptr},
};
constexpr int Columns = 5;
constexpr float CellX = 2.1f, CellZ = 2.8f;
constexpr float Facing = 180;   // toward the camera

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Unit direction on the floor for a yaw in degrees: 0 is +z, 90 is +x, and 180, the value of
// Facing, is -z.
glm::vec3 Along(float yaw) { return {std::sin(glm::radians(yaw)), 0, std::cos(glm::radians(yaw))}; }
/// Back and forth over [−1, 1] at one unit per `period` / 2, as a position and its rate.
void PingPong(float t, float period, float& x, float& rate) {
    // u is the fraction of the current period. In the first half x climbs from -1 to 1, in the
    // second it returns. With a period of 2.4 and t = 0.6, u is 0.25, x is 0 and the rate is 4 /
    // 2.4, about 1.67 per second. Both branches give 1 at u = 0.5, so the position never jumps,
    // while the rate flips its sign there.
    float u = std::fmod(t / period, 1.0f);
    x = u < 0.5f ? -1 + 4 * u : 3 - 4 * u;
    rate = (u < 0.5f ? 4.0f : -4.0f) / period;
}

/// One figure of the line-up: builds its body and drives its motor.
class Performer final : public Component {
public:
    void Update() override;
    void Spawn();

    Cast cast{};
    glm::vec3 spot{0};
    GameAssets* assets = nullptr;
    Node* body = nullptr;
    CharacterRig* rig = nullptr;
    CharacterMotor* motor = nullptr;
    // Seconds since the last Spawn. Each act derives its phase from it, so the motion needs no
    // other stored state apart from lastHit and fallen.
    float t = 0;
    float lastHit = 0;
    bool fallen = false;
};

// Builds a fresh body under this node and replaces body, rig and motor. Build calls it once after
// filling in cast, spot and assets; Update calls it again after each ragdoll fall. Whatever a
// second life must not inherit has to be reset here.
void Performer::Spawn() {
    Scene& scene = GetScene();
    // Looks 1 to 5 map to hostile prefabs 0 to 4. Any other value besides 0 and 6 would index
    // outside that range.
    const ModelTemplate* model = cast.look == 0   ? &assets->operatorPrefab
                                 : cast.look == 6 ? &assets->hostagePrefab
                                                  : &assets->hostilePrefabs[static_cast<size_t>(cast.look - 1)];
    body = (*model)(scene);
    body->SetParent(&GetNode(), false);
    body->SetPositionAndRotation(spot, glm::angleAxis(glm::radians(Facing), glm::vec3(0, 1, 0)));
    body->SetLayerRecursive(Layers::Actors);
    rig = body->GetComponent<CharacterRig>();
    if (cast.look == 0) Spawner::Dress(*rig, assets, Catalog::Item(cast.outfit));
    if (cast.gun) {
        const ItemDef* gun = Catalog::Item(cast.gun);
        const ModelTemplate* weapon =
            Spawner::GunPrefab(assets, gun, cast.finish ? Catalog::Item(cast.finish) : nullptr);
        Spawner::AttachWeapon(*rig, weapon, cast.look != 0);
    }
    motor = body->AddComponent<CharacterMotor>();
    motor->AimYaw = Facing;
    motor->Bind(rig);
    // Update's Sit case sets just Raise, so the pose is chosen once here and snapped at once.
    if (cast.act == Act::Sit) {
        motor->Pose = BodyPose::Sit;
        motor->SnapPose();
    }
    // Restarts the clock so that a respawned ragdoll stands for 0.7 s again before it falls.
    t = 0;
    fallen = false;
}

void Performer::Update() {
    float dt = Time::deltaTime;
    t += dt;
    if (!motor) return;
    Node& root = *body;
    glm::vec3 fwd = Along(Facing), right = Along(Facing + 90);
    // Defaults for acts that stay in place: on the spot, at rest, facing the camera, weapon fully
    // raised. The cases below override just what they need.
    float x = 0, rate = 0;
    glm::vec3 pos = spot, vel(0);
    float aim = Facing;
    motor->Raise = 1;
    switch (cast.act) {
    case Act::WalkCircle: {
        // Angular speed is speed over radius, 1.5 / 0.7 or about 2.14 rad/s, so a lap takes some
        // 2.9 s.
        float w = 1.5f / 0.7f, a = t * w;   // 1.5 m/s on a 0.7 m circle
        pos = spot + glm::vec3(std::sin(a), 0, std::cos(a)) * 0.7f;
        // The derivative of the position above, so the motor's speed matches the real movement. At
        // a = 0 the figure is 0.7 m towards +z of its spot and moves along +x, which makes the aim
        // 90 degrees.
        vel = glm::vec3(std::cos(a), 0, -std::sin(a)) * 1.5f;
        aim = glm::degrees(std::atan2(vel.x, vel.z));
        motor->Raise = 0.3f;
        break;
    }
    case Act::Strafe:
        // The aim stays on the camera while the body moves sideways at 0.6 × 4 / 2.4 = 1 m/s,
        // which is what makes it a strafe.
        PingPong(t, 2.4f, x, rate);
        pos = spot + right * 0.6f * x;
        vel = right * 0.6f * rate;
        break;
    case Act::Backpedal:
        // With the aim fixed, half of each cycle goes forwards and the other half backwards, at
        // 0.875 m/s.
        PingPong(t, 3.2f, x, rate);
        pos = spot + fwd * 0.7f * x;
        vel = fwd * 0.7f * rate;
        break;
    case Act::CrouchWalk:
        PingPong(t, 4.0f, x, rate);
        pos = spot + right * 0.7f * x;
        vel = right * 0.7f * rate;
        // The figure turns to face its travel. A positive rate moves it along right, which is the
        // direction of Facing + 90.
        aim = rate > 0 ? Facing + 90 : Facing - 90;
        break;
    // The phase runs from 0 to 1 in the first 0.46 s of each 1.6 s and is -1 in between, when no
    // kick plays. At t = 1.83 it is 0.23 / 0.46 = 0.5.
    case Act::Kick: motor->KickPhase = std::fmod(t, 1.6f) < 0.46f ? std::fmod(t, 1.6f) / 0.46f : -1; break;
    case Act::Kneel: motor->Pose = BodyPose::Kneel; break;
    case Act::Sit: motor->Raise = 0.15f; break;
    case Act::HandsUp:
        motor->Pose = BodyPose::Kneel;
        motor->HandsUp = true;
        break;
    case Act::Reload: {
        // Same scheme as the kick: 2.2 s of reloading, then 0.6 s at -1. At u = 1.1 the phase is
        // 0.5.
        float u = std::fmod(t, 2.8f);
        motor->ReloadPhase = u < 2.2f ? u / 2.2f : -1;
        break;
    }
    case Act::Throw: {
        float u = std::fmod(t, 1.8f);
        motor->ThrowPhase = u < 0.62f ? u / 0.62f : -1;
        motor->Raise = 0.3f;
        break;
    }
    case Act::Stunned: motor->Stunned = std::fmod(t, 4.0f) < 3.0f; break;
    case Act::Flinch:
        // The first hit comes just after 1.1 s, where the remainder picks side -1; the second
        // comes just after 2.2 s with side 1. The push always has a part pointing away from the
        // camera.
        if (t - lastHit > 1.1f) {
            lastHit = t;
            float side = std::fmod(t, 2.2f) < 1.1f ? 1.0f : -1.0f;
            motor->HitReact(fwd * -1.0f + right * side * 0.6f, 1.4f);
        }
        break;
    case Act::Fire:
        // Bursts last 0.25 s of each 1.5 s. The second remainder is below dt only in the frame
        // that has just passed a multiple of 0.082 s, so each multiple gives one kick, provided
        // that frames are shorter than 0.082 s.
        if (std::fmod(t, 1.5f) < 0.25f && std::fmod(t, 0.082f) < dt) motor->Kick(1);
        break;
    case Act::Ragdoll:
        if (!fallen && t > 0.7f) {
            fallen = true;
            // The motor stops before the ragdoll takes over, so that the two don't both drive the
            // bones.
            motor->SetEnabled(false);
            // The gun becomes a loose object with its own collider and mass. Its layer is one that
            // Build keeps from colliding with actors. Clearing the rig's pointer detaches it from
            // the rig's use before the ragdoll is activated.
            if (rig->weapon) {
                Node* gun = rig->weapon;
                gun->SetLayerRecursive(Layers::Debris);
                gun->AddComponent<BoxCollider>(glm::vec3(0.05f, 0.12f, 0.75f), glm::vec3(0, 0, 0.15f));
                gun->AddComponent<Rigidbody>()->SetMass(3.5f);
                rig->weapon = nullptr;
            }
            glm::vec3 hit = -fwd;   // shot from the camera's side
            // With fwd at -z the impulse is (0, 3, 34): away from the camera and slightly up,
            // applied at the chest. The component itself is passed along.
            Ragdoll::Activate(rig, hit * 34.0f + glm::vec3(0, 3, 0), rig->chest->Position(), this);
        }
        if (fallen && t > 7.5f) {   // stand up again for the next fall
            // Sequences on this component are stopped before Spawn, so that none from the old fall
            // runs on into the new body. Spawn then overwrites the pointers to the destroyed one.
            GetScene().Destroy(body);
            StopAllSequences();
            Spawn();
        }
        // Skips the shared placement below, which would drag the fallen body back to its spot each
        // frame.
        return;
    case Act::Unarmed: {
        PingPong(t, 4.4f, x, rate);
        pos = spot + right * 0.8f * x;
        vel = right * 0.8f * rate;
        aim = rate > 0 ? Facing + 90 : Facing - 90;
        break;
    }
    }
    // Position, velocity and yaw are written together from the same t. Since the position is
    // computed afresh and not accumulated, it can't drift from its spot.
    root.SetPosition(pos);
    motor->Velocity = vel;
    motor->AimYaw = aim;
    root.SetRotation(glm::angleAxis(glm::radians(aim), glm::vec3(0, 1, 0)));
}

/// Keeps each label over its figure's spot on screen.
class Labels final : public Component {
public:
    int LateExecutionOrder() const override { return 500; }
    void LateUpdate() override {
        if (!camera) return;
        // Sizes are designed for a height of 1080 pixels; at 540 the scale is 0.5 and the font
        // size 13. The canvas keeps a factor of 1, so this is the only scaling applied here.
        float scale = static_cast<float>(Screen::height) / 1080.0f;
        for (size_t i = 0; i < labels.size(); ++i) {
            // Uses the fixed spot and not the body, so a label stays put while its figure walks or
            // falls.
            glm::vec3 s = camera->WorldToScreenPoint(spots[i] + glm::vec3(0, 2.15f, 0));
            labels[i]->SetFontSize(26 * scale);
            Ui::Place(labels[i]->Rect(), {0, 0}, {0.5f, 0}, {s.x, s.y}, {260 * scale, 40 * scale});
        }
    }
    // Null until the end of Build; LateUpdate does nothing before that.
    Camera* camera = nullptr;
    // Parallel to spots: entry i of one belongs to entry i of the other, so they must grow
    // together.
    std::vector<Label*> labels;
    std::vector<glm::vec3> spots;
};

// The floor, its material and the sample's lights go with the scene.
class Stage final : public Component {
public:
    // Owns what the renderers refer to by plain pointer, so this component has to live as long as
    // they do.
    std::unique_ptr<Mesh> floor, stool;
    std::unique_ptr<Material> lit;
};

/// Builds the whole sample into `scene`.
Camera* Build(Scene& scene) {
    GameAssets* assets = GameAssets::Load();
    // Debris and moving doors pass through operators and actors. The setting is made by a static
    // call that takes no scene, so it isn't confined to this one.
    for (int a : {Layers::Debris, Layers::DoorMoving})
        for (int b : {Layers::Operator, Layers::Actors}) Physics::IgnoreLayerCollision(a, b);

    auto* stage = scene.CreateNode("Stage")->AddComponent<Stage>();
    stage->lit = std::make_unique<Material>(Shader::Find("lit"), "Floor");
    Forge floor;
    // Centred 0.05 below zero and 0.1 thick, so the top surface is at y = 0, where the figures
    // stand.
    floor.Tint({118, 112, 102, 0}).Box({0, -0.05f, 0}, {16, 0.1f, 11}, 0);
    floor.Tint({96, 90, 82, 0});
    for (int i = -7; i <= 7; ++i)
        floor.Box({static_cast<float>(i), 0.001f, 0}, {0.02f, 0.002f, 11}, 0);   // board seams
    stage->floor = floor.ToMesh("Floor", false);
    Node* floorNode = scene.CreateNode("Floor");
    floorNode->SetLayer(Layers::Level);
    auto* fr = floorNode->AddComponent<MeshRenderer>();
    fr->mesh = stage->floor.get();
    fr->SetMaterial(stage->lit.get());
    // The collider's top is also at y = 0, but it is 1 m thick, which gives falling bodies far
    // more depth to be stopped in than the drawn slab.
    floorNode->AddComponent<BoxCollider>(glm::vec3(16, 1, 11), glm::vec3(0, -0.5f, 0));
    Forge stool;
    // The seat's top ends up at 0.445 m. The legs reach 0.4 m and overlap its underside by 5 mm,
    // so no gap shows.
    stool.Tint({92, 64, 44, 0}).Box({0, 0.42f, 0}, {0.42f, 0.05f, 0.4f}, 0.01f);
    for (float sx : {-0.17f, 0.17f})
        for (float sz : {-0.16f, 0.16f}) stool.Box({sx, 0.2f, sz}, {0.04f, 0.4f, 0.04f}, 0.005f);
    stage->stool = stool.ToMesh("Stool", false);

    Node* root = scene.CreateNode("Cast");
    auto* labels = root->AddComponent<Labels>();
    Font* font = Font::ForRole(FontRole::Display);
    RectTransform* canvasRect = Ui::Node(root, "Labels");
    auto* canvas = canvasRect->GetNode().AddComponent<Canvas>();
    canvas->scaleFactor = 1;
    const int count = static_cast<int>(std::size(Casting));
    for (int i = 0; i < count; ++i) {
        int col = i % Columns, row = i / Columns;
        // Centres the grid: columns run from x = 4.2 down to -4.2, rows from z = -2.8, nearest the
        // camera, to 2.8.
        glm::vec3 spot{(static_cast<float>(Columns - 1) / 2 - static_cast<float>(col)) * CellX, 0,
                       (static_cast<float>(row) - 1) * CellZ};
        // The cell holds the Performer and, for the sitter, the stool. It remains when a body
        // below it is destroyed and rebuilt.
        Node* cell = scene.CreateNode(std::string("Performer") + Casting[i].label, root);
        auto* p = cell->AddComponent<Performer>();
        p->cast = Casting[i];
        p->spot = spot;
        p->assets = assets;
        // Called only after the three fields are set, because it reads all of them.
        p->Spawn();
        if (Casting[i].act == Act::Sit) {
            Node* seat = scene.CreateNode("Stool", cell);
            // Facing points to -z, so the offset moves the stool 0.14 m to +z, behind the figure.
            seat->SetPosition(spot + Along(Facing) * -0.14f);
            auto* sr = seat->AddComponent<MeshRenderer>();
            sr->mesh = stage->stool.get();
            sr->SetMaterial(stage->lit.get());
        }
        Label* l = Ui::Text(canvasRect, std::string("Label") + Casting[i].label, font, 26, {0.92f, 0.9f, 0.84f, 1},
                            TextAlign::Bottom, Casting[i].label);
        labels->labels.push_back(l);
        labels->spots.push_back(spot);
    }

    // A warm key light with soft shadows, a cool fill and a little ambient.
    Node* keyNode = scene.CreateNode("Key");
    keyNode->SetPosition({-5, 9, -7});
    keyNode->LookAt({0, 0, 0.5f});
    auto* key = keyNode->AddComponent<Light>();
    key->type = LightType::Spot;
    key->color = {1, 0.93f, 0.82f, 1};
    key->intensity = 150;
    key->range = 30;
    key->spotAngle = 80;
    key->innerSpotAngle = 60;
    key->shadows = LightShadows::Soft;
    key->shadowStrength = 0.85f;
    key->shadowBias = 0.03f;
    key->shadowNormalBias = 0.3f;
    Node* sunNode = scene.CreateNode("Fill");
    // The node stays at the origin, so the target doubles as the light's direction.
    sunNode->LookAt(glm::vec3(0.4f, -1, 0.6f));
    auto* sun = sunNode->AddComponent<Light>();
    sun->type = LightType::Directional;
    sun->color = {0.7f, 0.78f, 1, 1};
    sun->intensity = 0.35f;
    RenderSettings::ambientLight = {0.34f, 0.35f, 0.38f, 1};

    Node* camNode = scene.CreateNode("Camera");
    camNode->SetPosition({0, 10.5f, -9.6f});
    camNode->LookAt({0, 0.4f, 0.5f});
    auto* cam = camNode->AddComponent<Camera>();
    cam->main = true;
    cam->fieldOfView = 42;
    cam->backgroundColor = {0.05f, 0.06f, 0.08f, 1};
    // Set last, once the camera exists; from here on the labels are placed.
    labels->camera = cam;
    return cam;
}
}   // namespace CharacterSample

QB_SAMPLE(characters) { CharacterSample::Build(scene); }

// The same line-up from close by, for judging the figures.
QB_SAMPLE(characters_close) {
    // Only the camera changes. The labels project through the same camera each frame and so follow
    // the new view.
    if (Camera* cam = CharacterSample::Build(scene)) {
        cam->GetNode().SetPosition({0, 2.6f, -6.4f});
        cam->GetNode().LookAt({0, 0.9f, 0.0f});
        cam->fieldOfView = 30;
    }
}

// Every gun from the side: the carbine in its six finishes, then the pistol, SMG, shotgun and
// battle rifle, lit like the line-up.
QB_SAMPLE(guns) {
    GameAssets* assets = GameAssets::Load();
    std::vector<const ModelTemplate*> guns;
    // Taken by reference, since the list stores addresses: a copy would leave each pointer
    // dangling after its pass.
    for (const ModelTemplate& t : assets->rifleFinishes) guns.push_back(&t);
    for (const ModelTemplate* t : {&assets->pistol, &assets->smg, &assets->shotgun, &assets->enemyRifle})
        guns.push_back(t);
    for (size_t i = 0; i < guns.size(); ++i) {
        // An empty template is skipped but still uses up its index, so the others keep their
        // places.
        if (!*guns[i]) continue;
        Node* gun = (*guns[i])(scene);
        // Two columns, filled row by row. Entry 5 has column 1 and row 2, which puts it at x =
        // 0.55 and y = 1.16.
        float col = static_cast<float>(i % 2), row = static_cast<float>(i / 2);
        gun->SetPosition({col * 1.1f - 0.55f, 2.0f - row * 0.42f, 0});
        gun->SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));   // muzzle to +x
    }
    Node* keyNode = scene.CreateNode("Key");
    keyNode->LookAt(glm::vec3(0.3f, -0.6f, 1));
    auto* key = keyNode->AddComponent<Light>();
    key->type = LightType::Directional;
    key->intensity = 1.2f;
    RenderSettings::ambientLight = {0.4f, 0.41f, 0.45f, 1};
    Node* camNode = scene.CreateNode("Camera");
    camNode->SetPosition({0, 1.1f, -5});
    camNode->LookAt({0, 1.1f, 0});
    auto* cam = camNode->AddComponent<Camera>();
    cam->main = true;
    // Without perspective, a gun's drawn size doesn't depend on its place in the view, so lengths
    // can be compared directly.
    cam->orthographic = true;
    cam->orthographicSize = 1.25f;
    cam->backgroundColor = {0.16f, 0.17f, 0.2f, 1};
}
