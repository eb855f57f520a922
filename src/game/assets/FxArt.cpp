/*
 * Paints the effect textures in code and fills the empty effect entries of GameAssets with
 * materials and small meshes made from them. Painter functions turn a position in the picture into
 * a colour; Paint samples one for each texel, and Atlas puts four variants into one texture
 * through Paint. Fill hands every result to a static store that owns it, while GameAssets receives
 * plain pointers. Entries that are already set are left alone, so supplied assets win and a second
 * call on the same GameAssets makes nothing new. The shaders are looked up by name at the start of
 * Fill, so they have to be findable by then.
 */
#include "game/assets/FxArt.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/geometric.hpp>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/core/Noise.h"
#include "engine/core/Random.h"
#include "engine/render/Forge.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "game/core/GameAssets.h"

namespace {
constexpr float Pi = std::numbers::pi_v<float>;

// Sole owner of what Fill makes. The vectors may reallocate as they grow, but that moves only the
// unique_ptrs, so the raw pointers returned by Keep stay valid.
struct Kept {
    std::vector<std::unique_ptr<Texture>> textures;
    std::vector<std::unique_ptr<Material>> materials;
    std::vector<std::unique_ptr<Mesh>> meshes;
    Texture* Keep(std::unique_ptr<Texture> t) { return textures.emplace_back(std::move(t)).get(); }
    Material* Keep(std::unique_ptr<Material> m) { return materials.emplace_back(std::move(m)).get(); }
    Mesh* Keep(std::unique_ptr<Mesh> m) { return meshes.emplace_back(std::move(m)).get(); }
};
// A function-local static is created on first use and lasts until the program exits, so the
// pointers put into GameAssets outlive any one call of Fill.
Kept& Store() {
    static Kept k;
    return k;
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// The edges may be given in falling order, which turns the ramp round: Smooth(1, 0.25, r) is 0 at
// r = 1, 0.5 at 0.625 and 1 from 0.25 inwards. The painters use this to fade outwards. Equal edges
// would divide by zero.
float Smooth(float a, float b, float x) {
    float t = Clamp01((x - a) / (b - a));
    return t * t * (3 - 2 * t);
}
// Clamping comes first because painters may overshoot 0..1, and a raw cast would wrap or be
// undefined. 0.5 becomes 127.5 and rounds to 128.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255)); }

/// Fractal noise in [0, 1] from the shared gradient noise, `octaves` layers.
float Fbm(float x, float y, int octaves) {
    // Dividing by the summed weights keeps the range the same for any octave count; five layers
    // add up to 0.96875. The shifts and the factor 2.03 keep the layers' grids from lining up.
    // `octaves` must be at least 1, or this is 0 / 0.
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * Noise::Perlin(x, y);
        norm += amp;
        x = x * 2.03f + 17.1f;
        y = y * 2.03f + 5.3f;
        amp *= 0.5f;
    }
    return sum / norm;
}

/// A texture painted texel by texel: `paint(u, v)` in 0..1 (v up) gives the colour.
std::unique_ptr<Texture> Paint(const char* name, int w, int h, const std::function<glm::vec4(float, float)>& paint,
                               bool mipmaps = true) {
    auto t = std::make_unique<Texture>(w, h, TextureFormat::RGBA8, mipmaps, name);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Samples are taken at texel centres, so in a 32-wide texture the first u is 0.015625
            // and u never reaches 0 or 1. Row 0 is the lowest v.
            glm::vec4 c = paint((static_cast<float>(x) + 0.5f) / static_cast<float>(w),
                                (static_cast<float>(y) + 0.5f) / static_cast<float>(h));
            t->SetPixel(x, y, {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)});
        }
    // Clamping stops filtering at one border from picking up texels of the opposite one.
    t->wrap = WrapMode::Clamp;
    t->Apply();
    return t;
}

/// A soft round glow: a hot core in a falling halo.
glm::vec4 Glow(float u, float v, float core) {
    float r = glm::length(glm::vec2(u, v) * 2.0f - 1.0f);
    float halo = Clamp01(1 - r);
    // The larger of core and halo wins. With core 0.28 the glow is solid up to r 0.28, the core is
    // gone by 0.36, and at r 0.5 the halo leaves 0.25. Corners lie beyond r 1 and clamp to
    // nothing.
    float a = std::max(Smooth(core + 0.08f, core, r), halo * halo);
    return {1, 1, 1, a};
}

/// One puff of a 4 × 4 smoke sheet: a billowing blob whose edge is eaten by noise.
glm::vec4 SmokeCell(float u, float v, int cell, float density) {
    glm::vec2 p = glm::vec2(u, v) * 2.0f - 1.0f;
    float r = glm::length(p);
    // Each cell reads its own region of the noise, so the sixteen puffs differ. The shading below
    // swaps the two offsets so that its pattern does not follow the outline.
    float ox = 13.7f * static_cast<float>(cell), oy = 7.3f * static_cast<float>(cell);
    float n = Fbm(u * 3.2f + ox, v * 3.2f + oy, 5);
    // Noise moves the apparent radius by up to 0.45 either way. At r 0.625 a noise value of 0.5
    // gives half cover, while 1 pushes the radius to 1.075 and leaves a hole.
    float body = Smooth(1.0f, 0.25f, r + (n - 0.5f) * 0.9f);
    float a = body * Clamp01(0.35f + 1.1f * (n - 0.3f)) * density;
    float shade = 0.82f + 0.18f * Fbm(u * 5 + oy, v * 5 + ox, 3);
    return {shade, shade, shade, a};
}

glm::vec4 SheetOf(float u, float v, float density) {
    // Cells count from the lowest v upwards, unlike Atlas, which counts from the top. For u 0.6
    // and v 0.3 this gives column 2, row 1, cell 6, at local position (0.4, 0.2). The min keeps an
    // input of exactly 1 in the last cell.
    int cx = std::min(static_cast<int>(u * 4), 3), cy = std::min(static_cast<int>(v * 4), 3);
    return SmokeCell(u * 4 - static_cast<float>(cx), v * 4 - static_cast<float>(cy), cx + 4 * cy, density);
}

/// A rough chip or droplet: a disc with a ragged, anti-aliased edge.
glm::vec4 Chip(float u, float v) {
    glm::vec2 p = glm::vec2(u, v) * 2.0f - 1.0f;
    float ang = std::atan2(p.y, p.x);
    // Whole multiples of the angle make the outline close where atan2 jumps from π to −π. The edge
    // stays between 0.5 and 0.94, so the chip never touches the border.
    float edge = 0.72f + 0.14f * std::sin(ang * 3 + 0.6f) + 0.08f * std::sin(ang * 7 + 1.9f);
    float r = glm::length(p);
    float a = Smooth(edge, edge - 0.08f, r);
    float shade = 0.85f + 0.15f * (1 - r);
    return {shade, shade, shade, a};
}

/// A muzzle flash seen from the side and the front at once: a hot core and five uneven prongs.
glm::vec4 Muzzle(float u, float v) {
    glm::vec2 p = glm::vec2(u, v) * 2.0f - 1.0f;
    float r = glm::length(p);
    float ang = std::atan2(p.y, p.x);
    // |cos(2.5 · angle)| peaks every 72°, hence five prongs, and the 18th power thins them: 10°
    // off a peak only about 0.17 is left. The 3.1 term does not repeat over a full turn, but its
    // jump at ±π falls where the cosine is 0 and so stays hidden.
    float prong = std::pow(std::fabs(std::cos(ang * 2.5f)), 18.0f) * (0.75f + 0.25f * std::sin(ang * 3.1f + 1));
    float star = Clamp01(1 - r / (0.35f + 0.65f * prong));
    float core = Smooth(0.42f, 0.0f, r);
    float a = Clamp01(std::max(core, star * star * 1.2f));
    glm::vec3 hot{1, 0.97f, 0.85f}, warm{1, 0.62f, 0.22f};
    glm::vec3 c = glm::mix(warm, hot, Clamp01(core * 1.3f));
    return {c, a};
}

/// A streak along u (tail 0 → head 1), bright along its middle across v.
glm::vec4 Streak(float u, float v) {
    float across = 1 - std::fabs(v * 2 - 1);
    float a = Smooth(0.0f, 0.85f, u) * Smooth(0.0f, 0.7f, across);
    glm::vec3 c = glm::mix(glm::vec3(1, 0.6f, 0.25f), glm::vec3(1, 0.95f, 0.8f), Smooth(0.5f, 1.0f, across) * u);
    return {c, a};
}

/// A bullet hole of one kind in a 2 × 2 atlas cell: 0 plaster, 1 wood, 2 tile and metal, 3 fabric.
glm::vec4 Hole(float u, float v, int kind) {
    glm::vec2 p = glm::vec2(u, v) * 2.0f - 1.0f;
    float r = glm::length(p);
    float ang = std::atan2(p.y, p.x);
    float n = Fbm(u * 9 + 3.1f * static_cast<float>(kind), v * 9, 4);
    glm::vec3 dark{0.05f, 0.045f, 0.04f};
    switch (kind) {
    case 1: {   // wood: a dark bore in a splintered, grain-long rim
        // Shrinking x and stretching y before measuring makes the rim about 1.8 times longer along
        // x and 0.8 times as long along y. The bore uses the plain radius and stays round.
        glm::vec2 q{p.x * 0.55f, p.y * 1.25f};
        float rq = glm::length(q);
        float bore = Smooth(0.2f, 0.14f, r);
        float rim = Smooth(0.62f + 0.25f * n, 0.2f, rq) * 0.8f;
        glm::vec3 c = glm::mix(glm::vec3(0.33f, 0.22f, 0.12f), dark, bore);
        return {c, std::max(bore, rim * 0.85f)};
    }
    case 2: {   // tile or metal: a small dark pit, a bright chipped ring and radial cracks
        float pit = Smooth(0.16f, 0.1f, r);
        float ring = Smooth(0.34f, 0.2f, r) * (1 - pit);
        // |sin| of 3.5 times the angle peaks seven times a turn, and the 40th power leaves thin
        // lines. Adding noise to the angle bends them, and the last factor fades them out towards
        // r 0.95.
        float crack = std::pow(std::fabs(std::sin(ang * 3.5f + n * 4)), 40.0f) * Smooth(0.95f, 0.3f, r);
        glm::vec3 c = glm::mix(glm::vec3(0.75f, 0.74f, 0.72f), dark, pit + crack * 0.8f);
        return {c, Clamp01(pit + ring * 0.65f + crack * 0.9f)};
    }
    case 3: {   // fabric: a frayed dark tear
        float tear = Smooth(0.42f + 0.3f * (n - 0.5f), 0.15f, r);
        glm::vec3 c = glm::mix(glm::vec3(0.2f, 0.18f, 0.16f), dark, Smooth(0.3f, 0.1f, r));
        return {c, tear * 0.9f};
    }
    // Also catches any kind outside 1 to 3.
    default: {   // plaster and concrete: a bore in a pale, crumbled crater
        float bore = Smooth(0.2f, 0.13f, r);
        float crater = Smooth(0.7f + 0.25f * (n - 0.5f), 0.25f, r);
        glm::vec3 c = glm::mix(glm::vec3(0.62f, 0.6f, 0.56f), dark, bore + 0.35f * Smooth(0.45f, 0.2f, r));
        return {c, std::max(bore, crater * 0.75f)};
    }
    }
}

/// A blood stain of one of four shapes: a main splash, satellite drops and a darker rim.
glm::vec4 Stain(float u, float v, int kind, bool wet) {
    glm::vec2 p = glm::vec2(u, v) * 2.0f - 1.0f;
    float r = glm::length(p);
    float ang = std::atan2(p.y, p.x);
    float ko = 11.0f * static_cast<float>(kind);
    // Noise is read along a circle, not by the angle itself, so the outline joins up after a full
    // turn. The lobe count 5 + kind is whole for the same reason.
    float n = Fbm(std::cos(ang) * 1.6f + ko, std::sin(ang) * 1.6f + ko, 4);
    float edge = 0.42f + 0.42f * (n - 0.3f) + 0.06f * std::sin(ang * (5 + kind));
    float body = Smooth(edge + 0.03f, edge - 0.03f, r);
    // droplets thrown off the splash
    float drops = 0;
    // The generator is made afresh for every texel from a seed that depends on kind alone, so all
    // texels agree on the same nine drops. Wet and dry stains of one kind therefore share a shape.
    // Reordering the Range calls would change every stain.
    Rng rng(101 + kind);
    for (int i = 0; i < 9; ++i) {
        float a = rng.Range(0.0f, 2 * Pi);
        // The farthest drop ends at 0.9 + 0.07 + 0.015 = 0.985, still inside the unit circle that
        // Atlas keeps clear of the cell border.
        float d = rng.Range(0.55f, 0.9f);
        float s = rng.Range(0.025f, 0.07f);
        glm::vec2 c{std::cos(a) * d, std::sin(a) * d};
        drops = std::max(drops, Smooth(s + 0.015f, s - 0.015f, glm::length(p - c)));
    }
    float a = std::max(body, drops);
    float rim = Smooth(edge - 0.18f, edge, r) * body;
    float depth = 0.75f + 0.25f * Fbm(u * 7 + ko, v * 7, 3);
    glm::vec3 c = wet ? glm::vec3(0.42f, 0.02f, 0.03f) : glm::vec3(0.13f, 0.09f, 0.09f);
    c *= depth * (1 - 0.35f * rim);
    return {c, a * (wet ? 0.92f : 0.85f)};
}

/// 2 × 2 cells from one painter of (u, v, cell).
std::unique_ptr<Texture> Atlas(const char* name, int px, const std::function<glm::vec4(float, float, int)>& cellPaint) {
    return Paint(name, px, px, [&](float u, float v) {
        // Cell 0 is top left, 1 top right, 2 bottom left and 3 bottom right. For u 0.25 and v 0.75
        // the row is 0 and the local position (0.5, 0.5), the middle of cell 0.
        int cx = std::min(static_cast<int>(u * 2), 1), rowFromTop = std::min(static_cast<int>((1 - v) * 2), 1);
        float cu = u * 2 - static_cast<float>(cx);
        float cv = v * 2 - static_cast<float>(1 - rowFromTop);
        // keep a clear margin so mipmaps never bleed between cells
        glm::vec4 c = cellPaint((cu - 0.5f) * 1.08f + 0.5f, (cv - 0.5f) * 1.08f + 0.5f, cx + 2 * rowFromTop);
        // The 1.08 stretch pulls radius 1 in to about 0.963 of the cell, so shapes within it end
        // before this cut at 0.98.
        if (cu < 0.02f || cu > 0.98f || cv < 0.02f || cv > 0.98f) c.a = 0;
        return c;
    });
}

std::unique_ptr<Mesh> CasingMesh() {
    Forge f;
    f.Tint({200, 150, 62, 0});
    // standing along y: laid on the floor it turns 90° about x
    f.Cylinder({0, -0.022f, 0}, {0, 0.014f, 0}, 0.0048f, 0.0048f, 8, true, false);
    f.Cylinder({0, 0.014f, 0}, {0, 0.022f, 0}, 0.0048f, 0.0032f, 8, false, true);
    f.Tint({150, 105, 40, 0});
    f.Cylinder({0, -0.0235f, 0}, {0, -0.022f, 0}, 0.0052f, 0.0052f, 8, true, true);
    return f.ToMesh("Casing", false);
}

std::unique_ptr<Mesh> GrenadeMesh() {
    Forge f;
    // body: a rounded can, then the fuse head, the spoon along its side and the pull ring
    f.Tint({214, 214, 208, 0});
    f.Cylinder({0, -0.045f, 0}, {0, 0.035f, 0}, 0.031f, 0.031f, 12, true, false);
    f.Cylinder({0, 0.035f, 0}, {0, 0.045f, 0}, 0.031f, 0.024f, 12, false, true);
    f.Tint({110, 112, 108, 0});
    f.Cylinder({0, 0.045f, 0}, {0, 0.068f, 0}, 0.012f, 0.011f, 8, false, true);
    f.Box({0.018f, 0.02f, 0}, {0.008f, 0.09f, 0.014f}, 0.002f);
    f.Tint({160, 160, 150, 0});
    f.Cylinder({-0.012f, 0.062f, 0}, {-0.026f, 0.062f, 0}, 0.008f, 0.008f, 8, true, true);
    return f.ToMesh("Grenade", false);
}
}   // namespace

void FxArt::Fill(GameAssets& a) {
    Kept& k = Store();
    const Shader* alpha = Shader::Find("particle");
    const Shader* additive = Shader::Find("particleAdd");
    const Shader* decal = Shader::Find("decal");
    const Shader* lit = Shader::Find("lit");
    // Creates a material the store already owns. A null texture leaves _MainTex unset, as the
    // casing needs.
    auto material = [&](const Shader* shader, const char* name, Texture* tex, glm::vec4 colour) {
        Material* m = k.Keep(std::make_unique<Material>(shader, name));
        if (tex) m->SetTexture("_MainTex", tex);
        m->SetColor("_BaseColor", colour);
        return m;
    };

    if (!a.fxSpark) {
        Texture* t = k.Keep(Paint("FxSpark", 32, 32, [](float u, float v) { return Glow(u, v, 0.28f); }));
        a.fxSpark = material(additive, "FxSpark", t, {1.6f, 1.25f, 0.9f, 1});
    }
    if (!a.fxSmoke || !a.fxSmokeScreen) {
        Texture* sheet = k.Keep(Paint("FxSmokeSheet", 256, 256, [](float u, float v) { return SheetOf(u, v, 1); }));
        // Density 1.25 pushes alpha past 1, where Byte clamps it: whatever reached 0.8 in the
        // normal sheet is fully opaque here.
        Texture* dense =
            k.Keep(Paint("FxSmokeScreenSheet", 256, 256, [](float u, float v) { return SheetOf(u, v, 1.25f); }));
        if (!a.fxSmoke) a.fxSmoke = material(alpha, "FxSmoke", sheet, {1, 1, 1, 1});
        if (!a.fxSmokeScreen) a.fxSmokeScreen = material(alpha, "FxSmokeScreen", dense, {0.92f, 0.93f, 0.95f, 1});
    }
    if (!a.fxSolid) {
        Texture* t = k.Keep(Paint("FxChip", 32, 32, Chip));
        a.fxSolid = material(alpha, "FxSolid", t, {1, 1, 1, 1});
    }
    if (!a.fxGlowDim) {
        Texture* t = k.Keep(Paint("FxGlow", 32, 32, [](float u, float v) { return Glow(u, v, 0.1f); }));
        a.fxGlowDim = material(additive, "FxGlowDim", t, {0.5f, 0.47f, 0.4f, 1});
    }
    if (!a.fxTracer) {
        Texture* t = k.Keep(Paint("FxTracer", 64, 16, Streak));
        a.fxTracer = material(additive, "FxTracer", t, {1.8f, 1.5f, 1.1f, 1});
    }
    if (!a.fxMuzzle) {
        Texture* t = k.Keep(Paint("FxMuzzle", 128, 128, Muzzle));
        a.fxMuzzle = material(additive, "FxMuzzle", t, {1.4f, 1.25f, 1, 1});
    }
    if (!a.decalHole) {
        // The atlas cell is passed to Hole as its kind, so code that picks a cell picks the
        // surface: plaster, wood, tile and metal, then fabric.
        Texture* t = k.Keep(Atlas("DecalHoles", 256, Hole));
        a.decalHole = material(decal, "DecalHole", t, {1, 1, 1, 1});
    }
    if (!a.decalBloodWet) {
        Texture* t = k.Keep(Atlas("DecalBloodWet", 256, [](float u, float v, int c) { return Stain(u, v, c, true); }));
        a.decalBloodWet = material(decal, "DecalBloodWet", t, {1, 1, 1, 1});
    }
    if (!a.decalBlood) {
        Texture* t = k.Keep(Atlas("DecalBlood", 256, [](float u, float v, int c) { return Stain(u, v, c, false); }));
        a.decalBlood = material(decal, "DecalBlood", t, {1, 1, 1, 1});
    }
    if (!a.casingMaterial) {
        a.casingMaterial = material(lit, "Casing", nullptr, {1, 1, 1, 1});
        a.casingMaterial->SetFloat("_Smoothness", 0.55f);
        a.casingMaterial->SetFloat("_Emission", 0);
    }
    if (!a.casingMesh) a.casingMesh = k.Keep(CasingMesh());
    if (!a.grenadeMesh) a.grenadeMesh = k.Keep(GrenadeMesh());
    // Must come after the casing block, which guarantees a material to borrow. Sharing works
    // because it is white and untextured, leaving the colours to the tints in each mesh.
    if (!a.grenadeMat) a.grenadeMat = a.casingMaterial;
}
