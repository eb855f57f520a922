/*
 * Checks how a badge level becomes a medal: its tint, and the child nodes stacked to draw it. The
 * fixture supplies filled sprite art and a canvas root; Layers builds a medal under that root and
 * reads the child names back in drawing order. The tests compare those lists for several levels,
 * then look into one built medal for the colour of its emblem and the placing of its stars.
 */
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/assets/SpriteArt.h"
#include "game/core/GameAssets.h"
#include "game/presentation/BadgeView.h"
#include "game/presentation/Ui.h"
#include "game/progression/Badges.h"
#include "support/TestSupport.h"

namespace {
class BadgeFixture : public SceneFixture {
protected:
    BadgeFixture() {
        SpriteArt::Fill(assets);
        Node* n = scene.CreateNode("Canvas");
        root = n->AddComponent<RectTransform>();
        n->AddComponent<Canvas>();
    }
    /// The names of the layers of a medal, bottom first.
    std::vector<std::string> Layers(int level) {
        RectTransform* medal = BadgeView::Build(root, &assets, &Badges::All()[2], level, 80);
        std::vector<std::string> names;
        for (size_t i = 0; i < medal->GetNode().ChildCount(); ++i) names.push_back(medal->GetNode().Child(i)->Name());
        return names;
    }
    GameAssets assets;
    RectTransform* root = nullptr;
};
}   // namespace

TEST(BadgeViewTint, ClampsTheLevel) {
    EXPECT_EQ(BadgeView::Tint(7), BadgeView::Metal[5]);    // violet
    EXPECT_EQ(BadgeView::Tint(-1), BadgeView::Metal[0]);   // dark grey
    EXPECT_EQ(BadgeView::Tint(3), (glm::vec4{0.98f, 0.77f, 0.27f, 1}));
}

TEST_F(BadgeFixture, LevelsAddRimTicksLaurelGlowAndStars) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Layers(0), (V{"disc", "disc", "disc", "badgeUntouched"}));
    // Level 1 puts two more discs beneath the emblem and one star above it. A star is two iconStar
    // layers, so level 5 has 5 x 2 = 10.
    EXPECT_EQ(Layers(1), (V{"disc", "disc", "disc", "disc", "disc", "badgeUntouched", "iconStar", "iconStar"}));
    V five = Layers(5);
    EXPECT_EQ(five.front(), "softDisc");
    EXPECT_EQ(five[1], "laurel");
    EXPECT_EQ(std::count(five.begin(), five.end(), "ringTicks"), 1);
    EXPECT_EQ(std::count(five.begin(), five.end(), "iconStar"), 10);   // five stars, shadow and light
    RectTransform* medal = BadgeView::Build(root, &assets, &Badges::All()[0], 2, 80);
    EXPECT_EQ(medal->GetNode().Name(), "badge.swift");
    // the unearned emblem is a faint white; an earned one a lightened metal
    Image* icon = medal->GetNode().Find("badgeSwift")->GetComponent<Image>();
    glm::vec4 tint = BadgeView::Tint(2);
    // The tint moves a quarter of the way to white: a channel of 0.6 would become 0.6 + 0.4 x 0.25
    // = 0.7.
    EXPECT_NEAR(icon->color.r, tint.r + (1 - tint.r) * 0.25f, 1e-5f);
    // two stars on an arc under the icon, mirrored about the vertical
    std::vector<glm::vec2> stars;
    for (size_t i = 0; i < medal->GetNode().ChildCount(); ++i)
        if (medal->GetNode().Child(i)->Name() == "iconStar")
            stars.push_back(RectTransform::Of(medal->GetNode().Child(i))->AnchoredPosition());
    ASSERT_EQ(stars.size(), 4u);
    // Stars come in pairs of layers, so 0 and 2 are the same layer of the first and the second
    // star.
    EXPECT_NEAR(stars[0].x, -stars[2].x, 1e-4f);
    EXPECT_LT(stars[0].y, 0);
    EXPECT_NEAR(glm::length(stars[0]), 0.46f * 80, 1e-3f);
}
