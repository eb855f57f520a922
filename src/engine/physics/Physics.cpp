/*
 * Keeps the layer matrix as 32 rows of bits behind one function-local static, with bit b of row a
 * mirroring bit a of row b. Each real change raises the version, which worlds compare to learn
 * that their filters are stale.
 */
#include "engine/physics/Physics.h"

#include <array>

#include "engine/core/Assert.h"

namespace {
struct Matrix {
    std::array<uint32_t, 32> rows;
    uint32_t version = 1;
    Matrix() { rows.fill(Physics::AllLayers); }
};

Matrix& M() {
    static Matrix m;
    return m;
}

bool ValidLayer(int layer) { return layer >= 0 && layer < 32; }
}   // namespace

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    QB_ASSERT(ValidLayer(a) && ValidLayer(b), "layer out of range");
    if (!ValidLayer(a) || !ValidLayer(b)) return;
    auto& m = M();
    uint32_t before = m.rows[a];
    if (ignore) {
        m.rows[a] &= ~LayerBit(b);
        m.rows[b] &= ~LayerBit(a);
    } else {
        m.rows[a] |= LayerBit(b);
        m.rows[b] |= LayerBit(a);
    }
    // Both rows change together, so row a alone tells whether the pair changed. Repeating a call
    // leaves the version alone and spares every world a refresh.
    if (m.rows[a] != before) ++m.version;
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
    if (!ValidLayer(a) || !ValidLayer(b)) return false;
    return (M().rows[a] & LayerBit(b)) == 0;
}

uint32_t Physics::CollisionMask(int layer) { return ValidLayer(layer) ? M().rows[layer] : 0u; }

void Physics::ResetLayerCollisions() {
    auto& m = M();
    for (auto row : m.rows)
        if (row != AllLayers) {
            m.rows.fill(AllLayers);
            ++m.version;
            return;
        }
}

uint32_t Physics::MatrixVersion() { return M().version; }
