/*
 * Creates the laser's beam and dot materials and puts them into the record's empty fields. The
 * record gets raw pointers, while a static store owns the objects, so a later Fill reuses them. If
 * the additive shader is not found, both fields stay as they were.
 */
#include "game/assets/LaserArt.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "game/core/GameAssets.h"

namespace {
// Built once, kept for the process like the rest of the record.
struct Kept {
    std::unique_ptr<Material> beam, dot;
    std::unique_ptr<Texture> spot;
};
Kept& Store() {
    static Kept k;
    return k;
}

/// A bright core in a soft halo: the spot a laser makes on a wall.
std::unique_ptr<Texture> Spot() {
    const int n = 64;
    auto t = std::make_unique<Texture>(n, n, TextureFormat::RGBA8, true, "LaserSpot");
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Sampling at pixel centres keeps the spot symmetric; r is 0 in the middle and 1 at
            // the edge midpoints.
            float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
            float r = std::sqrt(dx * dx + dy * dy);
            // The core is full up to r 0.14 and gone at 0.22. Beyond it the halo rules: at r 0.5
            // it gives 0.125 * 0.55, an alpha of about 18.
            float core = std::clamp((0.22f - r) / 0.08f, 0.0f, 1.0f);
            float halo = std::clamp(1 - r, 0.0f, 1.0f);
            float a = std::max(core, halo * halo * halo * 0.55f);
            auto white = static_cast<uint8_t>(std::lround(255 * (0.7f + 0.3f * core)));
            t->SetPixel(x, y, {white, white, white, static_cast<uint8_t>(std::lround(a * 255))});
        }
    t->wrap = WrapMode::Clamp;
    t->Apply();
    return t;
}

}   // namespace

void LaserArt::Fill(GameAssets& a) {
    Kept& k = Store();
    const Shader* additive = Shader::Find("particleAdd");
    if (!a.fxLaser && additive) {
        if (!k.beam) k.beam = std::make_unique<Material>(additive, "Laser");
        k.beam->SetColor("_BaseColor", {1, 0.16f, 0.1f, 1});
        a.fxLaser = k.beam.get();
    }
    if (!a.fxLaserDot && additive) {
        if (!k.spot) k.spot = Spot();
        if (!k.dot) k.dot = std::make_unique<Material>(additive, "LaserDot");
        k.dot->SetTexture("_MainTex", k.spot.get());
        k.dot->SetColor("_BaseColor", {1, 0.23f, 0.17f, 1});
        a.fxLaserDot = k.dot.get();
    }
}
