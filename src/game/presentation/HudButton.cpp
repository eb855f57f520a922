/*
 * Shows, scales and hit-tests one HUD button through `rect`, which the owner assigns; without it
 * the button counts as hidden and contains no point.
 */
#include "game/presentation/HudButton.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"

void HudButton::SetVisible(bool v) {
    if (!rect) return;
    Node& n = rect->GetNode();
    if (n.ActiveSelf() != v) n.SetActive(v);
}

void HudButton::Tick(float dt) {
    float step = 6 * dt;   // towards 0, never past it
    pressPulse = pressPulse > 0 ? std::max(0.0f, pressPulse - step) : std::min(0.0f, pressPulse + step);
    // The pulse runs down even without a box; just the scaling below needs one.
    if (!rect) return;
    float s = (1 + 0.12f * pressPulse) * scale;
    glm::vec3 want{s, s, 1};
    Node& n = rect->GetNode();
    if (n.LocalScale() != want) n.SetLocalScale(want);
}

bool HudButton::Shown() const { return rect && rect->GetNode().ActiveInHierarchy(); }

bool HudButton::Contains(glm::vec2 screen) const { return rect && rect->ScreenRect().Contains(screen); }
