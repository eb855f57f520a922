#pragma once
// A badge drawn as a medal: a stack of tinted layers whose metal, rim, ticks, laurel, glow and
// stars show its level (0 never earned … 5). Built once into a node; nothing moves after.
#include <array>
#include <glm/vec4.hpp>

struct BadgeDef;
struct GameAssets;
struct Sprite;
class Image;
class RectTransform;

class BadgeView {
public:
    /// The metal of each level: dark grey, bronze, silver, gold, pale cyan, violet.
    static constexpr std::array<glm::vec4, 6> Metal{
        glm::vec4{0.17f, 0.18f, 0.2f, 1},  glm::vec4{0.74f, 0.47f, 0.27f, 1}, glm::vec4{0.8f, 0.84f, 0.88f, 1},
        glm::vec4{0.98f, 0.77f, 0.27f, 1}, glm::vec4{0.62f, 0.93f, 0.97f, 1}, glm::vec4{0.87f, 0.52f, 1, 1}};
    static constexpr glm::vec4 Face{0.07f, 0.08f, 0.1f, 1};   ///< the medal's dark face

    /// Metal[level], the level clamped to 0..5.
    static glm::vec4 Tint(int level);
    /// A square node named after the badge's id, size × size, holding the layers.
    static RectTransform* Build(RectTransform* parent, const GameAssets* a, const BadgeDef* badge, int level,
                                float size);
    /// An image of `sprite` (none: a plain rectangle) tinted `color`, centred, root's size × scale.
    static Image* Layer(RectTransform* root, const Sprite* sprite, glm::vec4 color, float scale);
};
