/*
 * Builds complete skinned people from hard-coded boxes and tubes, measured in metres from each
 * bone. Shared helpers lay down the bare body (head, torso, arms, legs, shoes), and a builder for
 * each character mixes them with its own clothing, then hands the FigureBuilder to Done, which
 * packs mesh, paint slots and name. Bone, colour and slot are sticky state in the builder: a part
 * takes whatever On and Paint last set, so each helper sets its own before adding parts. Layers
 * are told apart by depth alone, with a garment reaching a few millimetres past what it covers.
 * Clothing coordinates are fixed numbers tuned to the scales passed to the helpers, so changing a
 * scale can bury a pocket or leave it floating.
 */
#include "game/assets/Figures.h"

#include <array>

#include "game/actors/OperatorPaint.h"
#include "game/assets/FigureBuilder.h"
#include "game/progression/Catalog.h"

namespace {
using F = FigureBuilder;

constexpr Color32 C(uint8_t r, uint8_t g, uint8_t b) { return {r, g, b, 0}; }

// Paint slots of the operator: 0 uniform, 1 plate carrier, 2 belt and pads, 3 accents (pouch
// flaps, patches, mounts), 4 helmet, 5 gloves, boots and headset, 6 collar and cuffs (a light
// shade of 0), 7 trousers (0 a little darker), 8 pouches (0 darker still).
enum Slot : int { Uniform, Vest, Belt, Accent, Helmet, Gear, Collar, Trousers, Pouch };

/// One of each limb pair: the bones of a side and its sign (−1 left, +1 right).
struct Side {
    // The bones must stay in this order, because the Sides table fills the struct by position and
    // all six are plain ints that the compiler cannot tell apart.
    int arm, fore, hand, thigh, shin, foot;
    float s;
};
// Loops over this table mirror a part by multiplying its x by s: an offset of 0.09 * s lands at
// −0.09 on the left and +0.09 on the right, so a positive factor points away from the body and a
// negative one towards its middle.
constexpr std::array<Side, 2> Sides{{{F::ArmL, F::ForeL, F::HandL, F::ThighL, F::ShinL, F::FootL, -1},
                                     {F::ArmR, F::ForeR, F::HandR, F::ThighR, F::ShinR, F::FootR, 1}}};

// Holds just the two colours that Head needs. Builders also read skin from it for hands, bare
// forearms and faces, which keeps one person's skin the same everywhere.
struct Look {
    Color32 skin{196, 150, 118, 0};
    Color32 eyes{34, 28, 26, 0};
};

/// A bare head: skull, jaw, nose, ears and eyes; neck below it.
void Head(F& f, const Look& k, float width = 1) {
    f.On(F::Neck).Paint(k.skin).Tube({0, -0.03f, 0}, {0, 0.13f, 0.005f}, 0.055f * width, 0.05f * width, 7);
    f.On(F::Head).Paint(k.skin);
    // Skull and jaw overlap on purpose: the skull spans y 0.03 to 0.19 and the jaw −0.045 to
    // 0.065, so 3.5 cm is shared and no gap opens between them. Width scales x only; height and
    // depth stay fixed, so hats and masks can rely on them.
    f.Box({0, 0.11f, -0.005f}, {0.18f * width, 0.16f, 0.21f}, 0.035f);    // skull
    f.Box({0, 0.01f, 0.02f}, {0.145f * width, 0.11f, 0.165f}, 0.03f);     // jaw, the chin at 1.57
    f.Box({0, 0.05f, 0.103f}, {0.032f, 0.05f, 0.035f}, 0.008f);           // nose
    // The ear's centre moves with width but its thickness does not. At width 1 it spans 0.082 to
    // 0.104 from the middle, so it is rooted in the skull side at 0.09 and stands out 14 mm.
    f.Box({-0.093f * width, 0.07f, 0}, {0.022f, 0.05f, 0.04f}, 0.006f);   // ears
    f.Box({0.093f * width, 0.07f, 0}, {0.022f, 0.05f, 0.04f}, 0.006f);
    f.Paint(k.eyes);
    // The eyes end at z 0.104 and the skull front lies at 0.1, so they stand 4 mm proud. Flush
    // faces would flicker against each other. Their x ignores width.
    f.Box({-0.04f, 0.085f, 0.098f}, {0.03f, 0.014f, 0.012f}, 0.002f);
    f.Box({0.04f, 0.085f, 0.098f}, {0.03f, 0.014f, 0.012f}, 0.002f);
}

/// Pelvis, belly and chest of a body `width` wide and `depth` deep (scales of an average build).
void Torso(F& f, Color32 chest, Color32 belly, Color32 pelvis, float width = 1, float depth = 1, int chestSlot = -1,
           int bellySlot = -1, int pelvisSlot = -1) {
    // Width and depth never touch heights or centres, so the three blocks keep meeting at the same
    // levels in any build. Garments depend on the resulting surface: the chest front is at −0.005
    // + 0.115 * depth, which is 0.11 at depth 1 and about 0.127 at 1.15.
    f.On(F::Hips).Paint(pelvis, pelvisSlot).Box({0, -0.03f, 0}, {0.34f * width, 0.2f, 0.22f * depth}, 0.04f);
    f.On(F::Spine).Paint(belly, bellySlot).Box({0, 0.1f, 0}, {0.31f * width, 0.24f, 0.2f * depth}, 0.04f);
    f.On(F::Chest).Paint(chest, chestSlot).Box({0, 0.11f, -0.005f}, {0.38f * width, 0.3f, 0.23f * depth}, 0.05f);
}

/// Both arms: shoulder, upper arm and forearm in their colours, and hands.
void Arms(F& f, Color32 upper, Color32 fore, Color32 hand, float thick = 1, int upperSlot = -1, int foreSlot = -1,
          int handSlot = -1) {
    for (const Side& side : Sides) {
        f.On(side.arm).Paint(upper, upperSlot);
        // The shoulder block is scaled in all three directions, while the upper arm and forearm
        // below keep their length and only thicken, since their bones stay where they are.
        f.Box({0.01f * side.s, -0.035f, 0}, glm::vec3(0.13f, 0.12f, 0.13f) * thick, 0.035f);
        f.Box({0, -0.17f, 0}, glm::vec3(0.105f * thick, 0.27f, 0.11f * thick), 0.025f);
        f.On(side.fore)
            .Paint(fore, foreSlot)
            .Box({0, -0.12f, 0}, glm::vec3(0.09f * thick, 0.25f, 0.095f * thick), 0.02f);
        f.On(side.hand).Paint(hand, handSlot);
        f.Box({0, -0.04f, 0.005f}, {0.04f, 0.085f, 0.08f}, 0.01f);                    // palm
        // The fingers are a single block, turned 30° about x and set 15 mm ahead of the palm for a
        // half-closed hand. Hands ignore `thick`, so a bulky sleeve does not give bulky hands.
        f.Box({0, -0.1f, 0.02f}, {0.032f, 0.06f, 0.07f}, 0.008f, {-30, 0, 0});        // fingers
        // The minus sign puts the thumb on the side facing the body: x is +0.016 on the left hand
        // and −0.016 on the right. It reaches 0.028, past the palm's edge at 0.02.
        f.Box({-0.016f * side.s, -0.035f, 0.05f}, {0.024f, 0.05f, 0.026f}, 0.007f);   // thumb
    }
}

/// Both legs to the ankle, `width` times an average leg.
void Legs(F& f, Color32 thigh, Color32 shin, float width = 1, int slot = -1) {
    for (const Side& side : Sides) {
        // The factor (width, 1, width) leaves the length alone, so a stout leg still meets the
        // knee and ankle. One slot serves both thigh and shin.
        f.On(side.thigh)
            .Paint(thigh, slot)
            .Box({0.005f * side.s, -0.2f, 0}, glm::vec3(0.165f, 0.44f, 0.18f) * glm::vec3(width, 1, width), 0.04f);
        f.On(side.shin)
            .Paint(shin, slot)
            .Box({0, -0.19f, -0.005f}, glm::vec3(0.125f, 0.4f, 0.135f) * glm::vec3(width, 1, width), 0.03f);
    }
}

/// Both feet: an upper, the shoe and its sole.
void Shoes(F& f, Color32 shoe, Color32 sole, float length = 1, int slot = -1) {
    for (const Side& side : Sides) {
        f.On(side.foot).Paint(shoe, slot);
        f.Box({0, 0.03f, -0.01f}, {0.11f, 0.08f, 0.12f}, 0.02f);
        // Length stretches the shoe about its centre at z 0.055, so toe and heel both move: at
        // 1.05 the toe goes from 0.19 to about 0.197 and the heel from −0.08 to about −0.087. The
        // ankle block above is not stretched.
        f.Box({0, -0.03f, 0.055f}, {0.11f, 0.08f, 0.27f * length}, 0.025f);
        // Painting without a slot resets it to 255, so the sole keeps its own colour and belongs
        // to no outfit slot. The next side must paint the shoe again, as the loop does.
        f.Paint(sole).Box({0, -0.07f, 0.055f}, {0.115f, 0.022f, 0.28f * length}, 0.006f);
    }
}

// Slots are copied out of the builder, which is a local of the caller and dies with it. They run
// in the mesh's vertex order, so both must come from the same builder with no part added in
// between.
Figures::Built Done(F& f, const char* name) { return {f.Finish(name), f.Slots(), name}; }

// ---- the operator --------------------------------------------------------------------------

Figures::Built BuildOperator() {
    // The palette is indexed by the Slot enumerators, so their order and the palette's must agree.
    // The catalogue must hold at least one item, because the first is read without a check.
    auto p = OperatorPaint::Palette(Catalog::Items()[0].colors);
    // Palette colours get alpha 0 to match the constants in these builders, which are all written
    // with a zero fourth channel.
    for (auto& c : p) c.a = 0;
    const Look k{{190, 146, 116, 0}, {30, 26, 24, 0}};
    const Color32 sole{24, 24, 26, 0}, lens{22, 24, 28, 0}, black{20, 21, 23, 0};
    F f;
    Head(f, k);
    // helmet with its rails, headset and mount
    f.On(F::Head).Paint(p[Helmet], Helmet);
    f.Box({0, 0.14f, -0.008f}, {0.235f, 0.14f, 0.255f}, 0.055f);
    f.Box({0, 0.095f, -0.045f}, {0.238f, 0.07f, 0.2f}, 0.025f);
    // The mount spans z 0.113 to 0.143 while the helmet's front is at 0.1195, so it is sunk at the
    // back and sticks out by over 2 cm.
    f.Paint(p[Accent], Accent).Box({0, 0.155f, 0.128f}, {0.055f, 0.045f, 0.03f}, 0.008f);
    f.Paint(p[Gear], Gear);
    f.Box({-0.118f, 0.07f, 0.0f}, {0.04f, 0.075f, 0.075f}, 0.015f);
    f.Box({0.118f, 0.07f, 0.0f}, {0.04f, 0.075f, 0.075f}, 0.015f);
    f.Paint(lens).Box({0, 0.085f, 0.104f}, {0.17f, 0.036f, 0.022f}, 0.008f);   // ballistic glasses
    f.On(F::Neck).Paint(p[Collar], Collar).Box({0, 0.0f, -0.01f}, {0.16f, 0.06f, 0.15f}, 0.02f);

    // Chest and belly share the uniform slot, but the pelvis goes with the trousers, so an outfit
    // can colour the two halves separately. The seam at the waist is later covered by the belt.
    Torso(f, p[Uniform], p[Uniform], p[Trousers], 1, 1, Uniform, Uniform, Trousers);
    // plate carrier: front and back plates, cummerbund, shoulder straps
    f.On(F::Chest).Paint(p[Vest], Vest);
    // The front plate reaches z 0.1555 against the chest's 0.11, and the back plate −0.1625
    // against −0.12, giving the carrier its thickness. The pouches and packs below are positioned
    // from these faces and must move with them.
    f.Box({0, 0.1f, 0.118f}, {0.33f, 0.32f, 0.075f}, 0.02f);
    f.Box({0, 0.11f, -0.125f}, {0.33f, 0.34f, 0.075f}, 0.02f);
    f.Box({0, 0.0f, 0}, {0.405f, 0.15f, 0.27f}, 0.03f);
    // A strap's underside at y 0.2475 lies inside the chest, whose top is at 0.26, and it runs
    // from z −0.14 to 0.13, long enough to bridge both plates.
    f.Box({-0.11f, 0.265f, -0.005f}, {0.07f, 0.035f, 0.27f}, 0.01f);
    f.Box({0.11f, 0.265f, -0.005f}, {0.07f, 0.035f, 0.27f}, 0.01f);
    // three magazine pouches with flaps, a radio and its antenna on the back
    for (float x : {-0.088f, 0.0f, 0.088f}) {
        // Pouches are 78 mm wide at a spacing of 88 mm, leaving 1 cm between neighbours; their
        // backs sink 8 mm into the plate. Colour and slot are set again on each pass because the
        // flap changes both.
        f.Paint(p[Pouch], Pouch).Box({x, 0.015f, 0.175f}, {0.078f, 0.115f, 0.055f}, 0.012f);
        f.Paint(p[Accent], Accent).Box({x, 0.078f, 0.178f}, {0.082f, 0.022f, 0.062f}, 0.006f);
    }
    f.Paint(p[Pouch], Pouch).Box({0.1f, 0.08f, -0.185f}, {0.085f, 0.15f, 0.06f}, 0.012f);
    // The antenna is painted without a slot, so the pack after it has to restore the pouch colour
    // and slot. It still hangs from the chest bone set for the carrier.
    f.Paint(black).Tube({0.12f, 0.15f, -0.19f}, {0.125f, 0.46f, -0.215f}, 0.0065f, 0.004f, 5);
    f.Paint(p[Pouch], Pouch).Box({-0.07f, 0.16f, -0.18f}, {0.12f, 0.12f, 0.05f}, 0.015f);   // hydration pack

    Arms(f, p[Uniform], p[Uniform], p[Gear], 1, Uniform, Uniform, Gear);
    for (const Side& side : Sides) {
        f.On(side.arm).Paint(p[Accent], Accent).Box({0.06f * side.s, -0.08f, 0}, {0.012f, 0.065f, 0.07f}, 0.003f);
        // The cuff reaches down to y −0.255, 1 cm past the end of the forearm block at −0.245,
        // which hides the joint with the glove.
        f.On(side.fore).Paint(p[Collar], Collar).Box({0, -0.235f, 0}, {0.098f, 0.04f, 0.102f}, 0.01f);   // cuff
    }
    // belt, dump pouch, drop holster
    f.On(F::Hips).Paint(p[Belt], Belt).Box({0, 0.055f, 0}, {0.36f, 0.065f, 0.24f}, 0.015f);
    f.Paint(p[Pouch], Pouch).Box({0, 0.0f, -0.135f}, {0.14f, 0.1f, 0.06f}, 0.02f);
    Legs(f, p[Trousers], p[Trousers], 1, Trousers);
    // The holster goes on the right thigh only, outside any side loop, so its x is a plain +0.1
    // rather than a multiple of the sign.
    f.On(F::ThighR).Paint(p[Gear], Gear).Box({0.1f, -0.13f, 0.0f}, {0.05f, 0.17f, 0.1f}, 0.012f);
    f.Paint(p[Belt], Belt).Box({0.0f, -0.22f, 0.0f}, {0.175f, 0.03f, 0.19f}, 0.006f);   // leg strap
    for (const Side& side : Sides) {
        f.On(side.thigh).Paint(p[Pouch], Pouch).Box({-0.088f * side.s, -0.25f, 0.02f}, {0.03f, 0.12f, 0.11f}, 0.01f);
        // The pad belongs to the shin, so it swings with the lower leg when the knee bends. It is
        // centred on the shin bone's own height and stands out from z 0.0625 to 0.1.
        f.On(side.shin).Paint(p[Belt], Belt).Box({0, 0.0f, 0.07f}, {0.135f, 0.11f, 0.06f}, 0.02f);   // knee pad
    }
    Shoes(f, p[Gear], sole, 1.02f, Gear);
    return Done(f, "Operator");
}

// ---- hostiles ------------------------------------------------------------------------------

// Hooded sweatshirt, jeans, trainers: the round hood and a loose, boxy top.
Figures::Built BuildHood() {
    const Look k{{198, 152, 122, 0}, {32, 26, 24, 0}};
    const Color32 hoodie{74, 76, 82, 0}, hoodIn{40, 41, 44, 0}, jeans{54, 68, 96, 0}, shoe{214, 212, 204, 0},
        sole{60, 58, 56, 0}, pocket{62, 64, 70, 0};
    F f;
    Head(f, k, 0.98f);
    f.On(F::Head).Paint(hoodie);
    f.Box({0, 0.115f, -0.03f}, {0.245f, 0.245f, 0.25f}, 0.07f);   // hood
    f.Box({0, 0.0f, -0.07f}, {0.24f, 0.12f, 0.2f}, 0.05f);        // its fall on the neck
    f.Paint(hoodIn).Box({0, 0.1f, 0.09f}, {0.2f, 0.2f, 0.02f}, 0.02f);
    // This plate's front at z 0.115 covers the eyes that Head made, which end at 0.104. That is
    // why a second pair, reaching 0.121, and a longer nose, reaching 0.1375, follow.
    f.Paint(k.skin).Box({0, 0.065f, 0.1f}, {0.14f, 0.16f, 0.03f}, 0.02f);   // the face in the opening
    f.Paint(k.eyes);
    f.Box({-0.038f, 0.088f, 0.116f}, {0.028f, 0.013f, 0.01f}, 0.002f);
    f.Box({0.038f, 0.088f, 0.116f}, {0.028f, 0.013f, 0.01f}, 0.002f);
    f.Paint(k.skin).Box({0, 0.055f, 0.125f}, {0.03f, 0.045f, 0.025f}, 0.006f);
    Torso(f, hoodie, hoodie, jeans, 1.1f, 1.15f);
    f.On(F::Spine).Paint(pocket).Box({0, 0.06f, 0.118f}, {0.22f, 0.11f, 0.02f}, 0.005f);
    // The hem covers y 0 to 0.09 on the hips, over the top edge of the jeans at 0.07, so the
    // sweatshirt appears to hang over them.
    f.On(F::Hips).Paint(hoodie).Box({0, 0.045f, 0}, {0.39f, 0.09f, 0.26f}, 0.03f);   // the loose hem
    f.On(F::Chest).Paint({220, 220, 214, 0});
    // Tuned to torso depth 1.15: the chest front is then near z 0.127 and the strings start at
    // 0.129.
    f.Box({-0.035f, 0.2f, 0.135f}, {0.012f, 0.1f, 0.012f}, 0.002f);   // drawstrings
    f.Box({0.035f, 0.2f, 0.135f}, {0.012f, 0.1f, 0.012f}, 0.002f);
    Arms(f, hoodie, hoodie, k.skin, 1.12f);
    Legs(f, jeans, jeans, 1.02f);
    Shoes(f, shoe, sole, 1.05f);
    return Done(f, "HostileHood");
}

// Balaclava, a chest rig over a black T-shirt, bare forearms, cargo trousers: the lean one.
Figures::Built BuildBalaclava() {
    const Look k{{172, 124, 92, 0}, {30, 24, 22, 0}};
    const Color32 mask{26, 26, 28, 0}, shirt{34, 35, 38, 0}, rig{84, 90, 60, 0}, pouch{70, 76, 50, 0},
        cargo{124, 112, 84, 0}, boot{44, 36, 30, 0}, sole{22, 22, 22, 0};
    F f;
    // Head is not called here, since the mask would hide nearly all of it. The same shapes are
    // built slightly larger in mask colour, and only the slit shows skin.
    f.On(F::Neck).Paint(mask).Tube({0, -0.03f, 0}, {0, 0.13f, 0.005f}, 0.058f, 0.052f, 7);
    f.On(F::Head).Paint(mask);
    f.Box({0, 0.11f, -0.005f}, {0.185f, 0.17f, 0.215f}, 0.05f);
    f.Box({0, 0.01f, 0.02f}, {0.15f, 0.11f, 0.17f}, 0.035f);
    f.Box({0, 0.05f, 0.105f}, {0.034f, 0.05f, 0.035f}, 0.01f);
    f.Paint(k.skin).Box({0, 0.085f, 0.1f}, {0.13f, 0.034f, 0.02f}, 0.006f);   // eye slit
    f.Paint(k.eyes);
    f.Box({-0.036f, 0.085f, 0.109f}, {0.026f, 0.014f, 0.008f}, 0.002f);
    f.Box({0.036f, 0.085f, 0.109f}, {0.026f, 0.014f, 0.008f}, 0.002f);
    Torso(f, shirt, shirt, cargo, 0.96f, 0.95f);
    f.On(F::Chest).Paint(rig);
    f.Box({0, 0.02f, 0.12f}, {0.3f, 0.2f, 0.06f}, 0.02f);
    f.Box({-0.1f, 0.17f, 0.0f}, {0.05f, 0.03f, 0.25f}, 0.008f, {0, 0, 0});
    f.Box({0.1f, 0.17f, 0.0f}, {0.05f, 0.03f, 0.25f}, 0.008f);
    // Two copies of one strap turned +30° and −30° about z form the cross. Their faces lie in one
    // plane where they overlap, which does not show because both have the same colour.
    f.Box({0, 0.1f, -0.12f}, {0.26f, 0.04f, 0.03f}, 0.008f, {0, 0, 30});   // crossed straps on the back
    f.Box({0, 0.1f, -0.12f}, {0.26f, 0.04f, 0.03f}, 0.008f, {0, 0, -30});
    f.Paint(pouch);
    for (float x : {-0.1f, 0.0f, 0.1f}) f.Box({x, 0.01f, 0.16f}, {0.085f, 0.13f, 0.05f}, 0.012f);
    // Bare forearms need no extra part: skin is passed as the forearm colour, and the sleeve ends
    // at the elbow.
    Arms(f, shirt, k.skin, k.skin, 0.95f);
    Legs(f, cargo, cargo, 1.0f);
    for (const Side& side : Sides)
        f.On(side.thigh).Paint(pouch).Box({0.09f * side.s, -0.25f, 0.01f}, {0.035f, 0.13f, 0.13f}, 0.012f);
    f.On(F::Hips).Paint({40, 38, 34, 0}).Box({0, 0.055f, 0}, {0.35f, 0.055f, 0.23f}, 0.012f);
    Shoes(f, boot, sole, 1.0f);
    // The boot shaft hangs from the shin rather than the foot, so it stays in line with the leg
    // when the ankle turns.
    for (const Side& side : Sides)
        f.On(side.shin).Paint(boot).Box({0, -0.32f, 0}, {0.13f, 0.12f, 0.14f}, 0.02f);   // high boots
    return Done(f, "HostileBalaclava");
}

// Baseball cap with its brim, a short leather jacket with the collar up, a beard.
Figures::Built BuildCap() {
    const Look k{{214, 170, 138, 0}, {36, 28, 24, 0}};
    const Color32 cap{156, 40, 36, 0}, jacket{96, 62, 40, 0}, jacketDark{72, 46, 30, 0}, shirt{150, 146, 136, 0},
        trousers{50, 52, 58, 0}, shoe{70, 46, 30, 0}, sole{30, 26, 22, 0}, beard{62, 44, 32, 0};
    F f;
    Head(f, k);
    f.On(F::Head).Paint(beard).Box({0, 0.0f, 0.03f}, {0.152f, 0.08f, 0.16f}, 0.03f);
    f.Paint(cap);
    f.Box({0, 0.17f, -0.005f}, {0.195f, 0.07f, 0.22f}, 0.04f);
    f.Box({0, 0.14f, 0.16f}, {0.175f, 0.016f, 0.11f}, 0.006f, {-8, 0, 0});   // brim
    Torso(f, jacket, shirt, trousers, 1.03f, 1.05f);
    f.On(F::Spine).Paint(jacket);
    // Each front panel spans 0.05 to 0.16 from the middle, leaving a 10 cm strip of shirt visible.
    // The third box closes the back; its front at z 0.07 stays behind the shirt's at 0.105, so it
    // does not fill that strip.
    f.Box({-0.105f, 0.1f, 0.0f}, {0.11f, 0.25f, 0.215f}, 0.03f);   // the open jacket over the shirt
    f.Box({0.105f, 0.1f, 0.0f}, {0.11f, 0.25f, 0.215f}, 0.03f);
    f.Box({0, 0.1f, -0.02f}, {0.33f, 0.25f, 0.18f}, 0.03f);
    f.On(F::Hips).Paint(jacketDark).Box({0, 0.06f, 0}, {0.37f, 0.08f, 0.245f}, 0.02f);      // hem
    f.On(F::Neck).Paint(jacketDark).Box({0, 0.03f, -0.02f}, {0.19f, 0.1f, 0.16f}, 0.02f);   // collar up
    Arms(f, jacket, jacket, k.skin, 1.05f);
    Legs(f, trousers, trousers, 0.98f);
    Shoes(f, shoe, sole, 0.98f);
    return Done(f, "HostileCap");
}

// A heavy build in a long coat to the knees, a beanie and a scarf.
Figures::Built BuildCoat() {
    const Look k{{150, 104, 78, 0}, {28, 22, 20, 0}};
    const Color32 coat{50, 52, 56, 0}, coatDark{38, 40, 43, 0}, beanie{52, 66, 52, 0}, scarf{112, 34, 40, 0},
        trousers{36, 36, 40, 0}, boot{26, 26, 28, 0}, sole{16, 16, 16, 0};
    F f;
    Head(f, k, 1.04f);
    f.On(F::Head).Paint(beanie);
    f.Box({0, 0.165f, -0.01f}, {0.2f, 0.1f, 0.225f}, 0.045f);
    f.Box({0, 0.13f, -0.01f}, {0.205f, 0.035f, 0.23f}, 0.012f);
    f.On(F::Neck).Paint(scarf).Box({0, 0.02f, 0.0f}, {0.18f, 0.09f, 0.18f}, 0.035f);
    // Placing the scarf before the torso is harmless, as parts are simply added and depth decides
    // what shows. Its front at 0.1425 clears the chest's 0.135 at depth 1.22.
    f.On(F::Chest).Paint(scarf).Box({0.05f, 0.1f, 0.13f}, {0.07f, 0.18f, 0.025f}, 0.008f);
    Torso(f, coat, coat, coat, 1.16f, 1.22f);
    f.On(F::Chest).Paint(coat).Box({0, 0.235f, -0.01f}, {0.46f, 0.08f, 0.27f}, 0.035f);   // broad shoulders
    f.On(F::Hips).Paint(coat).Box({0, -0.04f, 0}, {0.42f, 0.18f, 0.3f}, 0.04f);
    f.Paint(coatDark).Box({0, 0.05f, 0}, {0.41f, 0.05f, 0.29f}, 0.01f);   // belt of the coat
    for (const Side& side : Sides) {
        // The skirt is split into halves bound to the thighs, so each follows its leg in a stride
        // instead of letting the leg poke through. Nothing of the coat is bound to the shin, so a
        // bent knee leaves the hem behind.
        f.On(side.thigh).Paint(coat).Box({0.01f * side.s, -0.18f, -0.005f}, {0.22f, 0.5f, 0.26f}, 0.03f);   // skirt
        f.Paint(coatDark).Box({0.01f * side.s, -0.43f, -0.005f}, {0.225f, 0.02f, 0.265f}, 0.005f);
    }
    Arms(f, coat, coat, k.skin, 1.2f);
    Legs(f, trousers, trousers, 1.1f);
    Shoes(f, boot, sole, 1.05f);
    return Done(f, "HostileCoat");
}

// A shaved head, a bandana over the face, a striped tracksuit, white trainers.
Figures::Built BuildTracksuit() {
    const Look k{{226, 186, 156, 0}, {40, 32, 28, 0}};
    const Color32 suit{30, 92, 84, 0}, stripe{226, 226, 220, 0}, bandana{156, 32, 38, 0}, shoe{230, 230, 226, 0},
        sole{48, 48, 50, 0}, scalp{206, 166, 138, 0};
    F f;
    Head(f, k, 0.97f);
    f.On(F::Head).Paint(scalp).Box({0, 0.165f, -0.01f}, {0.17f, 0.07f, 0.2f}, 0.035f);
    f.Paint(bandana);
    f.Box({0, 0.015f, 0.025f}, {0.16f, 0.11f, 0.175f}, 0.03f);
    f.Box({0, -0.02f, 0.1f}, {0.12f, 0.08f, 0.03f}, 0.01f, {-20, 0, 0});   // the point below the chin
    Torso(f, suit, suit, suit, 1.0f, 1.0f);
    f.On(F::Chest).Paint(stripe).Box({0, 0.12f, 0.112f}, {0.02f, 0.28f, 0.01f}, 0.003f);   // zip
    f.On(F::Neck).Paint(suit).Box({0, 0.0f, 0.0f}, {0.15f, 0.07f, 0.15f}, 0.02f);
    // The chain is a closed disc about 2 cm thick and 12 cm across, tipped by roughly 22°. The
    // collar's front at z 0.075 hides its middle, centred at 0.07, so just the rim shows.
    f.On(F::Neck).Paint({210, 170, 60, 0}).Tube({0, -0.02f, 0.05f}, {0, -0.012f, 0.07f}, 0.06f, 0.06f, 8);   // chain
    Arms(f, suit, suit, k.skin, 1.0f);
    Legs(f, suit, suit, 1.0f);
    for (const Side& side : Sides) {
        // Paint outlasts On, so one call colours the stripes on all four bones. Their offsets fit
        // limbs at scale 1.0: the forearm stripe ends at 0.052, 7 mm outside the sleeve at 0.045.
        f.Paint(stripe);
        f.On(side.arm).Box({0.054f * side.s, -0.15f, 0}, {0.01f, 0.28f, 0.025f}, 0.002f);
        f.On(side.fore).Box({0.047f * side.s, -0.13f, 0}, {0.01f, 0.26f, 0.022f}, 0.002f);
        f.On(side.thigh).Box({0.086f * side.s, -0.2f, 0}, {0.01f, 0.42f, 0.025f}, 0.002f);
        f.On(side.shin).Box({0.066f * side.s, -0.19f, 0}, {0.01f, 0.38f, 0.022f}, 0.002f);
    }
    Shoes(f, shoe, sole, 1.04f);
    return Done(f, "HostileTracksuit");
}

// ---- the hostage ---------------------------------------------------------------------------

// An office worker: pale shirt and tie, slacks, brown shoes, dark hair.
Figures::Built BuildHostage() {
    const Look k{{224, 182, 152, 0}, {46, 36, 30, 0}};
    const Color32 shirt{196, 212, 228, 0}, tie{150, 32, 44, 0}, slacks{92, 94, 102, 0}, shoe{86, 56, 36, 0},
        sole{36, 30, 26, 0}, hair{74, 52, 36, 0}, belt{30, 28, 26, 0};
    F f;
    Head(f, k, 0.97f);
    f.On(F::Head).Paint(hair);
    f.Box({0, 0.17f, -0.015f}, {0.19f, 0.065f, 0.215f}, 0.03f);
    f.Box({0, 0.11f, -0.085f}, {0.185f, 0.13f, 0.07f}, 0.02f);
    Torso(f, shirt, shirt, slacks, 0.97f, 0.98f);
    f.On(F::Chest).Paint(tie).Box({0, 0.1f, 0.113f}, {0.05f, 0.26f, 0.012f}, 0.003f);
    f.On(F::Neck).Paint(shirt).Box({0, 0.0f, 0.0f}, {0.14f, 0.06f, 0.14f}, 0.02f);   // collar
    f.On(F::Hips).Paint(belt).Box({0, 0.06f, 0}, {0.335f, 0.04f, 0.22f}, 0.01f);
    Arms(f, shirt, k.skin, k.skin, 0.95f);
    // The roll covers y −0.07 to 0.01 around the elbow and hides where shirt turns to skin. It is
    // bound to the forearm and so turns with it.
    for (const Side& side : Sides)
        f.On(side.fore).Paint(shirt).Box({0, -0.03f, 0}, {0.1f, 0.08f, 0.105f}, 0.015f);   // rolled sleeves
    Legs(f, slacks, slacks, 0.97f);
    Shoes(f, shoe, sole, 0.97f);
    return Done(f, "Hostage");
}
}   // namespace

// Nothing is cached: each call builds a new mesh that the caller then owns.
Figures::Built Figures::Operator() { return BuildOperator(); }

Figures::Built Figures::Hostile(int look) {
    // C++ keeps the sign of the dividend in %, so the count is added and the remainder taken
    // again: −1 gives −1, then 4, the tracksuit, and 7 gives 2, the cap. A new look needs both a
    // higher HostileLooks and its own case, or it falls to the default.
    switch (((look % HostileLooks) + HostileLooks) % HostileLooks) {
    case 0: return BuildHood();
    case 1: return BuildBalaclava();
    case 2: return BuildCap();
    case 3: return BuildCoat();
    default: return BuildTracksuit();
    }
}

Figures::Built Figures::Hostage() { return BuildHostage(); }
