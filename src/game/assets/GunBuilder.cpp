/*
 * Models five guns from bevelled boxes and tubes and makes scene nodes from them. Each builder
 * function paints and places parts in a Shop, turns them into one mesh, and writes the hand,
 * magazine and muzzle points by hand in the same coordinates, so a moved part needs its point
 * moved too. Build picks the builder by kind, while Carbine takes its colours from the caller.
 * Template wraps a finished gun in a function that makes a new node on each call. The Gun keeps
 * ownership of the mesh, so it must outlive the template and its nodes.
 */
#include "game/assets/GunBuilder.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/render/Forge.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "game/actors/WeaponModel.h"

namespace {
// Unpacks 0xRRGGBB, so 0x26282C gives 38, 40, 44; bits above the low 24 are dropped. Alpha is 0,
// as in the colour constants below.
Color32 Hex(uint32_t rgb) {
    return {static_cast<uint8_t>((rgb >> 16) & 0xff), static_cast<uint8_t>((rgb >> 8) & 0xff),
            static_cast<uint8_t>(rgb & 0xff), 0};
}

// A forge with boxes tilted about x (degrees, positive tips the front down) and tubes along z.
struct Shop {
    Forge f;
    Shop& Paint(Color32 c) {
        f.Tint(c);
        return *this;
    }
    // The box is made at the origin, turned, then moved, so it tilts about its own centre. A
    // positive tilt also swings the lower end back, as on the grips; a negative one swings it
    // forward, as on the magazines. The matrix goes back to identity afterwards because Tube
    // passes its points without setting it, and a leftover transform would displace the next tube.
    Shop& Box(glm::vec3 centre, glm::vec3 size, float bevel, float tilt = 0) {
        f.M = glm::translate(glm::mat4(1), centre) *
              glm::mat4_cast(glm::angleAxis(glm::radians(tilt), glm::vec3(1, 0, 0)));
        f.Box(glm::vec3(0), size, bevel);
        f.M = glm::mat4(1);
        return *this;
    }
    // A negative `rb`, the default, repeats `r` for a straight tube; zero is kept as a real radius
    // and tapers the tube to a point.
    Shop& Tube(glm::vec3 a, glm::vec3 b, float r, int sides, float rb = -1) {
        f.Cylinder(a, b, r, rb < 0 ? r : rb, sides, true, true);
        return *this;
    }
};

constexpr Color32 Steel{46, 48, 52, 0}, Black{24, 25, 27, 0}, Wood{112, 68, 38, 0}, WoodDark{86, 52, 30, 0},
    Polymer{34, 35, 38, 0};

// Parts meet along z by their sizes: the receiver spans -0.11 to 0.23, the handguard goes on to
// 0.51, and the barrel starts at 0.5, inside it, so no gap shows. Resizing one part means shifting
// its neighbours.
GunBuilder::Gun CarbineIn(Color32 body, Color32 furniture, Color32 detail, const std::string& name) {
    Shop s;
    // receiver, rail and a red-dot sight
    s.Paint(body).Box({0, 0.03f, 0.06f}, {0.05f, 0.075f, 0.34f}, 0.008f);
    s.Box({0, -0.01f, 0.12f}, {0.045f, 0.04f, 0.09f}, 0.006f);   // magazine well
    s.Paint(detail).Box({0, 0.077f, 0.2f}, {0.03f, 0.016f, 0.56f}, 0.003f);
    s.Box({0, 0.11f, 0.06f}, {0.04f, 0.05f, 0.075f}, 0.01f);
    // The lens keeps its own colour in every finish and is the one part with a nonzero alpha. Its
    // front is at z 0.101 and the sight body's at 0.0975, so it stands slightly proud instead of
    // being buried.
    s.Paint({200, 40, 30, 160}).Box({0, 0.117f, 0.098f}, {0.028f, 0.028f, 0.006f}, 0.002f);   // lens
    s.Paint(detail).Box({0, 0.095f, -0.07f}, {0.028f, 0.035f, 0.02f}, 0.004f);                // rear sight
    // handguard with the light, barrel and flash hider
    s.Paint(furniture).Box({0, 0.032f, 0.37f}, {0.058f, 0.065f, 0.28f}, 0.012f);
    s.Paint(detail).Box({0, 0.095f, 0.49f}, {0.016f, 0.04f, 0.018f}, 0.003f);   // front sight
    s.Tube({0.034f, 0.035f, 0.31f}, {0.034f, 0.035f, 0.4f}, 0.014f, 8);         // weapon light
    s.Tube({0, 0.035f, 0.5f}, {0, 0.035f, 0.6f}, 0.0105f, 8);
    s.Tube({0, 0.035f, 0.6f}, {0, 0.035f, 0.645f}, 0.015f, 8);
    // magazine, grip, trigger guard
    s.Paint(detail).Box({0, -0.1f, 0.135f}, {0.028f, 0.15f, 0.07f}, 0.006f, -12);
    s.Paint(furniture).Box({0, -0.05f, -0.035f}, {0.032f, 0.1f, 0.045f}, 0.008f, 18);
    s.Paint(body).Box({0, -0.022f, 0.03f}, {0.012f, 0.008f, 0.07f}, 0.002f);
    // buffer tube and stock
    s.Paint(detail).Tube({0, 0.035f, -0.11f}, {0, 0.035f, -0.25f}, 0.016f, 8);
    s.Paint(furniture).Box({0, 0.012f, -0.26f}, {0.045f, 0.1f, 0.16f}, 0.012f);
    s.Paint(detail).Box({0, 0.005f, -0.345f}, {0.047f, 0.125f, 0.018f}, 0.005f);
    GunBuilder::Gun g;
    g.mesh = s.f.ToMesh(name, true);
    g.gripRight = {0.008f, 0.0f, -0.045f};
    g.gripLeft = {-0.032f, 0.045f, 0.3f};
    // The underside of the magazine well: centre -0.01 less half its height of 0.04.
    g.magWell = {0, -0.03f, 0.12f};
    // Must match the end of the flash hider's tube above.
    g.muzzle = {0, 0.035f, 0.645f};
    return g;
}

GunBuilder::Gun Pistol() {
    Shop s;
    s.Paint(Steel).Box({0, 0.035f, 0.065f}, {0.027f, 0.032f, 0.19f}, 0.005f);   // slide
    s.Paint(Black).Box({0, 0.045f, 0.0f}, {0.029f, 0.006f, 0.03f}, 0.001f);     // serrations band
    s.Box({0, 0.056f, 0.145f}, {0.006f, 0.008f, 0.008f}, 0.001f);
    s.Box({0, 0.056f, -0.02f}, {0.02f, 0.008f, 0.008f}, 0.001f);
    s.Paint(Polymer).Box({0, 0.009f, 0.06f}, {0.025f, 0.022f, 0.15f}, 0.004f);   // frame and rail
    s.Box({0, -0.048f, -0.005f}, {0.029f, 0.105f, 0.046f}, 0.007f, 16);          // grip
    s.Box({0, -0.013f, 0.045f}, {0.01f, 0.006f, 0.05f}, 0.002f);                 // trigger guard
    // The slide ends at z 0.16, so only the last 0.003 of the barrel sticks out.
    s.Paint(Black).Tube({0, 0.035f, 0.158f}, {0, 0.035f, 0.163f}, 0.006f, 6);
    GunBuilder::Gun g;
    g.mesh = s.f.ToMesh("Pistol", true);
    g.gripRight = {0.005f, 0.0f, -0.045f};
    g.gripLeft = {-0.025f, -0.01f, -0.01f};
    // Here the magazine enters through the grip. Half the grip's 0.105 height, tilted 16 degrees
    // from its centre, puts the lower end near y -0.0985 and z -0.0195, which this point rounds.
    g.magWell = {0, -0.1f, -0.02f};
    g.muzzle = {0, 0.035f, 0.163f};
    return g;
}

GunBuilder::Gun Shotgun() {
    Shop s;
    s.Paint(Steel).Box({0, 0.03f, 0.04f}, {0.046f, 0.07f, 0.22f}, 0.01f);      // receiver
    s.Tube({0, 0.05f, 0.15f}, {0, 0.05f, 0.7f}, 0.0125f, 8);                   // barrel
    s.Paint(Black).Tube({0, 0.017f, 0.15f}, {0, 0.017f, 0.62f}, 0.0145f, 8);   // magazine tube
    s.Box({0, 0.034f, 0.64f}, {0.02f, 0.04f, 0.025f}, 0.004f);                 // barrel clamp
    s.Paint(Steel).Box({0, 0.066f, 0.69f}, {0.008f, 0.012f, 0.01f}, 0.002f);   // bead
    s.Paint(Wood).Box({0, 0.02f, 0.38f}, {0.052f, 0.05f, 0.17f}, 0.014f);      // pump
    s.Paint(WoodDark).Box({0, -0.045f, -0.04f}, {0.034f, 0.1f, 0.05f}, 0.01f, 20);
    s.Paint(Wood).Box({0, -0.015f, -0.22f}, {0.042f, 0.085f, 0.26f}, 0.014f, -6);
    // The stock's -6 degree tilt lowers its rear end by about 0.13 * sin 6 = 0.014, to y -0.029,
    // so the butt plate is centred at -0.03 to meet it. Changing the tilt or length moves that
    // end.
    s.Paint(Black).Box({0, -0.03f, -0.355f}, {0.045f, 0.125f, 0.02f}, 0.005f);
    s.Paint(Steel).Box({0, -0.014f, 0.03f}, {0.012f, 0.008f, 0.07f}, 0.002f);
    GunBuilder::Gun g;
    g.mesh = s.f.ToMesh("Shotgun", true);
    g.gripRight = {0.008f, 0.0f, -0.05f};
    g.gripLeft = {-0.034f, 0.04f, 0.32f};
    // With a tube magazine there is no well, so the point sits just below the receiver's underside
    // at y -0.005.
    g.magWell = {0, -0.01f, 0.07f};
    // Follows the barrel, which lies above the magazine tube.
    g.muzzle = {0, 0.05f, 0.7f};
    return g;
}

GunBuilder::Gun Smg() {
    Shop s;
    s.Paint(Polymer).Box({0, 0.03f, 0.08f}, {0.05f, 0.08f, 0.3f}, 0.012f);   // receiver
    s.Paint(Black).Box({0, 0.078f, 0.09f}, {0.026f, 0.014f, 0.22f}, 0.003f);
    s.Tube({0, 0.035f, 0.23f}, {0, 0.035f, 0.33f}, 0.016f, 8);   // barrel shroud
    s.Tube({0, 0.035f, 0.33f}, {0, 0.035f, 0.355f}, 0.011f, 8);
    s.Paint(Steel).Box({0, -0.11f, 0.1f}, {0.026f, 0.2f, 0.045f}, 0.005f, -6);   // long straight magazine
    s.Paint(Polymer).Box({0, -0.05f, -0.04f}, {0.032f, 0.1f, 0.045f}, 0.008f, 16);
    s.Box({0, -0.05f, 0.2f}, {0.03f, 0.09f, 0.035f}, 0.008f, -6);   // fore grip
    s.Paint(Black);
    s.Box({-0.02f, 0.03f, -0.2f}, {0.008f, 0.012f, 0.24f}, 0.002f);   // wire stock
    s.Box({0.02f, 0.03f, -0.2f}, {0.008f, 0.012f, 0.24f}, 0.002f);
    s.Box({0, 0.01f, -0.32f}, {0.05f, 0.075f, 0.014f}, 0.004f);
    GunBuilder::Gun g;
    g.mesh = s.f.ToMesh("Smg", true);
    g.gripRight = {0.008f, 0.0f, -0.05f};
    // Beside the fore grip, not on the receiver, so it has to follow that box.
    g.gripLeft = {-0.02f, 0.0f, 0.195f};
    g.magWell = {0, -0.02f, 0.1f};
    g.muzzle = {0, 0.035f, 0.355f};
    return g;
}

GunBuilder::Gun BattleRifle() {
    Shop s;
    s.Paint(Steel).Box({0, 0.03f, 0.05f}, {0.048f, 0.07f, 0.33f}, 0.01f);     // receiver
    s.Paint(Black).Box({0, 0.068f, 0.05f}, {0.042f, 0.012f, 0.3f}, 0.006f);   // dust cover
    s.Paint(Wood).Box({0, 0.03f, 0.34f}, {0.056f, 0.06f, 0.24f}, 0.014f);     // handguard
    s.Paint(Steel).Tube({0, 0.072f, 0.25f}, {0, 0.072f, 0.46f}, 0.01f, 8);    // gas tube
    s.Tube({0, 0.03f, 0.46f}, {0, 0.03f, 0.62f}, 0.011f, 8);
    s.Paint(Black).Tube({0, 0.03f, 0.62f}, {0, 0.03f, 0.66f}, 0.014f, 8);
    s.Box({0, 0.07f, 0.57f}, {0.01f, 0.05f, 0.014f}, 0.002f);   // front sight post
    // curved magazine in two tilted parts
    s.Paint(Steel).Box({0, -0.07f, 0.13f}, {0.03f, 0.1f, 0.07f}, 0.006f, -14);
    // The steeper tilt continues the bend: the centre line moves forward from about z 0.118 to
    // 0.142 over the upper part and reaches about 0.179 at the bottom.
    s.Box({0, -0.155f, 0.155f}, {0.03f, 0.09f, 0.066f}, 0.006f, -32);
    s.Paint(WoodDark).Box({0, -0.05f, -0.04f}, {0.032f, 0.1f, 0.045f}, 0.008f, 18);
    s.Paint(Wood).Box({0, 0.005f, -0.24f}, {0.042f, 0.09f, 0.28f}, 0.014f, -7);   // stock
    s.Paint(Black).Box({0, -0.012f, -0.383f}, {0.044f, 0.12f, 0.016f}, 0.004f);
    GunBuilder::Gun g;
    g.mesh = s.f.ToMesh("BattleRifle", true);
    g.gripRight = {0.008f, 0.0f, -0.05f};
    g.gripLeft = {-0.034f, 0.045f, 0.3f};
    g.magWell = {0, -0.02f, 0.12f};
    g.muzzle = {0, 0.03f, 0.66f};
    return g;
}
}   // namespace

GunBuilder::Gun GunBuilder::Carbine(const std::array<uint32_t, 3>& finish, const std::string& name) {
    return CarbineIn(Hex(finish[0]), Hex(finish[1]), Hex(finish[2]), name);
}

GunBuilder::Gun GunBuilder::Build(Kind kind) {
    switch (kind) {
    case Kind::Smg: return Smg();
    case Kind::Shotgun: return Shotgun();
    case Kind::Pistol: return Pistol();
    case Kind::BattleRifle: return BattleRifle();
    // Takes Kind::Carbine and also a value outside the enum, so a gun is returned in either case.
    default: return Carbine({0x26282C, 0x6E6048, 0x17181B}, "Carbine");
    }
}

ModelTemplate GunBuilder::Template(std::string name, const Gun& gun, Material* material, Material* clip) {
    const Mesh* mesh = gun.mesh.get();
    // The points are copied out because the returned function may run after the `gun` reference
    // has ended. Capturing a Gun itself by value would not compile, since its unique_ptr cannot be
    // copied.
    glm::vec3 gripRight = gun.gripRight, gripLeft = gun.gripLeft, magWell = gun.magWell, muzzle = gun.muzzle;
    return [=](Scene& scene) -> Node* {
        Node* root = scene.CreateNode(name);
        auto* r = root->AddComponent<MeshRenderer>();
        r->mesh = mesh;
        r->SetMaterial(material);
        auto* model = root->AddComponent<WeaponModel>();
        model->gripRight = gripRight;
        model->gripLeft = gripLeft;
        model->magWell = magWell;
        model->clipMaterial = clip;
        // As a child, the tip follows the gun's movement. Its position is in the root's space, the
        // same space the mesh was modelled in.
        Node* tip = scene.CreateNode("Muzzle", root);
        tip->SetLocalPosition(muzzle);
        return root;
    };
}
