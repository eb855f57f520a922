// Outfit paint: the palette, the untouched default outfit, slots past the palette, and a
// slot list that does not fit the mesh.
#include "game/actors/OperatorPaint.h"

#include <gtest/gtest.h>

#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/progression/Catalog.h"
#include "support/TestSupport.h"

namespace {
// A mesh of four vertices, each with its own colour and alpha, so a fitting slot list has exactly
// four entries and a colour or alpha taken from the wrong vertex shows up.
class Paint : public SceneFixture {
protected:
    Paint() {
        mesh.SetVertices(std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
        mesh.SetColors(std::vector<Color32>{{10, 20, 30, 40}, {50, 60, 70, 80}, {1, 2, 3, 4}, {9, 9, 9, 200}});
        skin = scene.CreateNode("Body")->AddComponent<SkinnedMeshRenderer>();
        skin->sharedMesh = &mesh;
    }
    // The skin refers to this mesh by a bare pointer, so the tests can tell by comparing addresses
    // whether it still wears the original or a painted copy.
    Mesh mesh{"Body"};
    SkinnedMeshRenderer* skin = nullptr;
};
}   // namespace

// Colours are read as 0xRRGGBB and get alpha 0. Entries 6 to 8 are the first colour scaled and
// rounded to the nearest whole number.
TEST(PaintPalette, SixColoursThenThreeShadesOfTheFirstClamped) {
    const uint32_t arctic[] = {0xA9ADB1, 0x8B8F94, 0x5F6368, 0xC4C7CA, 0xB3B6BA, 0x7C8085};
    auto p = OperatorPaint::Palette(arctic);
    EXPECT_EQ(p[0], Color32(0xA9, 0xAD, 0xB1, 0));
    EXPECT_EQ(p[5], Color32(0x7C, 0x80, 0x85, 0));
    EXPECT_EQ(p[6], Color32(233, 239, 244, 0));   // ×1.38: 169 → 233.2, 173 → 238.7, 177 → 244.3
    EXPECT_EQ(p[7], Color32(142, 145, 149, 0));   // ×0.84
    EXPECT_EQ(p[8], Color32(115, 118, 120, 0));   // ×0.68
    const uint32_t bright[] = {0xF0C060};
    // 0x60 is 96, and 96 × 1.38 = 132.48 gives 132, while red and green pass 255 and are cut
    // there.
    EXPECT_EQ(OperatorPaint::Palette(bright)[6], Color32(255, 255, 132, 0)) << "clamped at 255";
    EXPECT_EQ(OperatorPaint::Palette(bright)[3], Color32(0, 0, 0, 0)) << "a missing colour is black";
}

// Urban does repaint when all inputs are present, as the next test shows, so each null here comes
// from the one input that is missing or does not fit.
TEST_F(Paint, TheDefaultOutfitAndMissingInputsLeaveTheMeshAlone) {
    const std::vector<uint8_t> slots{0, 1, 2, 3};
    const ItemDef* night = Catalog::Item("outfit.night");
    const ItemDef* urban = Catalog::Item("outfit.urban");
    ASSERT_TRUE(night && urban);
    EXPECT_EQ(OperatorPaint::Apply(skin, slots, night), nullptr) << "index 0 keeps the model's colours";
    EXPECT_EQ(OperatorPaint::Apply(nullptr, slots, urban), nullptr);
    EXPECT_EQ(OperatorPaint::Apply(skin, {}, urban), nullptr);
    EXPECT_EQ(OperatorPaint::Apply(skin, slots, nullptr), nullptr);
    const std::vector<uint8_t> short_{0, 1, 2};
    EXPECT_EQ(OperatorPaint::Apply(skin, short_, urban), nullptr) << "slots that do not fit the mesh";
    EXPECT_EQ(skin->sharedMesh, &mesh);
    EXPECT_EQ(mesh.Colors()[0], Color32(10, 20, 30, 40));
}

TEST_F(Paint, SlotsTakeThePaletteKeepingAlphaAndSlotsOfNineOrMoreKeepTheirColour) {
    // Both ends of the palette, 0 and 8, then the first slot past it and the largest a byte can
    // hold.
    const std::vector<uint8_t> slots{0, 8, 9, 255};
    const ItemDef* urban = Catalog::Item("outfit.urban");
    auto copy = OperatorPaint::Apply(skin, slots, urban);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(skin->sharedMesh, copy.get()) << "the copy is worn";
    EXPECT_EQ(mesh.Colors()[0], Color32(10, 20, 30, 40)) << "the shared original is untouched";
    auto p = OperatorPaint::Palette(urban->colors);
    const auto& c = copy->Colors();
    // Palette colours have alpha 0, so the 40 can only have come from the mesh.
    EXPECT_EQ(c[0], Color32(p[0].r, p[0].g, p[0].b, 40));
    EXPECT_EQ(c[1], Color32(p[8].r, p[8].g, p[8].b, 80));
    EXPECT_EQ(c[2], Color32(1, 2, 3, 4));
    EXPECT_EQ(c[3], Color32(9, 9, 9, 200));
}
