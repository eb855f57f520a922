#pragma once
// Small geometry shared by the canvas: an axis-aligned rectangle and a 2D affine map.
// Canvas units and screen pixels both have their origin at the bottom-left, y up.
#include <algorithm>
#include <glm/common.hpp>
#include <glm/vec2.hpp>

/// An axis-aligned rectangle: its lower-left corner and its size.
struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;

    static UiRect MinMax(glm::vec2 min, glm::vec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
    glm::vec2 Min() const { return {x, y}; }
    glm::vec2 Max() const { return {x + width, y + height}; }
    glm::vec2 Size() const { return {width, height}; }
    glm::vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    float XMax() const { return x + width; }
    float YMax() const { return y + height; }
    bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    bool Overlaps(const UiRect& o) const {
        return o.x < x + width && x < o.x + o.width && o.y < y + height && y < o.y + o.height;
    }
    /// The common part; zero-sized (never negative) when they do not meet.
    UiRect Intersect(const UiRect& o) const {
        glm::vec2 lo{std::max(x, o.x), std::max(y, o.y)};
        glm::vec2 hi{std::min(XMax(), o.XMax()), std::min(YMax(), o.YMax())};
        hi = glm::max(hi, lo);
        return MinMax(lo, hi);
    }
    bool operator==(const UiRect&) const = default;
};

/// p' = x·p.x + y·p.y + t: the local-to-screen map of a rect transform.
struct UiAffine {
    glm::vec2 x{1, 0}, y{0, 1}, t{0, 0};

    glm::vec2 Apply(glm::vec2 p) const { return x * p.x + y * p.y + t; }
    glm::vec2 ApplyVector(glm::vec2 v) const { return x * v.x + y * v.y; }
    UiAffine operator*(const UiAffine& o) const { return {ApplyVector(o.x), ApplyVector(o.y), Apply(o.t)}; }
    float Determinant() const { return x.x * y.y - y.x * x.y; }
    /// The inverse map; the identity's translation-free zero map when this one is singular.
    UiAffine Inverse() const {
        float d = Determinant();
        if (d == 0) return {{0, 0}, {0, 0}, {0, 0}};
        float k = 1.0f / d;
        UiAffine inv{{y.y * k, -x.y * k}, {-y.x * k, x.x * k}, {0, 0}};
        inv.t = -inv.ApplyVector(t);
        return inv;
    }
    bool AxisAligned() const { return x.y == 0 && y.x == 0; }
    /// The screen bounds of a local rectangle.
    UiRect Bounds(const UiRect& r) const {
        glm::vec2 a = Apply(r.Min()), b = Apply({r.XMax(), r.y}), c = Apply(r.Max()), d = Apply({r.x, r.YMax()});
        return UiRect::MinMax(glm::min(glm::min(a, b), glm::min(c, d)), glm::max(glm::max(a, b), glm::max(c, d)));
    }
    static UiAffine Translate(glm::vec2 p) { return {{1, 0}, {0, 1}, p}; }
    static UiAffine Scale(float s) { return {{s, 0}, {0, s}, {0, 0}}; }
};
