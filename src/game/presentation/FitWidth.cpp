/*
 * Remembers the last text and width, and on a change measures again at the designed size, so a
 * label can grow back as well as shrink.
 */
#include "game/presentation/FitWidth.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace {
bool Approximately(float a, float b) {
    return std::abs(b - a) <
           std::max(1e-6f * std::max(std::abs(a), std::abs(b)), std::numeric_limits<float>::epsilon());
}
}   // namespace

void FitWidth::Awake() {
    if (!text) text = GetComponent<Label>();
}

void FitWidth::LateUpdate() {
    if (!text) text = GetComponent<Label>();
    RectTransform* r = text ? text->Rect() : nullptr;
    if (!r) return;
    float w = r->Rect().width;
    if (text->Text() == fitted && Approximately(w, width)) return;
    if (size <= 0) size = text->FontSize();
    fitted = text->Text();
    width = w;
    if (text->AutoSize() || text->WordWrap() || w <= 0 || fitted.empty()) return;
    text->SetFontSize(size);
    float preferred = text->PreferredSize().x;
    // At size 40 with 200 preferred, a box of 150 gives 30; a box of 100 would give 20 and is held
    // at 24.
    if (w < preferred) text->SetFontSize(std::max(size * 0.6f, size * w / preferred));
}
