/*
 * Pointer events only set flags and, on a click, fire the event; Update() turns those flags into a
 * state each frame and fades the target graphic's tint towards that state's colour.
 */
#include "engine/ui/Button.h"

#include <algorithm>

#include "engine/scene/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

void Button::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

bool Button::Interactable() const { return interactable && CanvasGroup::InteractionAllowed(NodePtr()); }

// The order is the priority: a button that is both pressed and hovered shows Pressed, and a
// disabled one hides every other flag.
Button::State Button::CurrentState() const {
    if (!Interactable()) return State::Disabled;
    if (pressed_) return State::Pressed;
    if (hovered_) return State::Highlighted;
    if (selected_) return State::Selected;
    return State::Normal;
}

glm::vec4 Button::TintFor(State s) const {
    switch (s) {
    case State::Normal: return colors.normal;
    case State::Highlighted: return colors.highlighted;
    case State::Pressed: return colors.pressed;
    case State::Selected: return colors.selected;
    case State::Disabled: return colors.disabled;
    }
    return colors.normal;
}

void Button::Update() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
    glm::vec4 want = TintFor(CurrentState());
    if (!started_) {
        started_ = true;
        // The first update takes its colour at once, without a fade.
        from_ = to_ = want, fadeT_ = 1;
    } else if (want != to_) {
        // Starts from the tint on show, so a fade interrupted halfway does not jump.
        from_ = targetGraphic ? targetGraphic->tint : to_;
        to_ = want;
        fadeT_ = colors.fadeDuration > 0 ? 0 : 1;
    }
    // With a duration of 0.1 s and frames of 0.02 s, each frame adds 0.2.
    if (fadeT_ < 1) fadeT_ = std::min(1.0f, fadeT_ + Time::unscaledDeltaTime / colors.fadeDuration);
    if (targetGraphic) targetGraphic->tint = from_ + (to_ - from_) * fadeT_;
}

void Button::OnPointerEnter(PointerEventData&) { hovered_ = true; }
void Button::OnPointerExit(PointerEventData&) { hovered_ = false; }
void Button::OnPointerDown(PointerEventData&) {
    if (Interactable()) pressed_ = true;
}
void Button::OnPointerUp(PointerEventData& e) {
    // Cleared even while disabled, so a press cannot outlast its release.
    pressed_ = false;
    if (e.pointerId >= 0) hovered_ = false;   // a finger leaves with its release
}
void Button::OnPointerClick(PointerEventData&) {
    if (!Interactable()) return;
    // Set before the event, so a listener that calls Deselect() has the last word.
    selected_ = true;
    onClick.Invoke();
}
