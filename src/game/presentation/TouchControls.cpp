/*
 * Turns fingers into the input hub's move, aim, fire and throw values. Each finger is claimed when
 * it lands, by a button, the fire disc, or the left or right stick, and keeps that role by its id
 * until it lifts, so roles do not swap when fingers cross. Update routes the touches to the Drive
 * methods, which write the hub, and then UpdateVisuals draws the sticks from the same finger ids
 * and origins. Fire and the right stick share the aim, with the stick taking precedence. Build
 * needs root set beforehand.
 */
#include "game/presentation/TouchControls.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/core/Device.h"
#include "engine/input/Input.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/core/Game.h"
#include "game/core/GameAssets.h"
#include "game/presentation/HudButton.h"
#include "game/presentation/InputHub.h"
#include "game/presentation/Ui.h"

namespace {
glm::vec2 Ease(glm::vec2 from, glm::vec2 to, float rate, float dt) {
    // The exponential makes the glide independent of frame rate: two half-length frames cover the
    // same ground as one full frame.
    return from + (to - from) * (1 - std::exp(-rate * dt));
}
glm::vec4 WithAlpha(glm::vec4 c, float a) { return {c.r, c.g, c.b, a}; }

/// A stick node: its base (272 wide) with a ring filling it and a 92-wide knob in the middle.
RectTransform* Stick(RectTransform* root, const char* name, glm::vec2 anchor, glm::vec2 home, const GameAssets* assets,
                     Image*& ring, Image*& knobImg, RectTransform*& knob) {
    const float w = 2 * TouchControls::StickRadius;
    RectTransform* base = Ui::Place(Ui::Node(root, name), anchor, {0.5f, 0.5f}, home, {w, w});
    ring = Ui::Img(base, "Ring", assets ? assets->ringThin : nullptr, Ui::Faint);
    Ui::Fill(RectTransform::Of(ring->NodePtr()));
    knobImg = Ui::Img(base, "Knob", assets ? assets->disc : nullptr, {1, 1, 1, 0.16f});
    knob = Ui::Place(RectTransform::Of(knobImg->NodePtr()), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {92, 92});
    return base;
}
}   // namespace

void TouchControls::Build(const GameAssets* assets) {
    if (!root) return;
    leftBase = Stick(root, "LeftStick", {0, 0}, leftHome, assets, leftRing, leftKnobImg, leftKnob);
    rightBase = Stick(root, "RightStick", {1, 0}, rightHome, assets, rightRing, rightKnobImg, rightKnob);
    fireBase = Ui::Place(Ui::Node(root, "Fire"), {1, 0}, {0.5f, 0.5f}, {-505, 190}, {FireSize, FireSize});
    fireDisc = Ui::Img(fireBase, "Disc", assets ? assets->disc : nullptr, {1, 0.32f, 0.24f, 0.16f});
    Ui::Fill(RectTransform::Of(fireDisc->NodePtr()));
    fireRing = Ui::Img(fireBase, "Ring", assets ? assets->ring : nullptr, {1, 0.45f, 0.35f, 0.5f});
    Ui::Fill(RectTransform::Of(fireRing->NodePtr()));
    Image* icon = Ui::Img(fireBase, "Icon", assets ? assets->iconBullet : nullptr, Ui::Ink);
    fireKnob = Ui::Place(RectTransform::Of(icon->NodePtr()), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {64, 64});
    UpdateVisuals();
}

float TouchControls::Scale() const {
    float s = canvas ? canvas->ScaleFactor() : 1.0f;
    // Falls back to 1 for a missing canvas or a scale of zero, because ToCanvas divides by this.
    return s > 0 ? s : 1.0f;
}

glm::vec2 TouchControls::ToCanvas(glm::vec2 screen) const { return screen / Scale(); }

bool TouchControls::TryButton(glm::vec2 screen, int finger) {
    // Searched from the back, so where buttons overlap the later one wins. True means the touch is
    // used up and must not start a stick as well.
    for (auto it = Buttons.rbegin(); it != Buttons.rend(); ++it) {
        HudButton* b = *it;
        if (!b || !b->enabled || !b->Shown() || !b->Contains(screen)) continue;
        b->pressPulse = 1;
        // A finger on the throw button does nothing yet: ReleaseThrow decides between tap and drag
        // when it lifts. A mouse click passes finger -1 and goes straight to onPress.
        if (finger >= 0 && b == throwButton) {
            throwFinger = finger;
            throwOrigin = screen;
            throwDragged = false;
        } else if (b->onPress) {
            b->onPress();
        }
        return true;
    }
    return false;
}

bool TouchControls::InFire(glm::vec2 screen) const {
    if (!sticksEnabled || !fireBase || !fireBase->GetNode().ActiveInHierarchy()) return false;
    // Both points are in screen pixels, so the zone, kept in canvas units, is scaled up to match.
    return glm::distance(screen, fireBase->ScreenPosition()) <= FireZone * Scale();
}

glm::vec2 TouchControls::StickOffset(glm::vec2 screen, glm::vec2& origin) const {
    glm::vec2 d = ToCanvas(screen - origin);
    float r = glm::length(d);
    if (r > StickRadius) {
        glm::vec2 u = d / r;
        // The origin trails a finger that goes past the rim, so turning back responds at once
        // instead of first crossing the overshoot. With a radius of 136, a finger 200 away pulls
        // the origin 64 canvas units after it and the offset stays 136.
        origin += u * (r - StickRadius) * Scale();
        d = u * StickRadius;
    }
    return d;
}

void TouchControls::DriveLeft(glm::vec2 screen, InputHub& hub) {
    glm::vec2 d = StickOffset(screen, leftOrigin);
    float r = glm::length(d);
    if (leftKnob) leftKnob->SetAnchoredPosition(d);
    if (r < DeadZone) {
        hub.Move = {0, 0};
        return;
    }
    // Rescaled so that movement starts from zero at the dead zone's edge and reaches full at the
    // rim, without a jump.
    hub.Move = d / r * std::clamp((r - DeadZone) / (StickRadius - DeadZone), 0.0f, 1.0f);
}

void TouchControls::DriveRight(glm::vec2 screen, InputHub& hub) {
    // Must be measured before StickOffset drags the origin along. The furthest reach is kept, so a
    // finger that swings out and returns does not pass for a tap.
    float raw = glm::length(ToCanvas(screen - rightOrigin));
    rightTravel = std::max(rightTravel, raw);
    glm::vec2 d = StickOffset(screen, rightOrigin);
    float r = glm::length(d);
    if (rightKnob) rightKnob->SetAnchoredPosition(d);
    if (r > DeadZone) {
        hub.Aim = d / r;
        hub.AimActive = true;
        hub.AimStrength = r / StickRadius;
    } else if (fireFinger < 0) {
        hub.AimActive = false;
    }
}

void TouchControls::DriveFire(glm::vec2 screen, InputHub& hub) {
    glm::vec2 d = ToCanvas(screen - fireOrigin);
    float r = glm::length(d);
    if (fireKnob) fireKnob->SetAnchoredPosition(r > FireIconReach ? d / r * FireIconReach : d);
    if (rightFinger >= 0) return;   // the right stick owns the aim
    if (r > FireSteer) {
        hub.Aim = d / r;
        hub.AimActive = true;
        hub.AimStrength = std::min(r / StickRadius, 1.0f);
    } else {
        hub.AimActive = false;
    }
}

void TouchControls::DriveThrow(glm::vec2 screen, InputHub& hub) {
    glm::vec2 d = ToCanvas(screen - throwOrigin);
    float r = glm::length(d);
    if (r <= ThrowDead) {
        hub.ThrowAiming = false;
        return;
    }
    // Stays set for the rest of the touch, so that dragging out and back into the dead zone can be
    // told from a plain tap.
    throwDragged = true;
    hub.ThrowAiming = true;
    hub.ThrowAim = d / r;
    hub.ThrowPower = std::clamp((r - ThrowDead) / ThrowReach, 0.0f, 1.0f);
}

// A plain tap throws without an aim, and lifting while aiming throws along the drag. Dragging back
// to the middle before lifting, or a cancelled touch, throws nothing.
void TouchControls::ReleaseThrow(InputHub& hub, bool cancelled) {
    bool aiming = hub.ThrowAiming;
    hub.ThrowAiming = false;
    if (cancelled) return;
    if (aiming || !throwDragged) {
        hub.ThrowPressed = true;
        hub.ThrowAimed = aiming;
    }
}

void TouchControls::Update() {
    if (!Game::Input) return;
    InputHub& hub = *Game::Input;
    const auto& touches = ::Input::Touches();
    if (touches.empty()) {
        // With no touches the mouse can press buttons but moves no stick.
        if (::Input::GetMouseButtonDown(0)) TryButton(::Input::MousePosition(), -1);
        UpdateVisuals();
        return;
    }
    if (!hub.TouchActive) {
        // From now on only touches move, aim and fire: what the keys, the mouse or a pad
        // held a frame ago must not keep the operator walking or shooting.
        hub.TouchActive = true;
        hub.Move = {0, 0};
        hub.Fire = hub.AimActive = hub.ThrowAiming = false;
        hub.AimStrength = 0;
    }
    for (const Touch& t : touches) {
        int id = t.fingerId;
        glm::vec2 p = t.position;
        switch (t.phase) {
        case TouchPhase::Began:
            // Buttons come first and work even while the sticks are off. After them the fire disc
            // is tried before the screen halves, since it lies within the right stick's area.
            if (TryButton(p, id) || !sticksEnabled) break;
            if (fireFinger < 0 && InFire(p)) {
                fireFinger = id;
                fireOrigin = p;
                hub.Fire = true;
                hub.Haptic(HapticKind::Light);
            } else if (p.x < LeftZone * static_cast<float>(Screen::width)) {
                // A second finger on this side is ignored while the first holds the stick.
                if (leftFinger < 0) {
                    leftFinger = id;
                    leftOrigin = p;
                }
            } else if (rightFinger < 0) {
                rightFinger = id;
                rightOrigin = p;
                rightTravel = 0;
                rightDownAt = Time::unscaledTime;
            }
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            if (id == leftFinger)
                DriveLeft(p, hub);
            else if (id == rightFinger)
                DriveRight(p, hub);
            else if (id == fireFinger)
                DriveFire(p, hub);
            else if (id == throwFinger)
                DriveThrow(p, hub);
            break;
        case TouchPhase::Ended:
        case TouchPhase::Cancelled: {
            bool cancelled = t.phase == TouchPhase::Cancelled;
            if (id == leftFinger) {
                leftFinger = -1;
                hub.Move = {0, 0};
            } else if (id == rightFinger) {
                rightFinger = -1;
                // A tap must be both short and nearly still; a touch the system cancelled does not
                // shoot.
                if (!cancelled && Time::unscaledTime - rightDownAt < TapTime && rightTravel < TapTravel)
                    hub.TapFire = true;
                // A held fire finger may take over the aim, so it is cleared here just when there
                // is none.
                if (fireFinger < 0) {
                    hub.AimActive = false;
                    hub.AimStrength = 0;
                }
            } else if (id == fireFinger) {
                fireFinger = -1;
                hub.Fire = false;
                if (rightFinger < 0) hub.AimActive = false;
            } else if (id == throwFinger) {
                throwFinger = -1;
                ReleaseThrow(hub, cancelled);
            }
            break;
        }
        }
    }
    UpdateVisuals();
}

void TouchControls::UpdateVisuals() {
    // Switched only on a change of state, and the hidden controls then skip the rest of the
    // drawing.
    for (RectTransform* r : {leftBase, rightBase, fireBase})
        if (r && r->GetNode().ActiveSelf() != sticksEnabled) r->GetNode().SetActive(sticksEnabled);
    if (!sticksEnabled) return;
    float dt = Time::unscaledDeltaTime;

    auto stick = [&](RectTransform* base, RectTransform* knob, Image* ring, Image* knobImg, bool held, glm::vec2 corner,
                     glm::vec2 home, glm::vec2 heldAt) {
        if (!base) return;
        base->SetAnchors(corner, corner);
        if (held) {
            // While held, the base sits right at the touch origin with no easing, and the Drive
            // methods place the knob. Once released, both glide home.
            base->SetAnchoredPosition(heldAt);
            if (ring) ring->color = Ui::Dim;
            if (knobImg) knobImg->color.a = 0.42f;
        } else {
            base->SetAnchoredPosition(Ease(base->AnchoredPosition(), home, 14, dt));
            if (knob) knob->SetAnchoredPosition(Ease(knob->AnchoredPosition(), {0, 0}, 22, dt));
            if (ring) ring->color = Ui::Faint;
            if (knobImg) knobImg->color.a = 0.14f;
        }
    };
    stick(leftBase, leftKnob, leftRing, leftKnobImg, leftFinger >= 0, {0, 0}, leftHome, ToCanvas(leftOrigin));
    float rootWidth = root ? root->Size().x : 0;
    glm::vec2 r = ToCanvas(rightOrigin);
    // The right stick is anchored to the right edge, so its x counts back from there: on a root
    // 2000 wide, an origin at 1700 becomes -300.
    stick(rightBase, rightKnob, rightRing, rightKnobImg, rightFinger >= 0, {1, 0}, rightHome, {r.x - rootWidth, r.y});

    bool fireHeld = fireFinger >= 0;
    if (fireDisc) fireDisc->color = WithAlpha(fireDisc->color, fireHeld ? 0.55f : 0.16f);
    if (fireRing) fireRing->color = WithAlpha(fireRing->color, fireHeld ? 0.95f : 0.5f);
    if (!fireHeld && fireKnob) fireKnob->SetAnchoredPosition(Ease(fireKnob->AnchoredPosition(), {0, 0}, 22, dt));
}
