/*
 * Draws the game's interface sprites from code. Each artwork function composes shapes on a Mask in
 * design units, with y up from -1 to 1 and x from minus to plus the width/height ratio; a signed
 * distance (negative inside) gives every pixel its coverage. Fill runs these functions, turns each
 * mask into white RGBA and adds it to the one shared atlas, then stores the sprite pointers in the
 * asset record. The drawing happens on the first Fill; later calls look the same sprites up by
 * name. Within a drawing the order counts, since a cut erases just what was painted before it.
 */
#include "game/assets/SpriteArt.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <numbers>

#include "engine/ui/SpriteAtlas.h"
#include "game/core/GameAssets.h"

namespace SpriteArt {
namespace {
// Angles in this code are degrees, counter-clockwise from +x; Rad converts them just before the
// trigonometry.
constexpr float Pi = std::numbers::pi_v<float>;
// A design unit is half the sprite's height, so on a 128 px icon this line is 0.14 * 64, about 9
// px wide. A 2:1 sprite of the same height gets the same weight.
constexpr float Stroke = 0.14f;   ///< the common line weight, design units
constexpr int IconPx = 128;
constexpr int RingPx = 256;

float Rad(float degrees) { return degrees * Pi / 180; }
glm::vec2 Dir(float degrees) { return {std::cos(Rad(degrees)), std::sin(Rad(degrees))}; }
// Rotates counter-clockwise for positive degrees. The shapes call it with the negated angle, which
// brings a pixel into the shape's own unrotated frame.
glm::vec2 Turn(glm::vec2 v, float degrees) {
    float c = std::cos(Rad(degrees)), s = std::sin(Rad(degrees));
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
// Shrinks the box by the corner radius, measures to that inner box and takes the radius off again,
// which rounds the corners. With half 0.3, radius 0.1 and p = (0.5, 0), q is (0.3, -0.2) and the
// result 0.3 - 0.1 = 0.2. The min term is what makes the inside negative.
float BoxDistance(glm::vec2 p, glm::vec2 half, float radius) {
    glm::vec2 q = glm::abs(p) - (half - glm::vec2(radius));
    return glm::length(glm::max(q, glm::vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}
float SegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    glm::vec2 pa = p - a, ba = b - a;
    // h is how far along the segment the nearest point lies, clamped so that points past an end
    // measure to that end. The floor under the divisor makes a zero-length segment act as a single
    // point instead of dividing by zero.
    float h = std::clamp(glm::dot(pa, ba) / std::max(glm::dot(ba, ba), 1e-9f), 0.0f, 1.0f);
    return glm::length(pa - ba * h);
}
/// The points of a regular star: `points` tips at radius r0, notches at r1, first tip up.
std::vector<glm::vec2> Star(glm::vec2 c, int points, float r0, float r1, float turn = 0) {
    // Tips and notches alternate, 180 / points degrees apart: five points give tips at 90, 162,
    // ... and notches at 126, 198, .... A non-zero turn rotates the whole star counter-clockwise,
    // away from the upright first tip.
    std::vector<glm::vec2> v;
    for (int i = 0; i < 2 * points; ++i) v.push_back(c + Dir(90 + turn + 180.0f * i / points) * (i % 2 ? r1 : r0));
    return v;
}
}   // namespace

// ---- the mask ----

Mask::Mask(int w, int h) : width(w), height(h), unit(2.0f / h), alpha(static_cast<size_t>(w) * h, 0) {}

// Visits the pixels inside the lo..hi box and blends the shape's coverage into alpha. The box must
// enclose the whole shape, because anything further out than the small pixel margin is clipped.
// Parts beyond the mask are dropped by the clamping, and a shape wholly outside gives empty loops.
void Mask::Paint(const Distance& d, glm::vec2 lo, glm::vec2 hi, bool cut) {
    float aspect = static_cast<float>(width) / height;
    // The inverse of the pixel-centre formula in the loop. At 128 x 128 the unit is 1/64, so x = 0
    // maps to (0 + 1) * 64 - 0.5 = 63.5, midway between the two middle columns.
    auto px = [&](float x) { return (x + aspect) / unit - 0.5f; };
    auto py = [&](float y) { return (1 - y) / unit - 0.5f; };
    // Two spare pixels on each side leave room for the soft edge, which reaches past the shape's
    // exact outline.
    int x0 = std::max(0, static_cast<int>(std::floor(px(lo.x))) - 2);
    int x1 = std::min(width - 1, static_cast<int>(std::ceil(px(hi.x))) + 2);
    // Row 0 is the top and y points up, so the box's upper edge hi.y gives the first row and lo.y
    // the last.
    int y0 = std::max(0, static_cast<int>(std::floor(py(hi.y))) - 2);
    int y1 = std::min(height - 1, static_cast<int>(std::ceil(py(lo.y))) + 2);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            glm::vec2 p{(x + 0.5f) * unit - aspect, 1 - (y + 0.5f) * unit};
            // The edge is one pixel wide: a centre on the outline gets 0.5, half a pixel inside
            // gets 1 and half a pixel outside gets 0. This relies on d being a distance in design
            // units; a function that grows more slowly blurs the edge.
            float cov = std::clamp(0.5f - d(p) / unit, 0.0f, 1.0f);
            if (cov <= 0) continue;
            float& a = alpha[static_cast<size_t>(y) * width + x];
            // Painting covers what is still clear, so 0.5 over 0.5 gives 0.75 and the sum can't
            // pass 1. Cutting scales down what is there, so a cut on an empty area does nothing.
            a = cut ? a * (1 - cov) : a + cov * (1 - a);
        }
}

void Mask::Fill(const Distance& d, glm::vec2 lo, glm::vec2 hi) { Paint(d, lo, hi, false); }
void Mask::Cut(const Distance& d, glm::vec2 lo, glm::vec2 hi) { Paint(d, lo, hi, true); }

void Mask::Circle(glm::vec2 c, float r, bool cut) {
    Paint([=](glm::vec2 p) { return glm::length(p - c) - r; }, c - r, c + r, cut);
}

// r is the middle of the band and w its full width: r 0.9 with w 0.15 runs from 0.825 to 0.975.
// The bounds use the full w, a little more than the w / 2 needed.
void Mask::Ring(glm::vec2 c, float r, float w, bool cut) {
    float reach = r + w;
    Paint([=](glm::vec2 p) { return std::abs(glm::length(p - c) - r) - w * 0.5f; }, c - reach, c + reach, cut);
}

// A band from a0 to a1 with round ends. The angles may pass 360 or be negative, but the span is
// taken as |a1 - a0|, so the order of the two doesn't matter and an arc across 0 degrees must be
// written as, say, -38 to 38, not 322 to 38.
void Mask::Arc(glm::vec2 c, float r, float w, float a0, float a1, bool cut) {
    float mid = Rad((a0 + a1) * 0.5f), half = Rad(std::abs(a1 - a0) * 0.5f);
    glm::vec2 e0 = c + Dir(a0) * r, e1 = c + Dir(a1) * r;
    float reach = r + w;
    Paint(
        [=](glm::vec2 p) {
            glm::vec2 q = p - c;
            float ang = std::atan2(q.y, q.x) - mid;
            // Wraps the offset from the middle into -180..180 degrees. For the arc 110..400 the
            // middle is 255 and the half span 145; a pixel at 30 degrees is off by -225, which
            // wraps to 135 and so lies on the arc.
            ang = std::remainder(ang, 2 * Pi);
            if (std::abs(ang) <= half) return std::abs(glm::length(q) - r) - w * 0.5f;
            // Outside the span the nearest end point decides, which adds a half disc of radius w /
            // 2 beyond each end. Strokes that share an end point therefore join without a notch.
            return std::min(glm::length(p - e0), glm::length(p - e1)) - w * 0.5f;
        },
        c - reach, c + reach, cut);
}

// The ends are round and reach w / 2 beyond a and b, which counts when a line has to stop short of
// another shape. The box grows by w, enough for those caps.
void Mask::Line(glm::vec2 a, glm::vec2 b, float w, bool cut) {
    Paint([=](glm::vec2 p) { return SegmentDistance(p, a, b) - w * 0.5f; }, glm::min(a, b) - w, glm::max(a, b) + w,
          cut);
}

void Mask::Box(glm::vec2 c, glm::vec2 half, float radius, float angle, bool cut) {
    // Half the diagonal, so the bounds hold at any angle.
    float reach = glm::length(half) + 0.01f;
    // half is the half size, so the drawn box is twice that. The radius is limited to the shorter
    // half side; a larger one would turn the inner box in BoxDistance inside out.
    Paint(
        [=](glm::vec2 p) { return BoxDistance(Turn(p - c, -angle), half, std::min(radius, std::min(half.x, half.y))); },
        c - reach, c + reach, cut);
}

void Mask::Leaf(glm::vec2 c, glm::vec2 half, float angle, bool cut) {
    float reach = std::max(half.x, half.y) + 0.01f;
    Paint(
        [=](glm::vec2 p) {
            // An ellipse, approximated closely enough at icon sizes by scaling the distance.
            glm::vec2 q = Turn(p - c, -angle) / half;
            // k is 1 on the outline. The scaled value is exact along the short axis but too small
            // along the long one, so the tips come out softer: for half sizes 0.13 and 0.05, a
            // point 0.01 past the tip measures about 0.004. Both half sizes must be non-zero.
            float k = glm::length(q);
            return (k - 1) * std::min(half.x, half.y);
        },
        c - reach, c + reach, cut);
}

void Mask::Poly(const std::vector<glm::vec2>& points, bool cut) {
    // Fewer than three points enclose nothing. The check also keeps an empty list from
    // PolygonDistance, which reads v[0] at once.
    if (points.size() < 3) return;
    glm::vec2 lo{1e9f}, hi{-1e9f};
    for (glm::vec2 p : points) lo = glm::min(lo, p), hi = glm::max(hi, p);
    Paint([points](glm::vec2 p) { return PolygonDistance(p, points); }, lo, hi, cut);
}

std::vector<uint8_t> Mask::Rgba() const {
    // Colour is white everywhere, clear pixels included, and the shape lives in alpha alone.
    // Filtering between neighbouring pixels then can't bring in a dark fringe.
    std::vector<uint8_t> out(alpha.size() * 4, 255);
    for (size_t i = 0; i < alpha.size(); ++i)
        out[i * 4 + 3] = static_cast<uint8_t>(std::lround(std::clamp(alpha[i], 0.0f, 1.0f) * 255));
    return out;
}

// Signed distance to a closed outline; the last point joins the first and either winding works.
// The list must not be empty. Squared distances are compared over the edges, so one square root at
// the end is enough.
float PolygonDistance(glm::vec2 p, const std::vector<glm::vec2>& v) {
    float d = glm::dot(p - v[0], p - v[0]);
    bool inside = false;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        glm::vec2 e = v[j] - v[i], w = p - v[i];
        // The vector from the nearest point of this edge to p. The floor under the divisor covers
        // repeated points, whose edge has no length.
        glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / std::max(glm::dot(e, e), 1e-12f), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        // Even-odd test: each edge that crosses the horizontal line through p on one side flips
        // the state. One end is compared with >= and the other with <, so a vertex exactly at p's
        // height isn't counted twice. Where an outline overlaps itself, the state flips back to
        // outside.
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) inside = !inside;
    }
    return (inside ? -1.0f : 1.0f) * std::sqrt(d);
}

// ---- the artwork ----

namespace {
using Draw = void (*)(Mask&);

// rings and discs (the building blocks of buttons, sticks and badges)
void DrawRing(Mask& m) { m.Ring({0, 0}, 0.9f, 0.15f); }
void DrawRingThin(Mask& m) { m.Ring({0, 0}, 0.95f, 0.05f); }
// 48 ticks of 7.5 degrees fill the circle, and each fourth one, 30 degrees apart, is heavier. Its
// round end reaches 0.95 + 0.03 = 0.98 and touches the outer ring, whose inner edge is at 0.9725;
// the thin ticks end at 0.9675, just short of it.
void DrawRingTicks(Mask& m) {
    for (int i = 0; i < 48; ++i) {
        glm::vec2 d = Dir(i * 7.5f);
        m.Line(d * 0.83f, d * 0.95f, i % 4 ? 0.035f : 0.06f);
    }
    m.Ring({0, 0}, 0.985f, 0.025f);
}
void DrawDisc(Mask& m) { m.Circle({0, 0}, 0.98f); }

// actions
void DrawReload(Mask& m) {
    // 400 degrees is 40 on the next turn, so the arc runs the long way round and leaves the 70
    // degrees between 40 and 110 open.
    m.Arc({0, 0}, 0.62f, Stroke, 110, 400);
    m.Poly({{0.05f, 0.92f}, {-0.42f, 0.58f}, {0.05f, 0.26f}});   // the arrow head at the open end
}
void DrawFlash(Mask& m) {
    // A stun grenade: a plain cylinder with vent slots, and a burst behind it.
    m.Box({-0.08f, -0.18f}, {0.34f, 0.6f}, 0.1f);
    // The slots are cut from the body already painted; filled first, the body would cover them
    // again.
    for (float y : {0.12f, -0.18f, -0.48f}) m.Box({-0.08f, y}, {0.22f, 0.045f}, 0.04f, 0, true);
    m.Box({-0.08f, 0.5f}, {0.18f, 0.1f}, 0.03f);
    m.Line({0.36f, 0.78f}, {0.6f, 0.96f}, 0.1f);
    m.Line({0.44f, 0.52f}, {0.86f, 0.6f}, 0.1f);
    m.Line({0.44f, 0.26f}, {0.78f, 0.16f}, 0.1f);
}
void DrawFrag(Mask& m) {
    // A fragmentation grenade: an egg with its grooves, the fuse and the spoon.
    m.Leaf({-0.06f, -0.22f}, {0.5f, 0.62f}, 0);
    m.Line({-0.5f, -0.22f}, {0.38f, -0.22f}, 0.06f, true);
    m.Line({-0.06f, -0.8f}, {-0.06f, 0.36f}, 0.06f, true);
    m.Box({-0.06f, 0.5f}, {0.2f, 0.12f}, 0.04f);
    m.Poly({{0.1f, 0.62f}, {0.5f, 0.52f}, {0.62f, -0.1f}, {0.5f, -0.1f}, {0.4f, 0.42f}, {0.1f, 0.5f}});
    m.Ring({-0.36f, 0.62f}, 0.12f, 0.06f);   // the pin's ring
}
void DrawSmoke(Mask& m) {
    // A smoke canister and its cloud.
    m.Box({-0.3f, -0.3f}, {0.3f, 0.56f}, 0.08f);
    m.Box({-0.3f, 0.34f}, {0.16f, 0.1f}, 0.03f);
    // As wide as the canister, so the cut splits it fully into two parts. It comes before the
    // cloud, which must stay whole.
    m.Box({-0.3f, -0.3f}, {0.3f, 0.05f}, 0, 0, true);
    m.Circle({0.34f, 0.4f}, 0.22f);
    m.Circle({0.6f, 0.62f}, 0.26f);
    m.Circle({0.32f, 0.78f}, 0.18f);
    m.Circle({0.06f, 0.62f}, 0.12f);
}
void DrawShout(Mask& m) {
    // A loudhailer and sound waves.
    m.Poly({{-0.78f, 0.16f}, {-0.38f, 0.16f}, {0.2f, 0.52f}, {0.2f, -0.52f}, {-0.38f, -0.16f}, {-0.78f, -0.16f}});
    m.Box({-0.46f, -0.34f}, {0.08f, 0.2f}, 0.06f);
    m.Arc({0.2f, 0}, 0.34f, 0.11f, -38, 38);
    m.Arc({0.2f, 0}, 0.62f, 0.11f, -42, 42);
}
void DrawBreach(Mask& m) {
    // A breaching charge on its strip with a detonator and a burst.
    m.Box({-0.12f, -0.08f}, {0.2f, 0.78f}, 0.06f);
    m.Box({-0.12f, -0.08f}, {0.07f, 0.62f}, 0.03f, 0, true);
    m.Box({-0.12f, 0.16f}, {0.28f, 0.14f}, 0.05f);
    // The three rays start 0.14 from the detonator's right side, a point they share, so they fan
    // out without meeting.
    for (float a : {20.0f, 0.0f, -20.0f}) {
        glm::vec2 d = Dir(a);
        m.Line(glm::vec2(0.3f, 0.16f) + d * 0.14f, glm::vec2(0.3f, 0.16f) + d * 0.5f, 0.1f);
    }
}
void DrawCam(Mask& m) {
    // The under-door camera: a lens on a bent stalk, looking under a door's edge.
    m.Line({-0.8f, -0.7f}, {-0.2f, -0.7f}, Stroke);
    m.Line({-0.2f, -0.7f}, {0.2f, -0.3f}, Stroke);
    m.Circle({0.36f, -0.08f}, 0.36f);
    // Disc, hole and smaller disc share one centre and must keep this order to give a ring with a
    // dot in it.
    m.Circle({0.36f, -0.08f}, 0.2f, true);
    m.Circle({0.36f, -0.08f}, 0.1f);
    m.Box({0, 0.7f}, {0.86f, 0.06f}, 0.03f);   // the door's lower edge
}
void DrawDisarm(Mask& m) {
    // Wire cutters over a cut wire.
    m.Line({-0.72f, -0.72f}, {0.1f, 0.1f}, Stroke);
    m.Line({0.72f, -0.72f}, {-0.1f, 0.1f}, Stroke);
    m.Ring({-0.72f, -0.72f}, 0.16f, 0.11f);
    m.Ring({0.72f, -0.72f}, 0.16f, 0.11f);
    m.Poly({{-0.02f, 0.02f}, {-0.42f, 0.7f}, {-0.26f, 0.74f}, {0.1f, 0.1f}});
    m.Poly({{0.02f, 0.02f}, {0.42f, 0.7f}, {0.26f, 0.74f}, {-0.1f, 0.1f}});
    // The wire stops at x = -0.5 and starts again at 0.5, leaving the gap in which the blades
    // stand.
    m.Line({-0.86f, 0.46f}, {-0.5f, 0.46f}, 0.08f);
    m.Line({0.5f, 0.46f}, {0.86f, 0.46f}, 0.08f);
}
void DrawTrap(Mask& m) {
    // A warning triangle with an exclamation mark: reads without colour.
    std::vector<glm::vec2> tri{{0, 0.86f}, {0.92f, -0.72f}, {-0.92f, -0.72f}};
    m.Poly(tri);
    // Hollows the triangle into a frame. The exclamation mark has to come afterwards, or this cut
    // would erase it.
    m.Poly({{0, 0.56f}, {0.66f, -0.56f}, {-0.66f, -0.56f}}, true);
    m.Line({0, 0.24f}, {0, -0.16f}, 0.13f);
    m.Circle({0, -0.38f}, 0.08f);
}
void DrawDoor(Mask& m) {
    m.Box({0, 0}, {0.5f, 0.86f}, 0.04f);
    m.Box({0, 0.02f}, {0.37f, 0.73f}, 0.02f, 0, true);
    // The opening spans x -0.37 to 0.37 and the leaf -0.34 to 0.22, so the gap is 0.03 on the left
    // and 0.15 on the right; the uneven gap is what makes the door read as ajar.
    m.Box({-0.06f, 0.02f}, {0.28f, 0.66f}, 0.02f);   // the leaf, a little open
    m.Circle({0.12f, 0}, 0.06f, true);
}
void DrawKick(Mask& m) {
    // A boot in profile, sole first, with motion lines.
    m.Poly({{-0.5f, 0.9f},
            {-0.08f, 0.9f},
            {-0.08f, -0.02f},
            {0.56f, -0.2f},
            {0.74f, -0.36f},
            {0.74f, -0.6f},
            {-0.5f, -0.6f}});
    m.Box({0.12f, -0.7f}, {0.62f, 0.08f}, 0.04f);
    m.Line({-0.5f, 0.3f}, {-0.08f, 0.3f}, 0.05f, true);
    m.Line({-0.92f, 0.1f}, {-0.7f, 0.1f}, 0.08f);
    m.Line({-0.92f, -0.2f}, {-0.7f, -0.2f}, 0.08f);
}
void DrawPause(Mask& m) {
    m.Box({-0.3f, 0}, {0.14f, 0.62f}, 0.05f);
    m.Box({0.3f, 0}, {0.14f, 0.62f}, 0.05f);
}
void DrawBullet(Mask& m) {
    // One cartridge standing up: case, rim and the ogive of the bullet.
    m.Box({0, -0.32f}, {0.24f, 0.48f}, 0.03f);
    m.Box({0, -0.84f}, {0.28f, 0.06f}, 0.02f);
    m.Line({-0.3f, -0.72f}, {0.3f, -0.72f}, 0.05f, true);
    m.Poly(
        {{-0.24f, 0.2f}, {-0.22f, 0.48f}, {-0.12f, 0.76f}, {0, 0.9f}, {0.12f, 0.76f}, {0.22f, 0.48f}, {0.24f, 0.2f}});
    // Parts bullet and case. The case ends at y 0.16 and the bullet starts at 0.2; the cut takes a
    // little off the case too, so the gap is about 0.06, or 4 px on a 128 px icon.
    m.Line({-0.3f, 0.16f}, {0.3f, 0.16f}, 0.045f, true);
}
// Outline, hollow, then the right half filled: the last polygon closes along x = 0. BadgeUntouched
// draws this same shape, so a change here shows in both sprites.
void DrawShield(Mask& m) {
    m.Poly({{0, 0.9f},
            {0.74f, 0.62f},
            {0.7f, 0},
            {0.4f, -0.58f},
            {0, -0.9f},
            {-0.4f, -0.58f},
            {-0.7f, 0},
            {-0.74f, 0.62f}});
    m.Poly({{0, 0.7f},
            {0.54f, 0.48f},
            {0.5f, 0},
            {0.28f, -0.44f},
            {0, -0.68f},
            {-0.28f, -0.44f},
            {-0.5f, 0},
            {-0.54f, 0.48f}},
           true);
    m.Poly({{0, 0.54f}, {0.38f, 0.38f}, {0.36f, 0}, {0.2f, -0.32f}, {0, -0.5f}});
}
// The centre is lifted by 0.04, which puts the top tip at 0.04 + 0.96 = 1, exactly the sprite's
// upper edge. A larger radius would clip it.
void DrawStar(Mask& m) { m.Poly(Star({0, 0.04f}, 5, 0.96f, 0.42f)); }
void DrawCredit(Mask& m) {
    // A coin with a milled rim and a struck "C".
    m.Circle({0, 0}, 0.9f);
    m.Ring({0, 0}, 0.72f, 0.07f, true);
    // Cutting from 50 to 310 degrees leaves the right-hand 100 degrees uncut, the mouth of the C.
    m.Arc({0, 0}, 0.38f, 0.16f, 50, 310, true);
}
void DrawLock(Mask& m) {
    m.Arc({0, 0.22f}, 0.36f, Stroke, 0, 180);
    // The legs continue the bow from its ends at (±0.36, 0.22) down to 0.02, below the body's top
    // at 0.08, so no gap shows between them.
    m.Line({-0.36f, 0.22f}, {-0.36f, 0.02f}, Stroke);
    m.Line({0.36f, 0.22f}, {0.36f, 0.02f}, Stroke);
    m.Box({0, -0.38f}, {0.58f, 0.46f}, 0.1f);
    m.Circle({0, -0.3f}, 0.11f, true);
    m.Box({0, -0.5f}, {0.045f, 0.14f}, 0.02f, 0, true);
}
void DrawAd(Mask& m) {
    // A screen with a play mark: an extra supply after a short film.
    m.Box({0, 0.06f}, {0.86f, 0.6f}, 0.12f);
    m.Box({0, 0.06f}, {0.72f, 0.46f}, 0.06f, 0, true);
    m.Poly({{-0.18f, 0.32f}, {0.3f, 0.06f}, {-0.18f, -0.2f}});
    m.Line({-0.3f, -0.8f}, {0.3f, -0.8f}, Stroke);
}
void DrawGear(Mask& m) {
    // Each tooth is centred on the rim and turned to point outwards, spanning radius 0.5 to 0.82.
    // The disc of radius 0.66 swallows the inner half, so 0.16 stands out. The hub hole is cut
    // last because the disc would fill it.
    for (int i = 0; i < 8; ++i) m.Box(Dir(i * 45.0f) * 0.66f, {0.16f, 0.13f}, 0.04f, i * 45.0f);
    m.Circle({0, 0}, 0.66f);
    m.Circle({0, 0}, 0.26f, true);
}
void DrawHelp(Mask& m) {
    m.Ring({0, 0}, 0.84f, 0.11f);
    m.Arc({0, 0.2f}, 0.24f, 0.15f, -60, 180);
    // Picks up where the hook's arc ends: at -60 degrees, radius 0.24 around (0, 0.2) gives about
    // (0.12, -0.01).
    m.Line({0.12f, -0.01f}, {0, -0.14f}, 0.15f);
    m.Line({0, -0.14f}, {0, -0.22f}, 0.15f);
    m.Circle({0, -0.5f}, 0.1f);
}
void DrawClose(Mask& m) {
    m.Line({-0.56f, -0.56f}, {0.56f, 0.56f}, Stroke);
    m.Line({-0.56f, 0.56f}, {0.56f, -0.56f}, Stroke);
}
void DrawCrate(Mask& m) {
    // A supply crate: a box in three-quarter view with its lid band.
    m.Poly({{-0.8f, 0.36f}, {0, 0.76f}, {0.8f, 0.36f}, {0.8f, -0.5f}, {0, -0.9f}, {-0.8f, -0.5f}});
    m.Line({-0.8f, 0.36f}, {0, -0.04f}, 0.06f, true);
    m.Line({0, -0.04f}, {0.8f, 0.36f}, 0.06f, true);
    m.Line({0, -0.04f}, {0, -0.9f}, 0.06f, true);
    // The strap runs through the midpoints of the lid's edges and on down the side face; (0.4,
    // 0.16) is halfway between (0, -0.04) and (0.8, 0.36). If the crate's corners move, these
    // points must follow.
    m.Line({-0.4f, 0.56f}, {0.4f, 0.16f}, 0.14f, true);   // the strap over the lid
    m.Line({0.4f, 0.16f}, {0.4f, -0.7f}, 0.14f, true);
}
void DrawOps(Mask& m) {
    // A target reticle over a map pin: the operations.
    m.Ring({0, 0}, 0.62f, 0.11f);
    for (float a : {0.0f, 90.0f, 180.0f, 270.0f}) m.Line(Dir(a) * 0.4f, Dir(a) * 0.9f, 0.11f);
    m.Circle({0, 0}, 0.13f);
}
void DrawLoadout(Mask& m) {
    // A plate carrier: the vest with its pouches.
    m.Poly({{-0.66f, 0.7f},
            {-0.3f, 0.86f},
            {-0.16f, 0.56f},
            {0.16f, 0.56f},
            {0.3f, 0.86f},
            {0.66f, 0.7f},
            {0.7f, -0.78f},
            {-0.7f, -0.78f}});
    for (float x : {-0.42f, 0.0f, 0.42f}) m.Box({x, -0.42f}, {0.15f, 0.2f}, 0.04f, 0, true);
    m.Box({0, 0.12f}, {0.46f, 0.05f}, 0.02f, 0, true);
}
void DrawStore(Mask& m) {
    // A shopping bag with its handle.
    m.Poly({{-0.64f, 0.3f}, {0.64f, 0.3f}, {0.74f, -0.84f}, {-0.74f, -0.84f}});
    // The handle's ends land at (±0.32, 0.3), on the bag's top edge, and the two holes below use
    // the same x.
    m.Arc({0, 0.3f}, 0.32f, Stroke, 0, 180);
    m.Circle({-0.32f, 0.12f}, 0.07f, true);
    m.Circle({0.32f, 0.12f}, 0.07f, true);
}
void DrawRecords(Mask& m) {
    // A trophy cup on its foot.
    m.Poly({{-0.52f, 0.8f}, {0.52f, 0.8f}, {0.46f, 0.2f}, {0.2f, -0.12f}, {-0.2f, -0.12f}, {-0.46f, 0.2f}});
    m.Arc({-0.52f, 0.46f}, 0.24f, 0.1f, 90, 270);
    m.Arc({0.52f, 0.46f}, 0.24f, 0.1f, -90, 90);
    m.Box({0, -0.34f}, {0.09f, 0.24f});
    m.Box({0, -0.72f}, {0.42f, 0.12f}, 0.04f);
}
// Registered at twice the icon width like the guns, so x runs from -2 to 2 here.
void DrawSuppressor(Mask& m) {
    m.Box({0.1f, 0}, {0.86f, 0.22f}, 0.1f);
    for (float x : {-0.4f, 0.0f, 0.4f}) m.Line({x, -0.26f}, {x, 0.26f}, 0.05f, true);
    m.Box({-0.9f, 0}, {0.1f, 0.12f}, 0.03f);
}

// helpers
void DrawBracket(Mask& m) {
    // One corner of a frame (upper-left); callers mirror it by scale.
    m.Line({-0.9f, 0.9f}, {0.2f, 0.9f}, 0.12f);
    m.Line({-0.9f, 0.9f}, {-0.9f, -0.2f}, 0.12f);
}

// gun silhouettes, 2:1 (x in −2..2)
void DrawCarbine(Mask& m) {
    m.Poly({{-1.9f, 0.22f}, {-1.2f, 0.3f}, {-1.1f, 0.12f}, {-1.1f, -0.1f}, {-1.9f, -0.4f}});   // stock
    m.Box({-0.9f, 0.1f}, {0.26f, 0.05f});
    m.Box({-0.1f, 0.12f}, {0.66f, 0.2f}, 0.04f);                                       // receiver
    m.Box({-0.1f, 0.38f}, {0.5f, 0.05f});                                              // rail
    m.Box({1.0f, 0.14f}, {0.5f, 0.12f}, 0.04f);                                        // handguard
    m.Box({1.74f, 0.16f}, {0.26f, 0.04f});                                             // barrel
    m.Poly({{0.0f, -0.06f}, {0.3f, -0.06f}, {0.44f, -0.78f}, {0.12f, -0.84f}});        // magazine
    m.Poly({{-0.58f, -0.06f}, {-0.36f, -0.06f}, {-0.5f, -0.66f}, {-0.76f, -0.62f}});   // grip
}
void DrawSmg(Mask& m) {
    m.Line({-1.7f, 0.24f}, {-0.9f, 0.24f}, 0.09f);   // folding stock
    m.Line({-1.7f, 0.24f}, {-1.7f, -0.3f}, 0.09f);
    m.Box({-0.2f, 0.14f}, {0.74f, 0.24f}, 0.06f);
    m.Box({0.9f, 0.12f}, {0.36f, 0.1f}, 0.04f);
    m.Box({1.36f, 0.12f}, {0.12f, 0.05f});
    // The -6 degrees turn the magazine clockwise, moving its foot about 0.05 to the left.
    m.Box({-0.1f, -0.5f}, {0.12f, 0.44f}, 0.03f, -6);
    m.Poly({{-0.7f, -0.08f}, {-0.46f, -0.08f}, {-0.56f, -0.66f}, {-0.82f, -0.62f}});
    m.Box({0.5f, -0.28f}, {0.08f, 0.2f}, 0.04f);   // fore grip
}
void DrawShotgun(Mask& m) {
    m.Poly({{-1.95f, 0.14f}, {-1.1f, 0.22f}, {-1.0f, 0.0f}, {-1.95f, -0.42f}});
    m.Box({-0.6f, 0.08f}, {0.46f, 0.18f}, 0.04f);
    m.Box({0.7f, 0.2f}, {1.24f, 0.055f});           // barrel
    m.Box({0.6f, -0.02f}, {1.02f, 0.06f}, 0.03f);   // magazine tube
    m.Box({0.5f, -0.06f}, {0.36f, 0.12f}, 0.08f);   // the pump
    m.Poly({{-0.9f, -0.06f}, {-0.68f, -0.06f}, {-0.82f, -0.6f}, {-1.06f, -0.56f}});
}
void DrawPistol(Mask& m) {
    m.Box({0.1f, 0.32f}, {0.9f, 0.2f}, 0.05f);   // slide
    // With their round ends the grooves reach from y 0.16 to 0.48, inside the slide's 0.12 to
    // 0.52, so its outline stays unbroken.
    for (float x : {-0.5f, -0.38f, -0.26f}) m.Line({x, 0.18f}, {x, 0.46f}, 0.04f, true);
    m.Box({0.1f, 0.06f}, {0.76f, 0.08f}, 0.02f);
    m.Poly({{-0.66f, 0.0f}, {-0.14f, 0.0f}, {-0.3f, -0.86f}, {-0.86f, -0.8f}});
    m.Ring({0.08f, -0.12f}, 0.14f, 0.07f);   // trigger guard
}
void DrawBattleRifle(Mask& m) {
    m.Poly({{-1.95f, 0.24f}, {-1.1f, 0.26f}, {-1.0f, 0.0f}, {-1.95f, -0.44f}});
    m.Box({-0.3f, 0.1f}, {0.74f, 0.22f}, 0.05f);
    m.Box({-0.3f, 0.42f}, {0.3f, 0.08f}, 0.03f);   // scope
    m.Box({-0.3f, 0.42f}, {0.06f, 0.14f});
    m.Box({1.0f, 0.12f}, {0.58f, 0.14f}, 0.05f);
    m.Box({1.82f, 0.14f}, {0.2f, 0.05f});
    m.Poly({{0.02f, -0.1f}, {0.38f, -0.1f}, {0.44f, -0.6f}, {0.08f, -0.62f}});   // short box magazine
    m.Poly({{-0.78f, -0.1f}, {-0.54f, -0.1f}, {-0.68f, -0.7f}, {-0.94f, -0.66f}});
}

// badge emblems, in the order of Badges::All()
void BadgeSwift(Mask& m) {
    // A stopwatch with a lightning hand.
    m.Ring({0, -0.1f}, 0.66f, 0.13f);
    m.Box({0, 0.72f}, {0.14f, 0.08f}, 0.03f);
    m.Line({0.5f, 0.5f}, {0.62f, 0.62f}, 0.12f);
    m.Poly({{0.06f, 0.36f}, {-0.22f, -0.14f}, {0.0f, -0.14f}, {-0.08f, -0.56f}, {0.24f, 0.0f}, {0.02f, 0.0f}});
}
void BadgeSidearm(Mask& m) {
    m.Box({0.14f, 0.3f}, {0.68f, 0.16f}, 0.04f);
    m.Poly({{-0.48f, 0.14f}, {-0.08f, 0.14f}, {-0.22f, -0.72f}, {-0.66f, -0.66f}});
    m.Ring({0.14f, 0.0f}, 0.12f, 0.06f);
}
void BadgeUntouched(Mask& m) { DrawShield(m); }
void BadgeBook(Mask& m) {
    // Handcuffs: two cuffs joined by a short chain.
    m.Ring({-0.44f, -0.12f}, 0.34f, 0.13f);
    m.Ring({0.44f, -0.12f}, 0.34f, 0.13f);
    m.Box({-0.44f, 0.28f}, {0.12f, 0.08f}, 0.03f);
    m.Box({0.44f, 0.28f}, {0.12f, 0.08f}, 0.03f);
    m.Ring({-0.12f, 0.44f}, 0.09f, 0.06f);
    m.Ring({0.12f, 0.44f}, 0.09f, 0.06f);
}
void BadgeMarksman(Mask& m) {
    m.Ring({0, 0}, 0.62f, 0.1f);
    m.Ring({0, 0}, 0.3f, 0.08f);
    // The round inner ends begin at 0.42 - 0.05 = 0.37, clear of the inner ring, which ends at
    // 0.34.
    for (float a : {0.0f, 90.0f, 180.0f, 270.0f}) m.Line(Dir(a) * 0.42f, Dir(a) * 0.9f, 0.1f);
    m.Circle({0, 0}, 0.08f);
}
void BadgeBreacher(Mask& m) {
    // A door blown open: a burst star.
    m.Poly(Star({0, 0}, 8, 0.9f, 0.42f, 11.25f));
    m.Poly(Star({0, 0}, 8, 0.5f, 0.24f), true);
    m.Circle({0, 0}, 0.14f);
}
void BadgeRescuer(Mask& m) {
    // A heart held in an open hand.
    m.Circle({-0.2f, 0.34f}, 0.24f);
    m.Circle({0.2f, 0.34f}, 0.24f);
    // Its upper corners meet the outlines of the two discs near x = ±0.43, so discs and triangle
    // merge into one heart.
    m.Poly({{-0.43f, 0.26f}, {0.43f, 0.26f}, {0, -0.2f}});
    m.Poly({{-0.86f, -0.1f},
            {-0.5f, -0.36f},
            {0.5f, -0.36f},
            {0.86f, -0.1f},
            {0.86f, -0.3f},
            {0.5f, -0.62f},
            {-0.5f, -0.62f},
            {-0.86f, -0.3f}});
}
void BadgeCloseQuarters(Mask& m) {
    // Three shotgun shells.
    for (float x : {-0.46f, 0.0f, 0.46f}) {
        m.Box({x, 0.1f}, {0.16f, 0.5f}, 0.08f);
        m.Box({x, -0.5f}, {0.19f, 0.12f}, 0.03f);
        // Wider than the shell, so the cut, from about -0.385 to -0.335, separates the case from
        // its base across the full width.
        m.Line({x - 0.2f, -0.36f}, {x + 0.2f, -0.36f}, 0.05f, true);
    }
}
void BadgeElite(Mask& m) {
    // Three chevrons of rank.
    for (int i = 0; i < 3; ++i) {
        // The centres are 0.5, 0.08 and -0.34. Each chevron is 0.22 thick at a pitch of 0.42,
        // which leaves 0.2 between them.
        float y = 0.5f - i * 0.42f;
        m.Poly({{-0.74f, y - 0.22f},
                {0, y + 0.2f},
                {0.74f, y - 0.22f},
                {0.74f, y - 0.44f},
                {0, y - 0.02f},
                {-0.74f, y - 0.44f}});
    }
}
void BadgeFlawless(Mask& m) {
    // A cut gem.
    m.Poly({{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.86f, 0.1f}, {0, -0.8f}, {-0.86f, 0.1f}});
    m.Line({-0.86f, 0.1f}, {0.86f, 0.1f}, 0.06f, true);
    m.Line({-0.2f, 0.1f}, {0, -0.8f}, 0.05f, true);
    m.Line({0.2f, 0.1f}, {0, -0.8f}, 0.05f, true);
    m.Line({-0.2f, 0.1f}, {0, 0.5f}, 0.05f, true);
    m.Line({0.2f, 0.1f}, {0, 0.5f}, 0.05f, true);
}

void DrawLaurel(Mask& m) {
    // Two branches round the lower two thirds of a circle, leaves pointing up along them.
    for (int side : {-1, 1}) {
        // The right branch mirrors the left: 180 - (-85) = 265 and 180 - 40 = 140. That leaves 10
        // degrees open at the bottom and 100 at the top.
        m.Arc({0, 0}, 0.84f, 0.05f, side < 0 ? 140 : -85, side < 0 ? 265 : 40);
        for (int i = 0; i < 7; ++i) {
            float a = side < 0 ? 262 - i * 20.0f : -82 + i * 20.0f;   // from the bottom upwards
            glm::vec2 at = Dir(a) * 0.84f;
            // The direction of climb along the circle: the left branch goes up with falling
            // angles, the right one with rising angles, hence the opposite quarter turns. The side
            // factor on the leaves' 28 degree tilt mirrors them in the same way.
            float tangent = a + (side < 0 ? -90.0f : 90.0f);
            glm::vec2 t = Dir(tangent);
            glm::vec2 n = Dir(a);
            m.Leaf(at + t * 0.05f + n * 0.07f, {0.13f, 0.05f}, tangent + side * 28);
            m.Leaf(at + t * 0.05f - n * 0.07f, {0.13f, 0.05f}, tangent - side * 28);
        }
    }
}

// One row of the sprite table. The name is the atlas key, and field is a pointer to the GameAssets
// member that receives the sprite, so adding a sprite takes one row, a draw function and a member.
struct Entry {
    const char* name;
    Draw draw;
    int width, height;
    Sprite* GameAssets::*field;
};
}   // namespace

SpriteAtlas& Atlas() {
    // Built on the first call and kept until the program ends; all callers get this same atlas.
    static SpriteAtlas atlas(1024, 4096);
    return atlas;
}

// May be called again, also for another record: its pointers then lead to the sprites already in
// the atlas. Changing a draw function has no effect until the program starts anew.
void Fill(GameAssets& a) {
    static bool drawn = false;
    SpriteAtlas& atlas = Atlas();
    const Entry single[] = {
        {"ring", DrawRing, RingPx, RingPx, &GameAssets::ring},
        {"ringThin", DrawRingThin, RingPx, RingPx, &GameAssets::ringThin},
        {"ringTicks", DrawRingTicks, RingPx, RingPx, &GameAssets::ringTicks},
        {"disc", DrawDisc, RingPx, RingPx, &GameAssets::disc},
        {"iconReload", DrawReload, IconPx, IconPx, &GameAssets::iconReload},
        {"iconFlash", DrawFlash, IconPx, IconPx, &GameAssets::iconFlash},
        {"iconFrag", DrawFrag, IconPx, IconPx, &GameAssets::iconFrag},
        {"iconSmoke", DrawSmoke, IconPx, IconPx, &GameAssets::iconSmoke},
        {"iconShout", DrawShout, IconPx, IconPx, &GameAssets::iconShout},
        {"iconBreach", DrawBreach, IconPx, IconPx, &GameAssets::iconBreach},
        {"iconCam", DrawCam, IconPx, IconPx, &GameAssets::iconCam},
        {"iconDisarm", DrawDisarm, IconPx, IconPx, &GameAssets::iconDisarm},
        {"iconTrap", DrawTrap, IconPx, IconPx, &GameAssets::iconTrap},
        {"iconSuppressor", DrawSuppressor, IconPx * 2, IconPx, &GameAssets::iconSuppressor},
        {"laurel", DrawLaurel, RingPx, RingPx, &GameAssets::laurel},
        {"iconDoor", DrawDoor, IconPx, IconPx, &GameAssets::iconDoor},
        {"iconKick", DrawKick, IconPx, IconPx, &GameAssets::iconKick},
        {"iconPause", DrawPause, IconPx, IconPx, &GameAssets::iconPause},
        {"iconBullet", DrawBullet, IconPx, IconPx, &GameAssets::iconBullet},
        {"iconShield", DrawShield, IconPx, IconPx, &GameAssets::iconShield},
        {"bracket", DrawBracket, 64, 64, &GameAssets::bracket},
        {"iconCredit", DrawCredit, IconPx, IconPx, &GameAssets::iconCredit},
        {"iconLock", DrawLock, IconPx, IconPx, &GameAssets::iconLock},
        {"iconAd", DrawAd, IconPx, IconPx, &GameAssets::iconAd},
        {"iconGear", DrawGear, IconPx, IconPx, &GameAssets::iconGear},
        {"iconHelp", DrawHelp, IconPx, IconPx, &GameAssets::iconHelp},
        {"iconClose", DrawClose, IconPx, IconPx, &GameAssets::iconClose},
        {"iconCrate", DrawCrate, IconPx, IconPx, &GameAssets::iconCrate},
        {"iconStar", DrawStar, IconPx, IconPx, &GameAssets::iconStar},
        {"iconOps", DrawOps, IconPx, IconPx, &GameAssets::iconOps},
        {"iconLoadout", DrawLoadout, IconPx, IconPx, &GameAssets::iconLoadout},
        {"iconStore", DrawStore, IconPx, IconPx, &GameAssets::iconStore},
        {"iconRecords", DrawRecords, IconPx, IconPx, &GameAssets::iconRecords},
    };
    // gunIcons takes this table's order, so moving a row changes which index holds which gun. The
    // badge table below works the same way.
    const std::pair<const char*, Draw> guns[] = {{"gunCarbine", DrawCarbine},
                                                 {"gunSmg", DrawSmg},
                                                 {"gunShotgun", DrawShotgun},
                                                 {"gunPistol", DrawPistol},
                                                 {"gunBattleRifle", DrawBattleRifle}};
    const std::pair<const char*, Draw> badges[] = {
        {"badgeSwift", BadgeSwift},         {"badgeSidearm", BadgeSidearm},
        {"badgeUntouched", BadgeUntouched}, {"badgeBook", BadgeBook},
        {"badgeMarksman", BadgeMarksman},   {"badgeBreacher", BadgeBreacher},
        {"badgeRescuer", BadgeRescuer},     {"badgeCloseQuarters", BadgeCloseQuarters},
        {"badgeElite", BadgeElite},         {"badgeFlawless", BadgeFlawless}};

    auto make = [&](const char* name, Draw draw, int w, int h) -> Sprite* {
        // After the first run the name alone finds the sprite; the draw function and the size go
        // unused.
        if (drawn) return atlas.Find(name);
        Mask m(w, h);
        draw(m);
        return atlas.Add(name, w, h, m.Rgba());
    };
    for (const Entry& e : single) a.*e.field = make(e.name, e.draw, e.width, e.height);
    // Without the clear, a second call on the same record would append the guns again after the
    // old ones.
    a.gunIcons.clear();
    for (auto [name, draw] : guns) a.gunIcons.push_back(make(name, draw, IconPx * 2, IconPx));
    a.badgeIcons.clear();
    for (auto [name, draw] : badges) a.badgeIcons.push_back(make(name, draw, IconPx, IconPx));

    if (!drawn) {
        SpritePaint::ImageRgba soft(RingPx, RingPx);
        // Centre 128 and radius 127: the disc stops one pixel short of the sprite's border.
        SpritePaint::SoftDisc(soft, RingPx * 0.5f, RingPx * 0.5f, RingPx * 0.5f - 1);
        atlas.Add("softDisc", soft.width, soft.height, soft.pixels);
        SpritePaint::ImageRgba fade(256, 8);
        // White whose alpha falls from left to right, taken at pixel centres: about 0.998 in
        // column 0 and 0.002 in column 255. All eight rows are alike.
        for (int y = 0; y < fade.height; ++y)
            for (int x = 0; x < fade.width; ++x) fade.Blend(x, y, 1, 1, 1, 1 - (x + 0.5f) / fade.width);
        atlas.Add("fadeH", fade.width, fade.height, fade.pixels);
    }
    // These two bypass make, so they are looked up on every call, the first included; the Add
    // calls above must have run by then.
    a.softDisc = atlas.Find("softDisc");
    a.fadeH = atlas.Find("fadeH");
    // Set last, because make and the block above both test it during the first run. Set any
    // earlier, the remaining sprites would be looked up without having been added.
    drawn = true;
}

}   // namespace SpriteArt
