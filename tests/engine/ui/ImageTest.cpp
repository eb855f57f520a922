/*
 * Checks the meshes built for filled and sliced images by their geometry, without drawing them,
 * and then how an atlas stores the sprites added to it. The radial cases compare total area and
 * required points, which leaves the choice of triangles open. The linear and sliced cases read
 * vertices by index, so they also fix the vertex order. The sliced test takes its sprite from a
 * real atlas because its texture coordinates depend on the atlas size. Each test builds its own
 * atlas and vertex helpers, so nothing carries over between them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/Image.h"
#include "engine/ui/SpriteAtlas.h"

namespace {
// Adds half the absolute cross product of each index triple, so winding does not matter but
// overlapping triangles count twice. The triangle (0, 0), (0, 50), (50, 50) gives 2500 / 2 = 1250.
float Area(const VertexHelper& vh) {
    float a = 0;
    for (size_t i = 0; i + 2 < vh.indices.size(); i += 3) {
        glm::vec2 p = vh.vertices[vh.indices[i]].position, q = vh.vertices[vh.indices[i + 1]].position,
                  r = vh.vertices[vh.indices[i + 2]].position;
        a += std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
    }
    return a;
}
// Compares with a tolerance because points where a sweep meets the box edge come from float
// arithmetic.
bool Has(const VertexHelper& vh, glm::vec2 p) {
    for (auto& v : vh.vertices)
        if (glm::length(v.position - p) < 1e-3f) return true;
    return false;
}
// Centred on the origin, so a radial sweep turns about (0, 0) and the top edge is at y = 50.
const UiRect kBox{-50, -50, 100, 100};
}   // namespace

TEST(ImageMesh, RadialFillSweepsFromItsOrigin) {
    struct Case {
        FillOrigin origin;
        bool clockwise;
        float amount;
        float area;
        std::vector<glm::vec2> points;   // must be among the vertices
    };
    // Equal angles cover equal areas just at multiples of 45 degrees: a quarter is 10000 / 4 =
    // 2500, and an eighth reaches the corner with 1250. The 30 degree case meets the right edge at
    // 50 · tan 30° = 28.87 and covers about 722, not 10000 / 12 = 833, so its area is computed
    // from the tangent.
    const Case cases[] = {
        {FillOrigin::Top, true, 0.25f, 2500, {{0, 0}, {0, 50}, {50, 50}, {50, 0}}},
        {FillOrigin::Top, true, 0.125f, 1250, {{0, 50}, {50, 50}}},
        {FillOrigin::Bottom, false, 0.5f, 5000, {{0, -50}, {50, -50}, {50, 50}, {0, 50}}},
        {FillOrigin::Left, true, 0.75f, 7500, {{-50, 0}, {-50, 50}, {50, 50}, {50, -50}, {0, -50}}},
        // 30° counter-clockwise from the right edge ends where that direction meets the box.
        {FillOrigin::Right, false, 1 / 12.0f, 50 * 50 * std::tan(0.5235988f) * 0.5f, {{50, 0}, {50, 28.8675f}}},
    };
    for (const Case& c : cases) {
        VertexHelper vh;
        ImageMesh::Filled(vh, kBox, {0, 0}, {1, 1}, FillMethod::Radial360, c.origin, c.clockwise, c.amount);
        EXPECT_NEAR(Area(vh), c.area, 0.5f) << static_cast<int>(c.origin) << " " << c.amount;
        for (glm::vec2 p : c.points) EXPECT_TRUE(Has(vh, p)) << c.amount << " lacks " << p.x << "," << p.y;
        // Texture coordinates follow positions across the box.
        for (auto& v : vh.vertices) {
            // With the range (0, 0) to (1, 1), the vertex at (50, 28.8675) must carry about (1,
            // 0.7887).
            EXPECT_NEAR(v.uv.x, (v.position.x + 50) / 100, 1e-4f);
            EXPECT_NEAR(v.uv.y, (v.position.y + 50) / 100, 1e-4f);
        }
    }
    // An amount of 0 must give no vertices at all, not a flat triangle, and an amount of 1 must
    // cover the whole box.
    VertexHelper none, full;
    ImageMesh::Filled(none, kBox, {0, 0}, {1, 1}, FillMethod::Radial360, FillOrigin::Top, true, 0);
    EXPECT_TRUE(none.vertices.empty());
    ImageMesh::Filled(full, kBox, {0, 0}, {1, 1}, FillMethod::Radial360, FillOrigin::Top, true, 1);
    EXPECT_NEAR(Area(full), 10000, 1e-2f);
}

TEST(ImageMesh, LinearFillsFromEitherEnd) {
    struct Case {
        FillMethod method;
        FillOrigin origin;
        UiRect want;
    };
    const Case cases[] = {
        {FillMethod::Horizontal, FillOrigin::Left, {-50, -50, 70, 100}},
        {FillMethod::Horizontal, FillOrigin::Right, {-20, -50, 70, 100}},
        {FillMethod::Vertical, FillOrigin::Bottom, {-50, -50, 100, 70}},
        {FillMethod::Vertical, FillOrigin::Top, {-50, -20, 100, 70}},
    };
    // Vertex 0 is the lower-left corner and vertex 2 the upper-right. Filling 0.7 of 100 from the
    // right starts at 50 - 70 = -20 and ends at 50.
    for (const Case& c : cases) {
        VertexHelper vh;
        ImageMesh::Filled(vh, kBox, {0, 0}, {1, 1}, c.method, c.origin, true, 0.7f);
        ASSERT_EQ(vh.vertices.size(), 4u);
        EXPECT_NEAR(vh.vertices[0].position.x, c.want.x, 1e-3f);
        EXPECT_NEAR(vh.vertices[0].position.y, c.want.y, 1e-3f);
        EXPECT_NEAR(vh.vertices[2].position.x, c.want.XMax(), 1e-3f);
        EXPECT_NEAR(vh.vertices[2].position.y, c.want.YMax(), 1e-3f);
    }
}

TEST(ImageMesh, NineSliceKeepsCornersAndShrinksBordersThatDoNotFit) {
    SpriteAtlas atlas(64);
    std::vector<uint8_t> px(48 * 48 * 4, 255);
    Sprite* s = atlas.Add("panel", 48, 48, px, {16, 16, 16, 16});
    ASSERT_NE(s, nullptr);
    VertexHelper vh;
    ImageMesh::Sliced(vh, {0, 0, 200, 100}, *s, 1, true);
    // Nine pieces of four vertices that share none. Piece 0 is the lower-left corner and piece 4
    // the centre, so the centre starts at vertex 16.
    ASSERT_EQ(vh.vertices.size(), 9u * 4);
    EXPECT_EQ(vh.vertices[0].position, glm::vec2(0, 0));   // lower-left corner piece
    EXPECT_EQ(vh.vertices[2].position, glm::vec2(16, 16));
    EXPECT_EQ(vh.vertices[4 * 4].position, glm::vec2(16, 16));   // centre piece
    EXPECT_EQ(vh.vertices[4 * 4 + 2].position, glm::vec2(184, 84));
    // Corner texels map to the sprite's corner, inside its atlas rectangle.
    glm::vec2 uvMin, uvMax;
    ImageMesh::SpriteUv(s, uvMin, uvMax);
    EXPECT_EQ(vh.vertices[0].uv, uvMin);
    // The border is 16 texels, divided by the current texture width because an atlas can grow. At
    // a width of 64 the step is 0.25.
    EXPECT_NEAR(vh.vertices[2].uv.x, uvMin.x + 16.0f / atlas.Texture().Width(), 1e-6f);

    VertexHelper hollow;
    ImageMesh::Sliced(hollow, {0, 0, 200, 100}, *s, 1, false);
    EXPECT_EQ(hollow.vertices.size(), 8u * 4);
    VertexHelper narrow;
    // Two borders of 16 need 32 units but have 20, so each becomes 16 · 20 / 32 = 10.
    ImageMesh::Sliced(narrow, {0, 0, 20, 100}, *s, 1, true);
    EXPECT_NEAR(narrow.vertices[2].position.x, 10, 1e-4f);   // both side borders halve to fit
    VertexHelper doubled;
    ImageMesh::Sliced(doubled, {0, 0, 200, 100}, *s, 2, true);
    EXPECT_NEAR(doubled.vertices[2].position.x, 8, 1e-4f);   // a larger multiplier thins the border
}

TEST(SpriteAtlas, PacksPremultipliedAndGrows) {
    SpriteAtlas atlas(64, 256);
    std::vector<uint8_t> red(40 * 40 * 4);
    // Green and blue stay 0 from the vector. Premultiplying turns the red of 255 into 255 · 128 /
    // 255 = 128.
    for (size_t i = 0; i < red.size(); i += 4) red[i] = 255, red[i + 3] = 128;   // half-transparent red
    Sprite* a = atlas.Add("a", 40, 40, red);
    Sprite* b = atlas.Add("b", 40, 40, red);
    ASSERT_TRUE(a && b);
    // Adding b made the atlas grow, so this also needs the pointer to a to stay good across
    // growth.
    EXPECT_FALSE(a->pixels.Overlaps(b->pixels));
    EXPECT_GE(atlas.Texture().Width(), 128);   // two 44 px cells do not fit 64
    // Five pixels in from the sprite's corner, well inside its 40 × 40 area, at four bytes a
    // pixel.
    const uint8_t* p = atlas.Texture().Row(static_cast<int>(a->pixels.y) + 5) + (static_cast<int>(a->pixels.x) + 5) * 4;
    EXPECT_EQ(p[0], 128);   // premultiplied
    EXPECT_EQ(p[3], 128);
    EXPECT_EQ(atlas.Find("b"), b);
    // A 10 × 10 sprite needs 400 bytes, while this buffer holds 6400.
    EXPECT_EQ(atlas.Add("bad", 10, 10, red), nullptr);   // wrong pixel count
    std::vector<uint8_t> huge(300 * 300 * 4);
    EXPECT_EQ(atlas.Add("huge", 300, 300, huge), nullptr);   // beyond the largest atlas
}
