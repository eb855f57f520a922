/*
 * Holds a fixed table of furniture kinds and turns a placed item into boxes and cylinders in world
 * space. Build wraps the position, yaw and output list in a Parts object, takes width, depth and
 * height from the size it is given, and picks a branch by the kind's name. The branches and the
 * helpers for legs, cabinets, seats, beds, shelves and cars work in local coordinates, with the
 * floor at y 0 and the front towards +z, and Parts converts each shape as it is added. Nothing
 * here makes colliders: the result is appended shapes and, for a television, one screen.
 */
#include "Furniture.h"

#include <array>
#include <cmath>

namespace {
// Unpacks 0xRRGGBB into three floats from 0 to 1. For 0x8b6a48 the red byte is 0x8b, or 139, and
// 139 / 255 gives about 0.545.
constexpr glm::vec3 Hex(unsigned rgb) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
            static_cast<float>(rgb & 0xff) / 255.0f};
}

constexpr glm::vec3 kWood = Hex(0x8b6a48), kDarkWood = Hex(0x5a4131), kPaleWood = Hex(0xb89a74);
constexpr glm::vec3 kFabric = Hex(0x56657a), kLinen = Hex(0xe4dfd3), kMetal = Hex(0x9aa0a6);
constexpr glm::vec3 kDarkMetal = Hex(0x3b3f45), kCeramic = Hex(0xeeeeea), kStone = Hex(0xb3aea4);
constexpr glm::vec3 kGreen = Hex(0x4d6b3c), kRed = Hex(0x8c3b32);

using S = SurfaceKind;
// name, size (w, d, h), surface, blocks sight, solid, colour
const std::array kKinds = {
    FurnitureKind{"table", {1.6f, 0.9f, 0.76f}, S::Wood, false, true, kWood},
    FurnitureKind{"coffee_table", {1.1f, 0.6f, 0.42f}, S::Wood, false, true, kDarkWood},
    FurnitureKind{"desk", {1.4f, 0.7f, 0.76f}, S::Wood, false, true, kPaleWood},
    FurnitureKind{"chair", {0.5f, 0.5f, 0.9f}, S::Wood, false, true, kWood},
    FurnitureKind{"counter", {2.0f, 0.62f, 0.92f}, S::Tile, false, true, Hex(0xd7d1c4)},
    FurnitureKind{"sink_counter", {1.6f, 0.62f, 0.92f}, S::Tile, false, true, Hex(0xd7d1c4)},
    FurnitureKind{"island", {1.8f, 0.9f, 0.92f}, S::Tile, false, true, Hex(0x6b7d74)},
    FurnitureKind{"stove", {0.6f, 0.62f, 0.92f}, S::Metal, false, true, kMetal},
    FurnitureKind{"fridge", {0.75f, 0.7f, 1.85f}, S::Metal, true, true, Hex(0xdcdcd8)},
    FurnitureKind{"bed", {1.6f, 2.05f, 0.55f}, S::Fabric, false, true, Hex(0x7c8fa6)},
    FurnitureKind{"single_bed", {0.95f, 2.0f, 0.55f}, S::Fabric, false, true, Hex(0x9c7f6a)},
    FurnitureKind{"nightstand", {0.45f, 0.4f, 0.55f}, S::Wood, false, true, kDarkWood},
    FurnitureKind{"sofa", {2.1f, 0.9f, 0.85f}, S::Fabric, false, true, kFabric},
    FurnitureKind{"armchair", {0.9f, 0.85f, 0.85f}, S::Fabric, false, true, Hex(0x7a5a48)},
    FurnitureKind{"wardrobe", {1.2f, 0.6f, 2.1f}, S::Wood, true, true, kPaleWood},
    FurnitureKind{"bookshelf", {1.0f, 0.35f, 2.0f}, S::Wood, true, true, kWood},
    FurnitureKind{"dresser", {1.0f, 0.5f, 0.9f}, S::Wood, false, true, kDarkWood},
    FurnitureKind{"tv", {1.5f, 0.45f, 0.5f}, S::Wood, false, true, kDarkWood},
    FurnitureKind{"bathtub", {0.75f, 1.7f, 0.55f}, S::Tile, false, true, kCeramic},
    FurnitureKind{"toilet", {0.42f, 0.7f, 0.78f}, S::Tile, false, true, kCeramic},
    FurnitureKind{"vanity", {0.8f, 0.5f, 0.85f}, S::Tile, false, true, Hex(0x7d8a90)},
    FurnitureKind{"washer", {0.6f, 0.6f, 0.85f}, S::Metal, false, true, Hex(0xe8e8e6)},
    FurnitureKind{"car", {1.8f, 4.4f, 1.45f}, S::Metal, false, true, Hex(0x375a7f)},
    FurnitureKind{"workbench", {1.8f, 0.7f, 0.9f}, S::Wood, false, true, kPaleWood},
    FurnitureKind{"shelving", {1.2f, 0.5f, 1.9f}, S::Metal, true, true, kDarkMetal},
    FurnitureKind{"crate", {1.0f, 1.0f, 0.9f}, S::Wood, false, true, Hex(0xa07c4f)},
    FurnitureKind{"drum", {0.6f, 0.6f, 0.9f}, S::Metal, false, true, Hex(0x2f5d8c)},
    FurnitureKind{"locker", {0.5f, 0.5f, 1.9f}, S::Metal, true, true, Hex(0x6f7c70)},
    FurnitureKind{"filing_cabinet", {0.5f, 0.6f, 1.3f}, S::Metal, false, true, kMetal},
    FurnitureKind{"partition", {1.6f, 0.06f, 1.5f}, S::Fabric, false, true, Hex(0x7b8794)},
    FurnitureKind{"plant", {0.5f, 0.5f, 1.2f}, S::Plaster, false, true, kGreen},
    FurnitureKind{"hedge", {2.0f, 0.8f, 1.7f}, S::Fabric, true, true, kGreen},
    FurnitureKind{"bench", {1.6f, 0.45f, 0.45f}, S::Wood, false, true, kWood},
    FurnitureKind{"bin", {0.6f, 0.7f, 1.1f}, S::Metal, false, true, Hex(0x3f5a3f)},
    FurnitureKind{"pillar", {0.4f, 0.4f, 2.7f}, S::Concrete, true, true, Hex(0xc9c4ba)},
    FurnitureKind{"rug", {2.0f, 1.4f, 0.01f}, S::Fabric, false, false, kRed},
};

/// Collects one item's parts in its local frame and turns them into world shapes.
class Parts {
public:
    // Takes the position as plan x and z, and the yaw in degrees. The output list is held by
    // reference and only appended to, so shapes of earlier items stay in it and it must outlive
    // this object.
    Parts(glm::vec2 at, float yaw, std::vector<BakedShape>& out) : at_(at), yaw_(yaw), out_(out) {
        float r = glm::radians(yaw);
        // Yaw 0 looks along world +z and yaw 90 along +x. The right axis is the front turned a
        // quarter, so at yaw 90 the front is (1, 0) and the right is (0, -1). The baker's ItemBox
        // uses the same formulas, and the two must agree or an item's footprint would turn away
        // from its shapes.
        fwd_ = {std::sin(r), std::cos(r)};
        right_ = {std::cos(r), -std::sin(r)};
    }
    /// A box centred at local (x, y, z) of size (sx, sy, sz).
    void Box(glm::vec3 c, glm::vec3 s, glm::vec3 color, float bevel = 0.01f, float emission = 0) {
        BakedShape b;
        // Only the centre is moved into the world. The size stays in local axes and the yaw goes
        // along with the shape to turn it.
        b.center = World(c);
        b.size = s;
        b.yaw = yaw_;
        b.bevel = bevel;
        // The fourth colour component carries the emission, 0 for a surface that does not glow.
        b.color = glm::vec4(color, emission);
        out_.push_back(b);
    }
    /// A cylinder between two local points.
    void Cyl(glm::vec3 a, glm::vec3 b, float ra, float rb, glm::vec3 color, int seg = 12) {
        BakedShape s;
        s.kind = BakedShape::Kind::Cylinder;
        // Both end points are already turned into world space, so a cylinder needs no yaw of its
        // own.
        s.a = World(a);
        s.b = World(b);
        s.ra = ra;
        s.rb = rb;
        s.segments = seg;
        s.color = glm::vec4(color, 0);
        out_.push_back(s);
    }
    glm::vec3 World(glm::vec3 l) const {
        // The plan position uses local x and z only, and height passes through unchanged. An item
        // at (5, 5) with yaw 90 puts its local point (0, 1, 1) at world (6, 1, 5).
        glm::vec2 p = at_ + right_ * l.x + fwd_ * l.z;
        return {p.x, l.y, p.y};
    }

private:
    glm::vec2 at_, fwd_, right_;
    float yaw_;
    std::vector<BakedShape>& out_;
};

glm::vec3 Shade(glm::vec3 c, float f) { return glm::clamp(c * f, glm::vec3(0), glm::vec3(1)); }

void Legs(Parts& p, float w, float d, float h, float leg, glm::vec3 color) {
    // Each leg's centre lies one full leg width in from the edge, so its outer face is half a leg
    // in. With w 1.6 and leg 0.06 the centres are at 0.74 and the outer faces at 0.77, under a top
    // that ends at 0.8.
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f})
            p.Box({sx * (w / 2 - leg), h / 2, sz * (d / 2 - leg)}, {leg, h, leg}, color, 0.005f);
}

void Cabinet(Parts& p, float w, float d, float h, glm::vec3 body, glm::vec3 top) {
    p.Box({0, 0.05f, -0.02f}, {w - 0.04f, 0.1f, d - 0.08f}, Shade(body, 0.4f), 0);   // toe kick
    // The body fills the height between the 0.1 m toe kick and the 0.04 m top. At h 0.92 it is
    // centred at 0.49 and 0.78 high, so it runs from 0.10 to 0.88. Its front sits 25 mm behind d /
    // 2, which leaves room for handles and seams inside the footprint.
    p.Box({0, (h - 0.04f + 0.1f) / 2, -0.01f}, {w - 0.01f, h - 0.04f - 0.1f, d - 0.03f}, body, 0.005f);
    p.Box({0, h - 0.02f, 0}, {w, 0.04f, d}, top, 0.004f);
    // One door for each full 0.6 m of width, and at least one. A width of 2.0 gives 3 doors with
    // their centres at -0.667, 0 and 0.667; a width of 0.5 truncates to 0 and is raised to 1,
    // which also keeps the divisions below valid.
    int doors = std::max(1, static_cast<int>(w / 0.6f));
    for (int i = 0; i < doors; ++i) {
        float x = -w / 2 + (i + 0.5f) * w / doors;
        p.Box({x, h - 0.2f, d / 2 - 0.02f}, {0.12f, 0.015f, 0.02f}, kDarkMetal, 0.002f);   // handle
        // Seams lie between doors, so the first door draws none and n doors get n - 1 seams.
        if (i > 0)
            p.Box({-w / 2 + i * w / doors, (h + 0.06f) / 2, d / 2 - 0.025f}, {0.006f, h - 0.2f, 0.01f},
                  Shade(body, 0.7f), 0);
    }
}

void Seat(Parts& p, float w, float d, float h, glm::vec3 c, float arm) {
    // The seat height is fixed, and only the backrest takes up what h leaves above it. With h 0.85
    // the back runs from 0.42 to 0.85, while the arms end at 0.62 whatever h is.
    float seatH = 0.42f;
    p.Box({0, 0.06f, 0}, {w - 0.06f, 0.12f, d - 0.06f}, kDarkWood, 0.01f);
    p.Box({0, (seatH + 0.12f) / 2, 0.04f}, {w - 2 * arm, seatH - 0.12f, d - 0.08f}, c, 0.04f);
    p.Box({0, (seatH + h) / 2, -d / 2 + 0.12f}, {w - 2 * arm, h - seatH, 0.24f}, Shade(c, 0.9f), 0.05f);
    for (float s : {-1.0f, 1.0f}) p.Box({s * (w / 2 - arm / 2), 0.31f, 0}, {arm, 0.62f, d}, Shade(c, 0.85f), 0.04f);
    // Cushions share the width between the arms. A sofa 2.1 wide with arms of 0.2 has 1.7 left,
    // which gives 2 cushions of 0.85; an armchair has 0.58 left, which truncates to 0 and is
    // raised to 1.
    int cushions = std::max(1, static_cast<int>((w - 2 * arm) / 0.6f));
    float cw = (w - 2 * arm) / cushions;
    for (int i = 0; i < cushions; ++i)
        p.Box({-w / 2 + arm + (i + 0.5f) * cw, seatH + 0.05f, 0.05f}, {cw - 0.03f, 0.1f, d - 0.3f}, Shade(c, 1.1f),
              0.04f);
}

void Bed(Parts& p, float w, float d, float h, glm::vec3 c) {
    // The frame, mattress and headboard have fixed heights, and h places only the blanket and
    // pillows. At h 0.55 the blanket starts at 0.525, just above the mattress top at 0.52. The
    // head of the bed is at local -z, so the foot points to the front.
    p.Box({0, 0.15f, 0}, {w, 0.3f, d}, kDarkWood, 0.02f);
    p.Box({0, 0.41f, 0.02f}, {w - 0.06f, 0.22f, d - 0.08f}, kLinen, 0.05f);
    p.Box({0, h + 0.005f, d * 0.16f}, {w - 0.02f, 0.06f, d * 0.62f}, c, 0.03f);   // blanket
    int pillows = w > 1.2f ? 2 : 1;
    for (int i = 0; i < pillows; ++i)
        p.Box({-w / 2 + (i + 0.5f) * w / pillows, h + 0.04f, -d / 2 + 0.3f}, {w / pillows - 0.14f, 0.12f, 0.36f},
              Hex(0xf4f1ea), 0.05f);
    p.Box({0, 0.5f, -d / 2 + 0.04f}, {w + 0.04f, 1.0f, 0.08f}, kDarkWood, 0.02f);   // headboard
}

void Shelves(Parts& p, float w, float d, float h, glm::vec3 c, bool books) {
    for (float s : {-1.0f, 1.0f}) p.Box({s * (w / 2 - 0.02f), h / 2, 0}, {0.04f, h, d}, c, 0.005f);
    p.Box({0, h / 2, -d / 2 + 0.01f}, {w - 0.08f, h, 0.02f}, Shade(c, 0.7f), 0);
    // A height of 1.9 gives 4 levels of 0.46 m each. The loop below includes both ends, so there
    // are 5 boards at 0.03, 0.49, 0.95, 1.41 and 1.87, and the top board carries nothing.
    int levels = std::max(2, static_cast<int>(h / 0.4f));
    static constexpr std::array<unsigned, 6> kSpines = {0x8c3b32, 0x2f5d8c, 0x4d6b3c, 0xc9a24a, 0x5b4a6e, 0xd9d2c4};
    for (int i = 0; i <= levels; ++i) {
        float y = 0.03f + i * (h - 0.06f) / levels;
        p.Box({0, y, 0}, {w - 0.08f, 0.03f, d - 0.02f}, c, 0.004f);
        if (i == levels) continue;
        float shelfGap = (h - 0.06f) / levels;
        if (books) {
            float x = -w / 2 + 0.08f;
            for (int k = 0; x < w / 2 - 0.2f; ++k) {
                // Book widths, heights and colours come from the shelf and book numbers instead of
                // a random source, so one size always bakes to the same shapes. On the first shelf
                // the widths run 0.06, 0.18, 0.14, 0.10 and then repeat.
                float bw = 0.06f + 0.04f * static_cast<float>((i * 7 + k * 3) % 4);
                float bh = shelfGap * (0.55f + 0.08f * static_cast<float>((i + k) % 4));
                p.Box({x + bw / 2, y + 0.015f + bh / 2, 0.0f}, {bw - 0.01f, bh, d * 0.7f},
                      Hex(kSpines[(i * 5 + k) % kSpines.size()]), 0.003f);
                // Every fifth book is followed by a 0.12 m gap. The width added is always at least
                // 0.06, so the loop ends.
                x += bw + (k % 5 == 4 ? 0.12f : 0.0f);
            }
        } else if (i % 2 == 0) {
            // Even levels get one box on the left half. Its centre is 0.3 of the gap above the
            // board's top face and its height 0.6 of the gap, so it rests on the board.
            p.Box({-w / 4, y + 0.015f + shelfGap * 0.3f, 0}, {w * 0.35f, shelfGap * 0.6f, d * 0.8f}, Hex(0xa07c4f),
                  0.01f);
        }
    }
}

void Car(Parts& p, float w, float d, float h, glm::vec3 c) {
    p.Box({0, 0.55f, 0}, {w, 0.62f, d}, c, 0.12f);
    // The cabin fills the height between the top of the body, at 0.55 + 0.31 = 0.86, and h, so h
    // has to be above 0.86 for it to have a positive height.
    p.Box({0, (0.86f + h) / 2, -0.15f}, {w - 0.16f, h - 0.86f, d * 0.48f}, Hex(0x25303b), 0.1f);   // cabin glass
    p.Box({0, h - 0.02f, -0.15f}, {w - 0.22f, 0.05f, d * 0.42f}, c, 0.03f);                        // roof
    // The axles run along local x. At width 1.8 a wheel spans 0.80 to 0.91, so it shows 1 cm
    // outside the body, and a radius of 0.32 about a centre at 0.33 leaves it 1 cm above the
    // floor.
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f})
            p.Cyl({sx * (w / 2 - 0.1f), 0.33f, sz * (d / 2 - 0.75f)},
                  {sx * (w / 2 + 0.01f), 0.33f, sz * (d / 2 - 0.75f)}, 0.32f, 0.32f, Hex(0x1d1d1f), 14);
    // Only the +z end gets headlights, which marks the car's front; their emission of 0.4 makes
    // them glow.
    for (float sx : {-1.0f, 1.0f})
        p.Box({sx * (w / 2 - 0.25f), 0.7f, d / 2}, {0.3f, 0.12f, 0.02f}, Hex(0xf2eed8), 0.01f, 0.4f);
}
}   // namespace

const FurnitureKind* Furniture::Find(std::string_view name) {
    // The match is exact and case-sensitive. The pointer leads into the static table, so callers
    // can keep it and must not free it.
    for (auto& k : kKinds)
        if (name == k.name) return &k;
    return nullptr;
}

std::string Furniture::Names() {
    std::string s;
    for (auto& k : kKinds) s += (s.empty() ? "" : ", ") + std::string(k.name);
    return s;
}

void Furniture::Build(const FurnitureKind& kind, glm::vec2 at, float yaw, glm::vec3 size, glm::vec3 c,
                      std::vector<BakedShape>& shapes, std::vector<BakedTv>& tvs) {
    // The size passed in may differ from the kind's default, so the branches scale from w, d and h
    // and not from kind.size. Parts such as lamps, taps and monitors may reach above h; the baker
    // builds its collider from the size alone, so they are not solid.
    Parts p(at, yaw, shapes);
    float w = size.x, d = size.y, h = size.z;
    std::string_view n = kind.name;
    if (n == "table" || n == "coffee_table") {
        p.Box({0, h - 0.025f, 0}, {w, 0.05f, d}, c, 0.01f);
        Legs(p, w, d, h - 0.05f, 0.06f, Shade(c, 0.8f));
    } else if (n == "desk" || n == "workbench") {
        p.Box({0, h - 0.025f, 0}, {w, 0.05f, d}, c, 0.008f);
        // The side panels stop at h - 0.05, exactly under the 0.05 m top.
        for (float s : {-1.0f, 1.0f})
            p.Box({s * (w / 2 - 0.03f), (h - 0.05f) / 2, 0}, {0.04f, h - 0.05f, d - 0.04f}, Shade(c, 0.85f), 0.004f);
        p.Box({0, h * 0.55f, -d / 2 + 0.04f}, {w - 0.1f, h * 0.5f, 0.02f}, Shade(c, 0.75f), 0);
        if (n == "workbench") {
            p.Box({0, 0.15f, 0}, {w - 0.1f, 0.03f, d - 0.1f}, Shade(c, 0.8f), 0);
            p.Box({w * 0.25f, h + 0.08f, 0}, {0.35f, 0.16f, 0.25f}, Hex(0xb03a2e), 0.01f);   // tool box
        } else {
            // The monitor stands towards -z with the keyboard in front of it, so the sitter's
            // place is on the +z side.
            p.Box({-w * 0.2f, h + 0.12f, -d * 0.2f}, {0.5f, 0.3f, 0.03f}, Hex(0x1e2226), 0.005f, 0.15f);   // monitor
            p.Box({-w * 0.2f, h + 0.01f, d * 0.12f}, {0.42f, 0.02f, 0.14f}, Hex(0x2a2d31), 0.003f);        // keyboard
        }
    } else if (n == "chair") {
        p.Box({0, 0.46f, 0}, {w, 0.05f, d}, c, 0.01f);
        Legs(p, w, d, 0.44f, 0.04f, Shade(c, 0.8f));
        p.Box({0, (0.48f + h) / 2, -d / 2 + 0.03f}, {w, h - 0.48f, 0.04f}, c, 0.01f);
    } else if (n == "counter" || n == "sink_counter" || n == "island") {
        // The item's colour goes to the worktop of a wall counter but to the body of an island, so
        // an authored colour changes a different part on each.
        Cabinet(p, w, d, h, n == "island" ? c : Hex(0xeae6dc), n == "island" ? kStone : c);
        if (n == "sink_counter") {
            p.Box({0, h + 0.002f, 0.02f}, {0.6f, 0.01f, 0.4f}, Hex(0x8f969c), 0.01f);
            p.Cyl({0, h, -d / 2 + 0.08f}, {0, h + 0.3f, -d / 2 + 0.08f}, 0.015f, 0.015f, kMetal, 8);
        }
    } else if (n == "stove") {
        p.Box({0, (h - 0.02f) / 2, 0}, {w, h - 0.02f, d}, c, 0.01f);
        p.Box({0, h - 0.01f, 0}, {w, 0.02f, d}, Hex(0x1c1d1f), 0.005f);
        for (float sx : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f})
                p.Cyl({sx * w / 4, h, sz * d / 4}, {sx * w / 4, h + 0.012f, sz * d / 4}, 0.08f, 0.08f, Hex(0x3a3b3e),
                      12);
        p.Box({0, h * 0.45f, d / 2 + 0.005f}, {w - 0.1f, h * 0.5f, 0.01f}, Hex(0x26282b), 0.005f);   // oven door
    } else if (n == "fridge" || n == "washer") {
        p.Box({0, h / 2, 0}, {w, h, d}, c, 0.03f);
        if (n == "fridge") {
            // The dark line at 0.62 of the height splits the front into two doors, and each gets
            // its own handle: at 1.85 m the line is at 1.15, with handles centred at 1.39 and
            // 0.74.
            p.Box({0, h * 0.62f, d / 2 + 0.004f}, {w - 0.04f, 0.01f, 0.008f}, Shade(c, 0.6f), 0);
            p.Box({w / 2 - 0.08f, h * 0.75f, d / 2 + 0.02f}, {0.025f, 0.3f, 0.03f}, kMetal, 0.005f);
            p.Box({w / 2 - 0.08f, h * 0.4f, d / 2 + 0.02f}, {0.025f, 0.2f, 0.03f}, kMetal, 0.005f);
        } else {
            p.Cyl({0, h * 0.45f, d / 2}, {0, h * 0.45f, d / 2 + 0.03f}, 0.2f, 0.2f, Hex(0x4b5560), 18);
            p.Box({0, h - 0.06f, d / 2 - 0.01f}, {w - 0.06f, 0.08f, 0.02f}, Hex(0xc9ccd0), 0.005f);
        }
    } else if (n == "bed" || n == "single_bed") {
        Bed(p, w, d, h, c);
    } else if (n == "nightstand" || n == "dresser") {
        p.Box({0, h / 2, 0}, {w, h, d}, c, 0.01f);
        int drawers = n == "dresser" ? 3 : 2;
        for (int i = 0; i < drawers; ++i) {
            // Drawer fronts divide the height evenly, less a 4 cm gap. A dresser of 0.9 has
            // centres at 0.15, 0.45 and 0.75 and fronts 0.26 high.
            float y = (i + 0.5f) * h / drawers;
            p.Box({0, y, d / 2 + 0.004f}, {w - 0.06f, h / drawers - 0.04f, 0.01f}, Shade(c, 1.15f), 0.003f);
            p.Box({0, y, d / 2 + 0.015f}, {0.12f, 0.015f, 0.015f}, kMetal, 0.002f);
        }
        if (n == "nightstand") p.Cyl({0, h, 0}, {0, h + 0.35f, 0}, 0.1f, 0.06f, Hex(0xefe2c4), 12);   // lamp
    } else if (n == "sofa" || n == "armchair") {
        Seat(p, w, d, h, c, n == "sofa" ? 0.2f : 0.16f);
    } else if (n == "wardrobe" || n == "locker" || n == "filing_cabinet") {
        p.Box({0, h / 2, 0}, {w, h, d}, c, 0.01f);
        if (n == "filing_cabinet") {
            for (int i = 0; i < 4; ++i) {
                float y = (i + 0.5f) * h / 4;
                p.Box({0, y, d / 2 + 0.004f}, {w - 0.05f, h / 4 - 0.03f, 0.01f}, Shade(c, 1.1f), 0.003f);
                p.Box({0, y + 0.08f, d / 2 + 0.015f}, {0.14f, 0.02f, 0.02f}, kDarkMetal, 0.002f);
            }
        } else {
            int doors = n == "locker" ? 1 : 2;
            for (int i = 0; i < doors; ++i) {
                float x = -w / 2 + (i + 0.5f) * w / doors;
                p.Box({x, h / 2, d / 2 + 0.004f}, {w / doors - 0.03f, h - 0.06f, 0.01f}, Shade(c, 1.08f), 0.003f);
                // Handles of a double door sit on its inner edges. With w 1.2 the door centres are
                // at -0.3 and 0.3 and the shift is 0.23, giving handles at -0.07 and 0.07. A
                // single locker door has its handle on the left, at -0.18 for a width of 0.5.
                p.Box({x + (i == 0 && doors == 2 ? 1.0f : -1.0f) * (w / doors / 2 - 0.07f), h * 0.52f, d / 2 + 0.02f},
                      {0.02f, 0.2f, 0.02f}, kDarkMetal, 0.003f);
                if (n == "locker")
                    for (int v = 0; v < 4; ++v)
                        p.Box({x, h - 0.2f - v * 0.05f, d / 2 + 0.011f}, {w * 0.5f, 0.012f, 0.004f}, Shade(c, 0.6f), 0);
            }
        }
    } else if (n == "bookshelf" || n == "shelving") {
        Shelves(p, w, d, h, c, n == "bookshelf");
    } else if (n == "tv") {
        Cabinet(p, w, d, h, c, Shade(c, 0.8f));
        // The screen takes 85 percent of the cabinet's width but no more than 1.25 m. A cabinet of
        // 1.5 would give 1.275, so the cap applies and the height is 1.25 * 0.56 = 0.70.
        glm::vec2 screen{std::min(w * 0.85f, 1.25f), std::min(w * 0.85f, 1.25f) * 0.56f};
        p.Box({0, h + 0.03f, -0.05f}, {0.3f, 0.06f, 0.2f}, Hex(0x1b1c1e), 0.01f);
        p.Box({0, h + 0.06f + screen.y / 2, -0.05f}, {screen.x + 0.04f, screen.y + 0.04f, 0.05f}, Hex(0x141517), 0.01f);
        BakedTv tv;
        // The panel is 0.05 deep about z -0.05, so its front face is at -0.025. The picture is put
        // at -0.02, 5 mm in front, where the panel cannot hide it. The position must be in world
        // space because the screen is stored apart from the shapes.
        tv.center = p.World({0, h + 0.06f + screen.y / 2, -0.05f + 0.03f});
        tv.yaw = yaw;
        tv.size = screen;
        tvs.push_back(tv);
    } else if (n == "bathtub") {
        p.Box({0, h / 2, 0}, {w, h, d}, c, 0.04f);
        p.Box({0, h - 0.005f, 0}, {w - 0.14f, 0.012f, d - 0.14f}, Hex(0xbcc9cf), 0.02f);
    } else if (n == "toilet") {
        p.Cyl({0, 0, 0.08f}, {0, 0.4f, 0.08f}, 0.16f, 0.19f, c, 14);
        p.Box({0, 0.58f, -d / 2 + 0.1f}, {w, 0.4f, 0.18f}, c, 0.03f);
    } else if (n == "vanity") {
        Cabinet(p, w, d, h, c, kCeramic);
        p.Cyl({0, h - 0.02f, 0.02f}, {0, h + 0.01f, 0.02f}, 0.18f, 0.2f, Hex(0xf7f7f5), 16);
        p.Box({0, h + 0.5f, -d / 2 + 0.01f}, {w * 0.8f, 0.6f, 0.02f}, Hex(0xaec4cc), 0.005f, 0.1f);   // mirror
    } else if (n == "car") {
        Car(p, w, d, h, c);
    } else if (n == "crate") {
        p.Box({0, h / 2, 0}, {w, h, d}, c, 0.02f);
        for (float y : {0.15f, h - 0.15f}) p.Box({0, y, 0}, {w + 0.01f, 0.08f, d + 0.01f}, Shade(c, 0.75f), 0.005f);
    } else if (n == "drum") {
        // The width alone sets the diameter, so the depth has no effect on a drum's shapes.
        p.Cyl({0, 0, 0}, {0, h, 0}, w / 2, w / 2, c, 16);
        for (float y : {h * 0.33f, h * 0.66f})
            p.Cyl({0, y - 0.015f, 0}, {0, y + 0.015f, 0}, w / 2 + 0.01f, w / 2 + 0.01f, Shade(c, 0.7f), 16);
    } else if (n == "partition") {
        p.Box({0, h / 2, 0}, {w, h, d}, c, 0.01f);
        p.Box({0, h - 0.01f, 0}, {w + 0.02f, 0.02f, d + 0.02f}, kMetal, 0.004f);
    } else if (n == "plant") {
        p.Cyl({0, 0, 0}, {0, 0.4f, 0}, w * 0.3f, w * 0.38f, Hex(0x9a5b3c), 12);
        // The foliage starts at 0.35, inside the 0.4 m pot, so no gap shows between them.
        p.Cyl({0, 0.35f, 0}, {0, h, 0}, w * 0.5f, w * 0.22f, c, 10);
    } else if (n == "hedge") {
        p.Box({0, h / 2, 0}, {w, h, d}, c, 0.12f);
    } else if (n == "bench") {
        p.Box({0, h - 0.03f, 0}, {w, 0.06f, d}, c, 0.01f);
        for (float s : {-1.0f, 1.0f})
            p.Box({s * (w / 2 - 0.12f), (h - 0.06f) / 2, 0}, {0.08f, h - 0.06f, d - 0.06f}, kDarkMetal, 0.005f);
    } else if (n == "bin") {
        p.Box({0, (h - 0.06f) / 2, 0}, {w, h - 0.06f, d}, c, 0.03f);
        p.Box({0, h - 0.03f, 0.01f}, {w + 0.02f, 0.06f, d + 0.04f}, Shade(c, 0.8f), 0.02f);
    } else if (n == "pillar") {
        p.Box({0, h / 2, 0}, {w, h, d}, c, 0.01f);
    } else if (n == "rug") {
        // The rug keeps a fixed thickness whatever h is. The inner field starts at 0.012, exactly
        // on top of the 0.012 m base, and its 2 mm height keeps the two faces from coinciding.
        p.Box({0, 0.006f, 0}, {w, 0.012f, d}, c, 0.002f);
        p.Box({0, 0.013f, 0}, {w - 0.2f, 0.002f, d - 0.2f}, Shade(c, 1.25f), 0);
    } else {
        // A kind in the table without a branch of its own still gets a plain block of its size and
        // colour.
        p.Box({0, h / 2, 0}, {w, h, d}, c, 0.01f);
    }
}
