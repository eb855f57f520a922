/*
 * Builds quads or triangle fans that show a sprite stretched, nine-sliced or partly filled. Draw
 * compares the public fields with the last snapshot and marks the vertices dirty on a difference,
 * so callers may assign fields directly. OnPopulateMesh takes the uv rectangle from SpriteUv and
 * passes it on to the ImageMesh function for the current type. Those functions keep no state and
 * only append to the VertexHelper.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/ui/RectTransform.h"

namespace ImageMesh {
// uvMin belongs to the bottom-left corner and is not the smaller v. In a 100x100 texture, pixels
// at x 10, y 20, 30 wide and 40 high give uvMin (0.1, 0.6) and uvMax (0.4, 0.2).
void SpriteUv(const Sprite* sprite, glm::vec2& uvMin, glm::vec2& uvMax) {
    if (!sprite || !sprite->texture) {
        uvMin = {0, 0}, uvMax = {1, 1};
        return;
    }
    float w = static_cast<float>(sprite->texture->Width()), h = static_cast<float>(sprite->texture->Height());
    const UiRect& p = sprite->pixels;
    // Texture rows run top-down, local y runs up: the bottom edge takes the larger v.
    uvMin = {p.x / w, (p.y + p.height) / h};
    uvMax = {(p.x + p.width) / w, p.y / h};
}

void Simple(VertexHelper& vh, const UiRect& r, glm::vec2 uvMin, glm::vec2 uvMax) {
    vh.AddRect(r.Min(), r.Max(), uvMin, uvMax);
}

void Sliced(VertexHelper& vh, const UiRect& r, const Sprite& sprite, float multiplier, bool fillCenter) {
    glm::vec2 uvMin, uvMax;
    SpriteUv(&sprite, uvMin, uvMax);
    // The floor keeps a zero multiplier from dividing by zero and a negative one from flipping the
    // borders. At 100 pixels per unit and multiplier 2, a 20 px border is 0.1 units wide.
    float ppu = sprite.pixelsPerUnit * std::max(multiplier, 1e-3f);
    glm::vec4 b = sprite.border / ppu;   // left, bottom, right, top in units
    // Borders wider than the rectangle shrink together.
    float sx = b.x + b.z > r.width && b.x + b.z > 0 ? r.width / (b.x + b.z) : 1;
    // Each axis shrinks on its own: borders of 30 and 30 in a height of 40 scale by 40/60 to 20
    // each, leaving no middle row.
    float sy = b.y + b.w > r.height && b.y + b.w > 0 ? r.height / (b.y + b.w) : 1;
    float xs[4] = {r.x, r.x + b.x * sx, r.XMax() - b.z * sx, r.XMax()};
    float ys[4] = {r.y, r.y + b.y * sy, r.YMax() - b.w * sy, r.YMax()};
    float tw = static_cast<float>(sprite.texture ? sprite.texture->Width() : 1);
    float th = static_cast<float>(sprite.texture ? sprite.texture->Height() : 1);
    // The uv cuts use the unscaled border pixels, so a shrunken corner still shows its whole piece
    // of the sprite.
    float us[4] = {uvMin.x, uvMin.x + sprite.border.x / tw, uvMax.x - sprite.border.z / tw, uvMax.x};
    // v falls from bottom to top, hence the opposite signs to the line above.
    float vs[4] = {uvMin.y, uvMin.y - sprite.border.y / th, uvMax.y + sprite.border.w / th, uvMax.y};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            if (x == 1 && y == 1 && !fillCenter) continue;
            // Zero borders and a squeezed-out middle leave empty cells, which add no quad.
            if (xs[x + 1] - xs[x] <= 0 || ys[y + 1] - ys[y] <= 0) continue;
            vh.AddRect({xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, {us[x], vs[y]}, {us[x + 1], vs[y + 1]});
        }
}

void Filled(VertexHelper& vh, const UiRect& r, glm::vec2 uvMin, glm::vec2 uvMax, FillMethod method, FillOrigin origin,
            bool clockwise, float amount) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0) return;
    auto lerpPos = [&](glm::vec2 t) { return r.Min() + t * r.Size(); };
    auto lerpUv = [&](glm::vec2 t) { return uvMin + t * (uvMax - uvMin); };
    if (method == FillMethod::Horizontal || method == FillMethod::Vertical) {
        // Positions and uvs are cropped by the same fractions, so the sprite is revealed and not
        // squeezed. Amount 0.25 from the right sets t0.x to 0.75 and shows the last quarter.
        glm::vec2 t0{0, 0}, t1{1, 1};
        int axis = method == FillMethod::Horizontal ? 0 : 1;
        bool fromFar = method == FillMethod::Horizontal ? origin == FillOrigin::Right : origin == FillOrigin::Top;
        if (fromFar)
            t0[axis] = 1 - amount;
        else
            t1[axis] = amount;
        vh.AddRect(lerpPos(t0), lerpPos(t1), lerpUv(t0), lerpUv(t1));
        return;
    }
    if (amount >= 1) {
        vh.AddRect(r.Min(), r.Max(), uvMin, uvMax);
        return;
    }
    // Radial: a fan from the centre through the rectangle's edge, from the origin's direction.
    float start = 0;
    switch (origin) {
    case FillOrigin::Bottom: start = 270; break;
    case FillOrigin::Right: start = 0; break;
    case FillOrigin::Top: start = 90; break;
    case FillOrigin::Left: start = 180; break;
    }
    float sweep = amount * 360;
    float dir = clockwise ? -1.0f : 1.0f;
    // Unit-square point (−1..1) in the direction of an angle in degrees.
    auto edge = [](float degrees) {
        float a = glm::radians(degrees);
        glm::vec2 d{std::cos(a), std::sin(a)};
        return d / std::max(std::abs(d.x), std::abs(d.y));
    };
    auto addPoint = [&](glm::vec2 unit) {
        glm::vec2 t = unit * 0.5f + 0.5f;
        vh.AddVert(lerpPos(t), glm::vec4(1), lerpUv(t));
    };
    // The helper may already hold vertices, so indices start from its current count.
    uint32_t center = vh.CurrentVertCount();
    addPoint({0, 0});
    addPoint(edge(start));
    // Corners passed on the way, nearest first.
    float firstCorner = clockwise ? std::fmod(start - 45 + 360, 90.0f) : std::fmod(45 - start + 720, 90.0f);
    if (firstCorner == 0) firstCorner = 90;   // the origin never sits on a corner, but stay safe
    // Without the corner points the fan would cut across them. Amount 0.5 from the bottom sweeps
    // 180° and adds corners at 45° and 135°; a sweep ending exactly on a corner leaves it to the
    // final point.
    for (float d = firstCorner; d < sweep; d += 90) addPoint(edge(start + dir * d));
    addPoint(edge(start + dir * sweep));
    for (uint32_t i = center + 1; i + 1 < vh.CurrentVertCount(); ++i) vh.AddTriangle(center, i, i + 1);
}
}   // namespace ImageMesh

// Joining the anchors makes the size delta the full size, independent of the parent.
void Image::SetNativeSize() {
    auto* r = Rect();
    if (!r || !sprite) return;
    r->SetAnchors(r->AnchorMin(), r->AnchorMin());
    r->SetSizeDelta(sprite->Size());
}

void Image::Draw(UiDrawContext& ctx) {
    // Pixels and texture size are copied beside the pointer, so a sprite edited in place also
    // counts as a change.
    Shape now{sprite,
              sprite ? sprite->pixels : UiRect{},
              sprite && sprite->texture ? sprite->texture->Width() : 0,
              sprite && sprite->texture ? sprite->texture->Height() : 0,
              type,
              preserveAspect,
              fillCenter,
              fillClockwise,
              pixelsPerUnitMultiplier,
              fillAmount,
              fillMethod,
              fillOrigin};
    if (!(now == built_)) {
        built_ = now;
        SetVerticesDirty();
    }
    Graphic::Draw(ctx);
}

void Image::OnPopulateMesh(VertexHelper& vh, const UiRect& rect) {
    glm::vec2 uvMin, uvMax;
    ImageMesh::SpriteUv(sprite, uvMin, uvMax);
    switch (type) {
    case ImageType::Simple: {
        UiRect r = rect;
        if (preserveAspect && sprite && sprite->pixels.width > 0 && sprite->pixels.height > 0) {
            float aspect = sprite->pixels.width / sprite->pixels.height;
            // In a 200x100 rectangle a square sprite becomes 100 wide and moves right by 50; a
            // tall rectangle is centred vertically instead. The tiny minimum avoids dividing by a
            // zero height.
            if (r.width / std::max(r.height, 1e-6f) > aspect) {
                float w = r.height * aspect;
                r.x += (r.width - w) * 0.5f, r.width = w;
            } else {
                float h = r.width / aspect;
                r.y += (r.height - h) * 0.5f, r.height = h;
            }
        }
        ImageMesh::Simple(vh, r, uvMin, uvMax);
        break;
    }
    case ImageType::Sliced:
        if (sprite && sprite->HasBorder())
            ImageMesh::Sliced(vh, rect, *sprite, pixelsPerUnitMultiplier, fillCenter);
        else
            ImageMesh::Simple(vh, rect, uvMin, uvMax);
        break;
    case ImageType::Filled:
        ImageMesh::Filled(vh, rect, uvMin, uvMax, fillMethod, fillOrigin, fillClockwise, fillAmount);
        break;
    }
}
