/*
 * Builds a nine-colour palette from an outfit and paints it over the vertex colours of a clone,
 * which then replaces the mesh on the skin, so the original mesh keeps its colours for a later
 * clone.
 */
#include "game/actors/OperatorPaint.h"

#include <cmath>

#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/progression/Catalog.h"

namespace {
Color32 Scaled(Color32 c, float f) {
    // The cap comes before the narrowing: 200 times 1.38 rounds to 276 and is stored as 255, where
    // the bare cast would wrap to 20.
    auto ch = [f](uint8_t v) { return static_cast<uint8_t>(std::min(255L, std::lround(static_cast<float>(v) * f))); };
    return {ch(c.r), ch(c.g), ch(c.b), c.a};
}
}   // namespace

std::array<Color32, OperatorPaint::Slots> OperatorPaint::Palette(std::span<const uint32_t> colors) {
    std::array<Color32, Slots> p{};
    for (size_t i = 0; i < 6; ++i) {
        uint32_t rgb = i < colors.size() ? colors[i] : 0u;
        p[i] = Color32(static_cast<uint8_t>((rgb >> 16) & 0xff), static_cast<uint8_t>((rgb >> 8) & 0xff),
                       static_cast<uint8_t>(rgb & 0xff), 0);
    }
    p[6] = Scaled(p[0], 1.38f);
    p[7] = Scaled(p[0], 0.84f);
    p[8] = Scaled(p[0], 0.68f);
    return p;
}

std::unique_ptr<Mesh> OperatorPaint::Apply(SkinnedMeshRenderer* skin, std::span<const uint8_t> slots,
                                           const ItemDef* outfit) {
    if (!skin || !skin->sharedMesh || slots.empty() || !outfit || outfit->index == 0) return nullptr;
    auto copy = skin->sharedMesh->Clone(skin->sharedMesh->name + " (" + outfit->id + ")");
    if (copy->Colors().size() != slots.size()) return nullptr;   // the copy goes with it
    auto palette = Palette(outfit->colors);
    std::vector<Color32> colours = copy->Colors();
    for (size_t i = 0; i < colours.size(); ++i) {
        if (slots[i] >= Slots) continue;
        const Color32& c = palette[slots[i]];
        // Alpha stays the vertex's own, since the palette entries carry alpha 0.
        colours[i] = Color32(c.r, c.g, c.b, colours[i].a);
    }
    copy->SetColors(colours);
    // The skin gets a bare pointer, so the caller must keep the returned mesh alive for as long as
    // the skin uses it.
    skin->sharedMesh = copy.get();
    return copy;
}
