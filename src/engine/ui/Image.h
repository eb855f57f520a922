#pragma once
// A sprite, or a plain rectangle when it has none, tinted by its colour.
//   Simple   the whole sprite stretched over the rectangle
//   Sliced   nine-slice: corners keep their size, edges and centre stretch
//   Filled   a part of the sprite: horizontal, vertical or radial over 360° from an origin,
//            fillAmount 0..1 of it, clockwise or not
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
/// Where a fill starts: Left/Right for horizontal, Bottom/Top for vertical, any for radial.
enum class FillOrigin { Bottom, Right, Top, Left };

class Image final : public Graphic {
public:
    /// Sizes the rectangle to the sprite's native size.
    void SetNativeSize();

    const Sprite* sprite = nullptr;
    ImageType type = ImageType::Simple;
    bool preserveAspect = false;         ///< Simple: fit the sprite inside, keeping its shape
    bool fillCenter = true;              ///< Sliced: draw the middle
    float pixelsPerUnitMultiplier = 1;   ///< Sliced: borders shrink as this grows
    FillMethod fillMethod = FillMethod::Radial360;
    FillOrigin fillOrigin = FillOrigin::Bottom;
    bool fillClockwise = true;
    float fillAmount = 1;   ///< 0..1

    void Draw(UiDrawContext& ctx) override;

protected:
    void OnPopulateMesh(VertexHelper& vh, const UiRect& rect) override;
    const UiTexture* MainTexture() const override { return sprite ? sprite->texture : nullptr; }

private:
    // The fields the mesh was built from; the mesh is rebuilt when any of them changes.
    struct Shape {
        const Sprite* sprite = nullptr;
        UiRect spritePixels;
        int textureWidth = 0, textureHeight = 0;
        ImageType type = ImageType::Simple;
        bool preserveAspect = false, fillCenter = true, fillClockwise = true;
        float pixelsPerUnitMultiplier = 1, fillAmount = 1;
        FillMethod fillMethod = FillMethod::Radial360;
        FillOrigin fillOrigin = FillOrigin::Bottom;
        bool operator==(const Shape&) const = default;
    };
    Shape built_;
};

/// The geometry of an image, exposed for tests and custom graphics.
namespace ImageMesh {
/// uv rectangle (0..1) of a sprite, or the unit square without one.
void SpriteUv(const Sprite* sprite, glm::vec2& uvMin, glm::vec2& uvMax);
void Simple(VertexHelper& vh, const UiRect& r, glm::vec2 uvMin, glm::vec2 uvMax);
void Sliced(VertexHelper& vh, const UiRect& r, const Sprite& sprite, float pixelsPerUnitMultiplier, bool fillCenter);
void Filled(VertexHelper& vh, const UiRect& r, glm::vec2 uvMin, glm::vec2 uvMax, FillMethod method, FillOrigin origin,
            bool clockwise, float amount);
}   // namespace ImageMesh
