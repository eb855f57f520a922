/*
 * Draws a badge as concentric UI images under one square root node. Build adds them from the back
 * forwards, so the order of its Layer calls decides what covers what, and each smaller disc leaves
 * a rim of the one beneath it. Tint supplies the metal, and Layer takes its sizes from the root,
 * so the root must be sized before the first layer is added.
 */
#include "game/presentation/BadgeView.h"

#include <algorithm>
#include <cmath>
#include <glm/trigonometric.hpp>

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameAssets.h"
#include "game/presentation/Ui.h"
#include "game/progression/Badges.h"

namespace {
// Moves c towards white by k, alpha included, so an opaque colour stays opaque.
glm::vec4 Toward(glm::vec4 c, float k) { return c + (glm::vec4(1) - c) * k; }
}   // namespace

glm::vec4 BadgeView::Tint(int level) { return Metal[static_cast<size_t>(std::clamp(level, 0, 5))]; }

Image* BadgeView::Layer(RectTransform* root, const Sprite* sprite, glm::vec4 color, float scale) {
    Image* img = Ui::Img(root, sprite ? sprite->name : "Layer", sprite, color);
    glm::vec2 size = root->SizeDelta() * scale;
    Ui::Place(RectTransform::Of(img->NodePtr()), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
    return img;
}

RectTransform* BadgeView::Build(RectTransform* parent, const GameAssets* a, const BadgeDef* badge, int level,
                                float size) {
    RectTransform* root =
        Ui::Place(Ui::Node(parent, badge ? badge->id : "badge"), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {size, size});
    glm::vec4 tint = Tint(level), light = Toward(tint, 0.5f);
    const Sprite* disc = a ? a->disc : nullptr;
    if (level >= 5) Layer(root, a ? a->softDisc : nullptr, {tint.r, tint.g, tint.b, 0.55f}, 1.75f);
    if (level >= 4) Layer(root, a ? a->laurel : nullptr, tint, 1.42f);
    Layer(root, disc, level >= 2 ? light : tint, 1);
    Layer(root, disc, tint, 0.94f);
    if (level >= 3) Layer(root, a ? a->ringTicks : nullptr, {tint.r * 0.4f, tint.g * 0.4f, tint.b * 0.4f, 1}, 0.94f);
    Layer(root, disc, Face, 0.8f);
    if (level >= 1) {
        Layer(root, disc, tint, 0.74f);
        // The face inside the metal disc leaves a ring 0.02 of the size wide at level 1 (0.74
        // against 0.7, halved) and 0.035 from level 2.
        Layer(root, disc, Face, level >= 2 ? 0.67f : 0.7f);
    }
    int index = Badges::IndexOf(badge);
    const Sprite* icon =
        a && index >= 0 && static_cast<size_t>(index) < a->badgeIcons.size() ? a->badgeIcons[index] : nullptr;
    Layer(root, icon, level <= 0 ? glm::vec4(1, 1, 1, 0.16f) : Toward(tint, 0.25f), 0.5f);
    for (int i = 0; i < level && level >= 1; ++i) {
        // Stars sit 18° apart, centred on straight down: level 3 gives -108°, -90° and -72°.
        float angle = glm::radians((i - (level - 1) / 2.0f) * 18 - 90);
        glm::vec2 at = glm::vec2(std::cos(angle), std::sin(angle)) * 0.46f * size;
        for (auto [color, scale] : {std::pair{glm::vec4(0, 0, 0, 0.7f), 0.22f}, std::pair{light, 0.16f}}) {
            Image* star = Layer(root, a ? a->iconStar : nullptr, color, scale);
            RectTransform::Of(star->NodePtr())->SetAnchoredPosition(at);
        }
    }
    return root;
}
