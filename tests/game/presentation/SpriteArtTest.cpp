/*
 * Checks the artwork drawn in code and the mask it is drawn with. SpriteArt::Fill puts sprite
 * pointers into an asset record, and the first test measures how much of the sprites' area is
 * covered, that they share one texture and that a second record reuses them. The atlas is shared
 * by the records, so its sprite count must not grow on a second Fill. The second test works on a
 * small mask alone and checks coverage, cutting and polygon distance.
 */
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <set>

#include "engine/ui/SpriteAtlas.h"
#include "game/assets/SpriteArt.h"
#include "game/core/GameAssets.h"

namespace {
/// Share of a sprite's pixels that are mostly covered.
float Ink(const Sprite& s) {
    // The sprite is a rectangle inside the shared atlas, so its own pixel positions are offset by
    // the corner of that rectangle.
    const UiTexture& t = *s.texture;
    int covered = 0;
    // Rows hold four bytes per pixel and byte 3 is the alpha. For a sprite at (10, 20), its pixel
    // (2, 0) is in row 20 at byte (10 + 2) * 4 + 3 = 51. The comparison adds 1 for alpha above
    // 128, so faint edge pixels don't count.
    for (int y = 0; y < static_cast<int>(s.pixels.height); ++y)
        for (int x = 0; x < static_cast<int>(s.pixels.width); ++x)
            covered += t.Row(static_cast<int>(s.pixels.y) + y)[(static_cast<int>(s.pixels.x) + x) * 4 + 3] > 128;
    // The cast makes this a fraction; as whole numbers, a partly covered sprite would give 0.
    return static_cast<float>(covered) / (s.pixels.width * s.pixels.height);
}
}   // namespace

TEST(SpriteArt, EverySpriteOfTheRecordIsDrawnIntoOneAtlas) {
    GameAssets a;
    SpriteArt::Fill(a);
    // The table copies the pointers, so it has to be built after Fill has set them. The names
    // serve the failure messages.
    const std::pair<const char*, Sprite*> named[] = {{"ring", a.ring},
                                                     {"ringThin", a.ringThin},
                                                     {"ringTicks", a.ringTicks},
                                                     {"disc", a.disc},
                                                     {"softDisc", a.softDisc},
                                                     {"iconReload", a.iconReload},
                                                     {"iconFlash", a.iconFlash},
                                                     {"iconFrag", a.iconFrag},
                                                     {"iconSmoke", a.iconSmoke},
                                                     {"iconShout", a.iconShout},
                                                     {"iconBreach", a.iconBreach},
                                                     {"iconCam", a.iconCam},
                                                     {"iconDisarm", a.iconDisarm},
                                                     {"iconTrap", a.iconTrap},
                                                     {"iconSuppressor", a.iconSuppressor},
                                                     {"laurel", a.laurel},
                                                     {"iconDoor", a.iconDoor},
                                                     {"iconKick", a.iconKick},
                                                     {"iconPause", a.iconPause},
                                                     {"iconBullet", a.iconBullet},
                                                     {"iconShield", a.iconShield},
                                                     {"bracket", a.bracket},
                                                     {"fadeH", a.fadeH},
                                                     {"iconCredit", a.iconCredit},
                                                     {"iconLock", a.iconLock},
                                                     {"iconAd", a.iconAd},
                                                     {"iconGear", a.iconGear},
                                                     {"iconHelp", a.iconHelp},
                                                     {"iconClose", a.iconClose},
                                                     {"iconCrate", a.iconCrate},
                                                     {"iconStar", a.iconStar},
                                                     {"iconOps", a.iconOps},
                                                     {"iconLoadout", a.iconLoadout},
                                                     {"iconStore", a.iconStore},
                                                     {"iconRecords", a.iconRecords}};
    // A set keeps distinct textures, so its size at the end is the number of textures in use.
    std::set<const UiTexture*> textures;
    for (auto [name, s] : named) {
        // Checked before use, since the next lines dereference the pointer; the message says which
        // sprite is absent.
        ASSERT_NE(s, nullptr) << name;
        textures.insert(s->texture);
        float ink = Ink(*s);
        // The two limits catch opposite failures: a shape that was not drawn leaves almost no ink,
        // and one that fills its whole rectangle has no outline to recognise.
        EXPECT_GT(ink, 0.02f) << name << " is (nearly) empty";
        EXPECT_LT(ink, 0.95f) << name << " is a solid block";
    }
    ASSERT_EQ(a.gunIcons.size(), 5u);
    ASSERT_EQ(a.badgeIcons.size(), 10u);
    // The loop takes the addresses of the vectors, so neither list is copied.
    for (const auto* list : {&a.gunIcons, &a.badgeIcons})
        for (Sprite* s : *list) {
            ASSERT_NE(s, nullptr);
            textures.insert(s->texture);
            // There is no upper limit here, so a badge or gun that nearly fills its rectangle
            // passes.
            EXPECT_GT(Ink(*s), 0.05f) << s->name;
        }
    // A change of texture splits a batch, so a second atlas would cost the HUD extra draw calls.
    EXPECT_EQ(textures.size(), 1u) << "the HUD batches on one sprite texture";

    // A second record gets the same sprites without drawing them again.
    size_t count = SpriteArt::Atlas().Count();
    // The count was read before this second record is filled; reading it afterwards would hide
    // newly drawn sprites.
    GameAssets b;
    SpriteArt::Fill(b);
    EXPECT_EQ(SpriteArt::Atlas().Count(), count);
    // Equal pointers show that the records share the sprites themselves, not equal copies.
    EXPECT_EQ(b.iconStar, a.iconStar);

    // QB_SPRITE_SHEET=file.png writes the atlas, to look at the artwork.
    if (const char* sheet = std::getenv("QB_SPRITE_SHEET")) {
        UiTexture& t = SpriteArt::Atlas().Texture();
        // Works on a copy, because the loops below overwrite the colours and the alpha, and the
        // atlas has to stay intact for later tests.
        std::vector<uint8_t> px(t.Pixels());
        // Alpha is copied into the colours first. The next loop makes the image opaque and would
        // wipe out the shape if it ran before this one.
        for (size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = px[i + 3];   // white on black
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
        // The last argument is the length of a row in bytes: four per pixel, with no padding.
        stbi_write_png(sheet, t.Width(), t.Height(), 4, px.data(), t.Width() * 4);
    }
}

TEST(SpriteArt, ShapesAreAntialiasedAndCutsClearWhatTheyCover) {
    // Shapes are given in coordinates with 0 at the centre and 1 at the border, so one unit is 32
    // pixels here and the radius 0.52 is about 16.6 pixels.
    SpriteArt::Mask m(64, 64);
    m.Circle({0, 0}, 0.52f);
    EXPECT_FLOAT_EQ(m.Coverage(32, 32), 1);
    // The corner pixel is some 42 pixels from the centre, far outside the circle.
    EXPECT_FLOAT_EQ(m.Coverage(2, 2), 0);
    // a pixel straddling the edge is partly covered
    bool partial = false;
    // The row runs through the centre and so crosses the edge twice. One pixel between 0.1 and 0.9
    // is enough; a hard edge would give just 0 and 1.
    for (int x = 0; x < 64; ++x) partial |= m.Coverage(x, 32) > 0.1f && m.Coverage(x, 32) < 0.9f;
    EXPECT_TRUE(partial);
    // The last argument cuts instead of adding. The hole's radius is 0.25 * 32 = 8 pixels.
    m.Circle({0, 0}, 0.25f, true);
    EXPECT_FLOAT_EQ(m.Coverage(32, 32), 0);
    // Twelve pixels from the centre lies between the hole at 8 and the rim at about 16.6, so the
    // cut must leave it fully covered.
    EXPECT_FLOAT_EQ(m.Coverage(32, 32 - 12), 1);   // the ring that is left
    // the polygon distance is signed
    std::vector<glm::vec2> square{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // Negative means inside: the centre is 1 from the nearest side. The point (3, 0) is outside
    // and 2 from the side at x = 1.
    EXPECT_NEAR(SpriteArt::PolygonDistance({0, 0}, square), -1, 1e-6f);
    EXPECT_NEAR(SpriteArt::PolygonDistance({3, 0}, square), 2, 1e-6f);
}
