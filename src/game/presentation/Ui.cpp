/*
 * Creates the rect-transform nodes, images and labels of a canvas and works out the scales that
 * size them. Img and Text start from Node and pass its null result on, and Place and Fill accept
 * null, so one failed step runs harmlessly through a chain of calls. ControlScale builds on Dpi,
 * whose command-line value is parsed once and kept in static fields.
 */
#include "game/presentation/Ui.h"

#include <algorithm>
#include <charconv>

#include "engine/core/CommandLine.h"
#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "game/presentation/FitWidth.h"

RectTransform* Ui::Node(::Node* parent, std::string name) {
    QB_ASSERT(parent && parent->GetScene(), "Ui::Node needs a parent in a scene");
    // Repeats the asserted condition, so that where the assert does not stop the program the
    // caller gets null rather than a dereferenced null parent.
    if (!parent || !parent->GetScene()) return nullptr;
    ::Node* n = parent->GetScene()->CreateNode(std::move(name), parent);
    n->SetParent(parent, false);
    return n->AddComponent<RectTransform>();
}

RectTransform* Ui::Node(RectTransform* parent, std::string name) {
    return Node(parent ? parent->NodePtr() : nullptr, std::move(name));
}

RectTransform* Ui::Place(RectTransform* r, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 pos, glm::vec2 size) {
    if (!r) return r;
    r->SetAnchors(anchor, anchor);
    r->SetPivot(pivot);
    r->SetAnchoredPosition(pos);
    r->SetSizeDelta(size);
    return r;
}

RectTransform* Ui::Fill(RectTransform* r) {
    if (!r) return r;
    r->SetAnchors({0, 0}, {1, 1});
    r->SetOffsetMin({0, 0});
    r->SetOffsetMax({0, 0});
    return r;
}

Image* Ui::Img(RectTransform* parent, std::string name, const Sprite* sprite, glm::vec4 color) {
    RectTransform* r = Node(parent, std::move(name));
    if (!r) return nullptr;
    auto* img = r->GetNode().AddComponent<Image>();
    img->sprite = sprite;
    img->color = color;
    img->raycastTarget = false;
    return img;
}

Label* Ui::Text(RectTransform* parent, std::string name, Font* font, float size, glm::vec4 color, TextAlign align,
                std::string_view value) {
    RectTransform* r = Node(parent, std::move(name));
    if (!r) return nullptr;
    auto* label = r->GetNode().AddComponent<Label>();
    label->SetFont(font);
    label->SetFontSize(size);
    label->color = color;
    label->SetAlignment(align);
    label->SetText(value);
    label->raycastTarget = false;
    label->SetWordWrap(false);
    label->SetOverflow(TextOverflow::Overflow);
    label->SetFeatures(Marks);
    r->GetNode().AddComponent<FitWidth>();
    return label;
}

float Ui::Dpi() {
    if (!dpiParsed) {
        // Set before parsing, so a malformed value is warned about once and not on each call.
        dpiParsed = true;
        if (auto word = CommandLine::After("-qbdpi")) {
            float v = 0;
            const char* end = word->data() + word->size();
            auto [ptr, ec] = std::from_chars(word->data(), end, v);
            // The number must use up the whole word: "320" is taken, while "320dpi" stops early
            // and leaves the override unset.
            if (ec == std::errc() && ptr == end)
                dpiOverride = v;
            else
                QB_WARN("Ui", "-qbdpi wants a number such as 320, not \"{}\"; using the screen's density", *word);
        }
    }
    if (dpiOverride > 0) return dpiOverride;
    if (Device::isMobilePlatform) return Screen::dpi;
    return 0;
}

float Ui::ControlScale() {
    float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
    float fit = std::min(h / 1080.0f, w / 1728.0f);
    float d = Dpi();
    float scale = fit;
    // Densities outside 100..900 are ignored and the plain fit stands. A 2560 × 1600 screen fits
    // at 1.48, but at 320 dpi the limit is 320 · 3.1 / 1080 = 0.92, which makes the 1080 units
    // about 992 pixels, or 3.1 inches.
    if (d > 100 && d < 900) scale = std::min(fit, d * 3.1f / 1080.0f);
    return std::max(scale, 0.1f);
}

float Ui::PageScale() { return std::max(static_cast<float>(Screen::height) / 1080.0f, 0.1f); }
