#pragma once
// Recolours the operator's body by outfit: every vertex carries a paint-slot byte, and slots
// 0..8 take the outfit's palette (its six colours and three shades of the first).
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "engine/render/Color.h"

class Mesh;
class SkinnedMeshRenderer;
struct ItemDef;

class OperatorPaint {
public:
    OperatorPaint() = delete;

    static constexpr int Slots = 9;

    /// Entries 0..5: the six 0xRRGGBB colours (alpha 0; a missing one is black); 6, 7, 8: entry 0
    /// scaled by 1.38, 0.84 and 0.68 (clamped, alpha kept).
    static std::array<Color32, Slots> Palette(std::span<const uint32_t> colors);

    /// A recoloured copy of the skin's mesh, which becomes the skin's mesh; the caller owns it.
    /// Null, and nothing changed, when the skin, its mesh, the slots or the outfit is missing,
    /// when the outfit's index is 0 (the model's own colours), or when the slots do not match
    /// the mesh's vertex colours one for one. Slot bytes of 9 and more keep their colour.
    static std::unique_ptr<Mesh> Apply(SkinnedMeshRenderer* skin, std::span<const uint8_t> slots,
                                       const ItemDef* outfit);
};
