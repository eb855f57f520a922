#pragma once
// The mission's on-screen controls: a floating left stick that moves, a floating right stick
// that aims (a quick tap fires a burst), a fire button that also steers the aim when dragged,
// and the HUD's registered buttons, one of which is dragged to aim a throw. Touches are
// hit-tested here against the buttons' screen rectangles, last registered first, so a touch
// that starts on a button never starts a stick. With no touch down, a left mouse click
// presses a button the same way.
//
// Distances are canvas units of the HUD canvas (its scale factor turns them into pixels).
// Runs right after the input hub, so a tap reaches the operator in the same frame.
#include <glm/vec2.hpp>
#include <vector>

#include "engine/scene/Component.h"

class Canvas;
class Image;
class InputHub;
class HudButton;
class RectTransform;
struct GameAssets;

class TouchControls final : public Component {
public:
    static constexpr float StickRadius = 136;             ///< full deflection of a stick
    static constexpr float DeadZone = 16;                 ///< deflection below which a stick sends nothing
    static constexpr float FireSize = 176;                ///< diameter of the fire button
    static constexpr float FireSteer = 30;                ///< drag on the fire button beyond which it aims
    static constexpr float ThrowDead = 26;                ///< drag on the throw button below which it is not aimed
    static constexpr float ThrowReach = 210;              ///< drag beyond ThrowDead that gives full power
    static constexpr float LeftZone = 0.42f;              ///< of the screen width: the left stick's side
    static constexpr float FireZone = 0.62f * FireSize;   ///< touch radius of the fire button
    static constexpr float TapTime = 0.22f;               ///< s: a right-stick touch shorter than this …
    static constexpr float TapTravel = 24;                ///< … that moved less than this is a tap
    static constexpr float FireIconReach = 54;            ///< how far the fire icon follows the finger

    int ExecutionOrder() const override { return -90; }
    void Update() override;

    /// The sticks and the fire button under `root`; the HUD sets root, canvas and throwButton
    /// and fills Buttons.
    void Build(const GameAssets* assets);
    glm::vec2 ToCanvas(glm::vec2 screen) const;   ///< pixels → canvas units
    /// Presses the topmost enabled, shown button under `screen`; `finger` ≥ 0 on the throw
    /// button starts a throw drag instead of pressing it.
    bool TryButton(glm::vec2 screen, int finger);
    bool InFire(glm::vec2 screen) const;   ///< inside the fire button's touch zone
    void DriveLeft(glm::vec2 screen, InputHub& hub);
    void DriveRight(glm::vec2 screen, InputHub& hub);
    void DriveFire(glm::vec2 screen, InputHub& hub);
    void DriveThrow(glm::vec2 screen, InputHub& hub);
    /// Ends a throw drag: throws aimed, or unaimed for a tap; nothing when cancelled or when
    /// the drag came back inside the dead zone.
    void ReleaseThrow(InputHub& hub, bool cancelled);
    void UpdateVisuals();

    bool SticksEnabled() const { return sticksEnabled; }
    void SetSticksEnabled(bool on) { sticksEnabled = on; }   ///< buttons work regardless

    RectTransform* root = nullptr;   ///< the HUD's safe-area node
    Canvas* canvas = nullptr;
    std::vector<HudButton*> Buttons;   ///< every tappable control, in registration order
    HudButton* throwButton = nullptr;

    // visuals
    RectTransform *leftBase = nullptr, *leftKnob = nullptr, *rightBase = nullptr, *rightKnob = nullptr;
    RectTransform *fireBase = nullptr, *fireKnob = nullptr;
    Image *leftRing = nullptr, *leftKnobImg = nullptr, *rightRing = nullptr, *rightKnobImg = nullptr;
    Image *fireRing = nullptr, *fireDisc = nullptr;

    // fingers: touch ids, −1 free
    int leftFinger = -1, rightFinger = -1, fireFinger = -1, throwFinger = -1;
    glm::vec2 leftOrigin{0}, rightOrigin{0}, fireOrigin{0}, throwOrigin{0};   ///< screen px
    glm::vec2 leftHome{250, 240};                                             ///< from the bottom-left corner
    glm::vec2 rightHome{-250, 240};                                           ///< from the bottom-right corner
    bool throwDragged = false;
    double rightDownAt = 0;   ///< unscaled s
    float rightTravel = 0;    ///< largest right-stick deflection of this touch

private:
    float Scale() const;
    /// A stick's offset from its origin, dragging the origin along past the rim.
    glm::vec2 StickOffset(glm::vec2 screen, glm::vec2& origin) const;

    bool sticksEnabled = false;
};
