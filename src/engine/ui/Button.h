#pragma once
// A pressable control: a target graphic tinted by state (normal, highlighted while hovered,
// pressed, selected after a click, disabled), fading between tints, and a click event. It is
// interactable while `interactable` is set and no canvas group above forbids it.
#include <glm/vec4.hpp>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/ui/PointerEvents.h"

class Graphic;

struct ColorBlock {
    glm::vec4 normal{1}, highlighted{1}, pressed{0.78f, 0.78f, 0.78f, 1}, selected{1},
        disabled{0.78f, 0.78f, 0.78f, 0.5f};
    float fadeDuration = 0.1f;   ///< s, unscaled
};

class Button final : public Component,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler {
public:
    enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

    void Awake() override;
    void Update() override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;

    bool Interactable() const;   ///< own flag and every canvas group above
    State CurrentState() const;
    /// Clears the selected state (another control was chosen).
    void Deselect() { selected_ = false; }

    Graphic* targetGraphic = nullptr;   ///< tinted; the image on the same node when not set
    ColorBlock colors;
    bool interactable = true;
    Event<> onClick;

private:
    glm::vec4 TintFor(State s) const;

    bool hovered_ = false, pressed_ = false, selected_ = false;
    glm::vec4 from_{1}, to_{1};
    float fadeT_ = 1;
    bool started_ = false;
};
