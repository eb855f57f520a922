#pragma once
// The sprites of the asset record, drawn in code into one runtime atlas: the rings and discs
// every button and badge is made of, the action, throwable and lobby icons, the gun
// silhouettes, the badge emblems, the laurel, the star and the small helpers (bracket, fade).
//
// One visual language: white shapes (the UI tints them) on a 128-unit design grid, strokes
// of a common weight with round ends, filled masses with a thin cut line where two parts meet.
// Every shape is painted from its signed distance, so edges are antialiased at the size the
// sprite is drawn; icons are painted at 128 px and rings at 256 px, above what a glyph or ring
// covers on a phone's HUD, so they are only ever scaled down.
#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

class SpriteAtlas;
struct GameAssets;
struct Sprite;

namespace SpriteArt {

/// A coverage mask drawn from signed distances. Coordinates are design units: x in
/// [−aspect, aspect], y in [−1, 1], y up, the origin in the middle.
class Mask {
public:
    Mask(int width, int height);

    using Distance = std::function<float(glm::vec2)>;
    /// Adds a shape given by its signed distance (negative inside); `lo`–`hi` bounds it.
    void Fill(const Distance& d, glm::vec2 lo, glm::vec2 hi);
    /// Removes a shape (what is under it becomes transparent).
    void Cut(const Distance& d, glm::vec2 lo, glm::vec2 hi);

    // shapes
    void Circle(glm::vec2 c, float r, bool cut = false);
    void Ring(glm::vec2 c, float r, float width, bool cut = false);
    /// A stroked arc between angles a0 and a1 (degrees, counter-clockwise from +x), round ends.
    void Arc(glm::vec2 c, float r, float width, float a0, float a1, bool cut = false);
    /// A stroke from a to b with round ends.
    void Line(glm::vec2 a, glm::vec2 b, float width, bool cut = false);
    /// A box of half size `half` round `c`, turned by `angle` degrees, with rounded corners.
    void Box(glm::vec2 c, glm::vec2 half, float radius = 0, float angle = 0, bool cut = false);
    /// A closed polygon (either winding).
    void Poly(const std::vector<glm::vec2>& points, bool cut = false);
    /// An ellipse-like leaf: a box of half size `half` turned by `angle`, fully rounded.
    void Leaf(glm::vec2 c, glm::vec2 half, float angle, bool cut = false);

    /// Straight-alpha white pixels (row 0 on top).
    std::vector<uint8_t> Rgba() const;
    int Width() const { return width; }
    int Height() const { return height; }
    float Coverage(int x, int y) const { return alpha[static_cast<size_t>(y) * width + x]; }

private:
    void Paint(const Distance& d, glm::vec2 lo, glm::vec2 hi, bool cut);

    int width, height;
    float unit;   ///< design units per pixel
    std::vector<float> alpha;
};

/// Signed distance of a point to a closed polygon.
float PolygonDistance(glm::vec2 p, const std::vector<glm::vec2>& points);

/// The atlas every sprite of the record lives in (one texture: the HUD draws in few calls).
SpriteAtlas& Atlas();
/// Draws every sprite of the record into the atlas (once) and fills the sprite fields.
void Fill(GameAssets& a);

}   // namespace SpriteArt
