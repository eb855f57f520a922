/*
 * Builds the in-game HUD once and then refreshes it every frame from the game's shared state.
 * Build lays out the widgets and hands the buttons to the touch layer; pressing a context button
 * mostly just raises a flag on Game::Input. Event methods such as Banner, Callout or HitMarker
 * store text, a colour and a timer, and the Tick methods called from Update turn those timers into
 * fades and hide what has run out. Banner, card, revive, debrief and reward advance even without a
 * player, while the rest waits until the gameplay layer is active and Game::Player is set.
 * World-anchored marks all go through Place, which maps a world point to an offset inside a parent
 * rectangle.
 */
#include "game/presentation/Hud.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "engine/core/CommandLine.h"
#include "engine/core/Device.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/actors/EnemyBrain.h"
#include "game/actors/PlayerController.h"
#include "game/core/Game.h"
#include "game/core/GameAssets.h"
#include "game/core/GameFlow.h"
#include "game/presentation/AudioDirector.h"
#include "game/presentation/CameraRig.h"
#include "game/presentation/FxSystem.h"
#include "game/presentation/InputHub.h"
#include "game/presentation/PlanGraphic.h"
#include "game/presentation/TouchControls.h"
#include "game/presentation/Ui.h"
#include "game/progression/Loc.h"
#include "game/world/DoorController.h"
#include "game/world/MapRuntime.h"
#include "game/world/RoomTracker.h"

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
glm::vec4 WithAlpha(glm::vec4 c, float a) { return {c.r, c.g, c.b, a}; }
constexpr glm::vec2 Centre{0.5f, 0.5f};
// Anchors are fractions of the parent with y pointing up, so {0, 0} is the bottom left corner and
// {1, 1} the top right.
constexpr glm::vec2 BottomRight{1, 0}, BottomLeft{0, 0}, TopRight{1, 1}, TopLeft{0, 1}, Top{0.5f, 1};

/// The first `count` characters of UTF-8 text (whole code points, never half of one).
std::string FirstCharacters(const std::string& text, long count) {
    // One pass of the outer loop consumes one code point: a lead byte, then the continuation
    // bytes, recognised by their top bits 10. For "방 A" with a count of 1 the cut falls after
    // three bytes, so "방" stays whole. A count of zero or less gives an empty string, and one
    // beyond the end gives the full text.
    size_t i = 0;
    for (long n = 0; i < text.size() && n < count; ++n) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return text.substr(0, i);
}

// Accepts null, so a widget pointer can be passed straight in.
RectTransform* RectOf(const Component* c) { return c ? RectTransform::Of(c->NodePtr()) : nullptr; }
void SetShown(const Component* c, bool on) {
    // Touches the node only when its state really changes, because this is called every frame for
    // marks and dots that mostly stay as they are.
    if (c && c->NodePtr() && c->GetNode().ActiveSelf() != on) c->GetNode().SetActive(on);
}
void SetText(Label* l, const std::string& text) {
    // The comparison lets per-frame callers pass their text blindly, since an unchanged label is
    // left alone.
    if (l && l->Text() != text) l->SetText(text);
}
/// a + b, appended piece by piece ("literal" + std::string&& trips a false -Wrestrict in GCC 12).
std::string Joined(std::string_view a, std::string_view b) {
    std::string s;
    s.reserve(a.size() + b.size());
    s.append(a).append(b);
    return s;
}

// What the operator offers, read from its own state. The operator's class may answer these
// itself; where it does, its answer is used.
template <typename P>
bool CanShoutOf(const P& op) {
    // The requires test must depend on the template parameter: only then is a missing member a
    // false condition instead of a compile error, and the branch not taken is never instantiated.
    // That is why these helpers are templates although they are called with one operator type. The
    // helpers below use the same pattern.
    if constexpr (requires { op.CanShout(); }) {
        return op.CanShout();
    } else {
        // Fallback rule: one living entry in the list is enough if it is a threat, is currently
        // seen by the player and stands within 9 units of the operator. Null entries are skipped.
        for (const EnemyBrain* e : Game::Enemies)
            if (e && e->Threat() && e->SeenByPlayer && glm::distance(e->Position(), op.Position()) <= 9) return true;
        return false;
    }
}
template <typename P>
bool NearClosedDoor(const P& op) {
    return op.NearDoor && op.NearDoor->IsClosed();
}
template <typename P>
bool CanBreachOf(const P& op) {
    if constexpr (requires { op.CanBreach(); }) {
        return op.CanBreach();
    } else {
        // Needs a charge in hand and a closed door that does not already carry one. Without an
        // effects system no door counts as charged.
        return op.charges > 0 && NearClosedDoor(op) && !(Game::Fx && Game::Fx->Charged(op.NearDoor));
    }
}
template <typename P>
bool CanDisarmOf(const P& op) {
    if constexpr (requires { op.CanDisarm(); }) {
        return op.CanDisarm();
    } else {
        // The peek and disarm timers are negative while idle, so this is false as soon as either
        // action runs. Callers that want to keep showing a disarm in progress must test disarmT
        // themselves, as TickButtons does.
        return NearClosedDoor(op) && op.NearDoor->TrapKnown && op.disarmT < 0 && op.peekT < 0;
    }
}
template <typename P>
float PeekProgressOf(const P& op) {
    if constexpr (requires { op.PeekProgress(); })
        return op.PeekProgress();
    else
        return op.peekT >= 0 ? Clamp01(op.peekT / 2.6f) : 0.0f;
}
template <typename P>
float DisarmProgressOf(const P& op) {
    // disarmT is used directly as a fraction from 0 to 1, unlike peekT, which is first divided by
    // 2.6; a peekT of 1.3 therefore fills half its ring.
    if constexpr (requires { op.DisarmProgress(); })
        return op.DisarmProgress();
    else
        return op.disarmT >= 0 ? Clamp01(op.disarmT) : 0.0f;
}
/// The operator's throw prediction; false while it has none to give.
template <typename P>
bool PredictThrowOf(P& op, glm::vec2 stick, float power, std::vector<glm::vec3>& arc, glm::vec3& landing) {
    if constexpr (requires { op.PredictThrow(stick, power, arc); }) {
        landing = op.PredictThrow(stick, power, arc);
        return true;
    } else {
        // Only the arc is emptied here and landing keeps its old value, so callers may read
        // landing only after a true result.
        arc.clear();
        return false;
    }
}
}   // namespace

// ---- rules ----

std::string Hud::ClockText(float seconds) {
    // Rounds up, so a countdown shows 0:00 only once the time has run out: 59.2 becomes 60 and
    // reads "1:00", and 0.1 still reads "0:01". Negative input is held at zero.
    long s = std::max(0L, static_cast<long>(std::ceil(seconds)));
    return fmt::format("{}:{:02}", s / 60, s % 60);
}

std::string Hud::MissionTime(float seconds) {
    // Rounds down, as suits elapsed time: 125.9 becomes 125 and reads "02:05". Minutes are not
    // wrapped into hours, so 6000 seconds read "100:00".
    long s = std::max(0L, static_cast<long>(seconds));
    return fmt::format("{:02}:{:02}", s / 60, s % 60);
}

glm::vec4 Hud::HostageClockColor(float clock, double unscaledTime) {
    // From 20 seconds up the colour is steady. Below that it alternates in a 0.7 second cycle,
    // half ink and half danger; at time 1.5 the remainder is 0.1, which gives ink. The unscaled
    // clock keeps the blink rate independent of game speed.
    if (clock >= 20) return Ui::Danger;
    return std::fmod(unscaledTime, 0.7) < 0.35 ? Ui::Ink : Ui::Danger;
}

// lrint follows the current rounding mode, which by default sends halves to the even neighbour:
// 2.5 gives 2 and 3.5 gives 4.
long Hud::WholeEven(float v) { return std::lrint(static_cast<double>(v)); }

std::string Hud::N(long v) {
    std::string digits = std::to_string(v < 0 ? -v : v), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the number of digits still to come is a multiple of three. For
        // 1234567 that happens with 6 and 3 digits left, giving "1,234,567". The sign is added
        // afterwards so it never counts as a digit.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return v < 0 ? "-" + out : out;
}

std::string Hud::Factor(float v) {
    // Two decimals are always printed first, so removing one zero leaves at least one decimal:
    // 1.25 stays "1.25", 1.50 becomes "1.5" and 2.00 becomes "2.0".
    std::string s = fmt::format("{:.2f}", v);
    if (s.back() == '0') s.pop_back();   // "0.0#": the second decimal only when it says something
    return s;
}

// ---- set-up ----

void Hud::Build() {
    // Makes repeated calls harmless; a second pass would otherwise create a second canvas and
    // register the buttons twice.
    if (built) return;
    built = true;
    a = Game::Assets ? Game::Assets : GameAssets::Load();
    RectTransform* canvasRect = Ui::Node(NodePtr(), "Canvas");
    canvas = canvasRect->GetNode().AddComponent<Canvas>();
    canvas->sortingOrder = 10;
    canvas->scaleMode = CanvasScaleMode::ConstantPixelSize;
    Rescale();
    safe = Ui::Fill(Ui::Node(canvasRect, "Safe"));
    ApplySafeArea();

    // Must exist before any of the Build steps below, because Register adds each new button to
    // touch->Buttons and silently skips that when touch is null.
    touch = GetNode().AddComponent<TouchControls>();
    touch->root = safe;
    touch->canvas = canvas;

    BuildGameplay();
    touch->Build(a);
    BuildBanner();
    BuildCard();
    BuildTitle();
    BuildPause();
    BuildDebrief();
    BuildRevive();
    // Can be set only now, since btnFlash is created in BuildGameplay.
    touch->throwButton = btnFlash;

    // The widgets are still built and only the canvas is switched off, so code that uses their
    // pointers keeps working.
    if (CommandLine::Has("-qbnohud")) canvas->SetEnabled(false);
}

void Hud::Rescale() {
    // Remembers the size this scale was computed for; Update compares it with the screen and calls
    // here again when they differ.
    scaledW = Screen::width, scaledH = Screen::height;
    if (canvas) canvas->scaleFactor = pageScale ? Ui::PageScale() : Ui::ControlScale();
}

void Hud::ApplySafeArea() {
    if (!safe) return;
    // At least 1, so that a screen reporting zero size cannot cause a division by zero.
    float w = std::max(1, Screen::width), h = std::max(1, Screen::height);
    const auto& s = Screen::safeArea;
    // Pixels become fractions of the screen: on a width of 2000, a safe area starting at 100 and
    // 1800 wide gives anchors 0.05 and 0.95. With both offsets at zero the rectangle then matches
    // the safe area exactly, whatever the canvas scale.
    safe->SetAnchors({s.x / w, s.y / h}, {(s.x + s.width) / w, (s.y + s.height) / h});
    safe->SetOffsetMin({0, 0});
    safe->SetOffsetMax({0, 0});
}

HudButton& Hud::Register(RectTransform* rect, Image* ring, Image* glyph, std::function<void()> press) {
    // The address of this element is given to the touch layer and kept in members such as btnUse,
    // so the container must not move its elements when it grows.
    HudButton& b = buttons.emplace_back();
    b.rect = rect;
    b.ring = ring;
    b.glyph = glyph;
    b.onPress = std::move(press);
    if (touch) touch->Buttons.push_back(&b);
    return b;
}

HudButton* Hud::MakeButton(RectTransform* parent, const char* name, glm::vec2 anchor, glm::vec2 pos, float size,
                           const Sprite* glyph, std::function<void()> press) {
    // The pivot is the centre, so pos names the middle of the button and not a corner. Back, ring
    // and glyph are created in drawing order, and the glyph takes 56% of the size. Without assets
    // the sprites are null, but the button still exists.
    RectTransform* r = Ui::Place(Ui::Node(parent, name), anchor, Centre, pos, {size, size});
    Ui::Fill(RectOf(Ui::Img(r, "Back", a ? a->disc : nullptr, {0.02f, 0.03f, 0.04f, 0.38f})));
    Image* ring = Ui::Img(r, "Ring", a ? a->ringThin : nullptr, Ui::Dim);
    Ui::Fill(RectOf(ring));
    Image* g = Ui::Img(r, "Glyph", glyph, Ui::Ink);
    Ui::Place(RectOf(g), Centre, Centre, {0, 0}, {0.56f * size, 0.56f * size});
    return &Register(r, ring, g, std::move(press));
}

Image* Hud::ProgressRing(HudButton* button) {
    Image* p = Ui::Img(button->rect, "Progress", a ? a->ring : nullptr, Ui::Accent);
    Ui::Fill(RectOf(p));
    // A radial fill that starts at the top; the Tick methods only have to write fillAmount between
    // 0 and 1. It starts at 0, which shows nothing.
    p->type = ImageType::Filled;
    p->fillMethod = FillMethod::Radial360;
    p->fillOrigin = FillOrigin::Top;
    p->fillAmount = 0;
    return p;
}

Image* Hud::Mark(const Sprite* sprite, float size) {
    // Marks are children of intel, so that layer has to be created before the first call. They
    // start hidden and are shown by TickIntel when needed.
    Image* m = Ui::Img(intel, "Mark", sprite, Ui::Danger);
    Ui::Place(RectOf(m), Centre, Centre, {0, 0}, {size, size});
    SetShown(m, false);
    return m;
}

const Sprite* Hud::ThrowIcon(ThrowKind kind) const {
    if (!a) return nullptr;
    switch (kind) {
    case ThrowKind::Frag: return a->iconFrag;
    case ThrowKind::Smoke: return a->iconSmoke;
    default: return a->iconFlash;
    }
}

void Hud::BuildGameplay() {
    Font* mono = a ? a->fontMono : nullptr;
    Font* display = a ? a->fontDisplay : nullptr;
    Font* body = a ? a->fontBody : nullptr;
    // The parent of everything that ShowGameplay and HideGameplay switch together. GameplayVisible
    // reads its active state, and Update uses that to decide whether the gameplay ticks run.
    gameplay = Ui::Fill(Ui::Node(safe, "Gameplay"));

    // status: ammunition, throwable, health
    RectTransform* status = Ui::Place(Ui::Node(gameplay, "Status"), {0.5f, 0}, {0.5f, 0}, {0, 26}, {420, 120});
    ammo = Ui::Text(status, "Ammo", display, 86, Ui::Ink, TextAlign::BottomRight, "30");
    Ui::Place(ammo->Rect(), {0.5f, 0}, {1, 0}, {-6, 10}, {220, 100});
    reserve = Ui::Text(status, "Reserve", mono, 26, Ui::Dim, TextAlign::BottomLeft, "/90");
    Ui::Place(reserve->Rect(), {0.5f, 0}, {0, 0}, {6, 22}, {110, 34});
    // Starts with zero alpha; AmmoPickedUp sets the text and a timer, and TickFades derives the
    // alpha from that timer.
    pickupText = Ui::Text(status, "Pickup", mono, 26, WithAlpha(Ui::Clear, 0), TextAlign::BottomLeft, "");
    Ui::Place(pickupText->Rect(), {0.5f, 0}, {0, 0}, {6, 58}, {110, 34});
    throwIcon = Ui::Img(status, "FlashIcon", a ? a->iconFlash : nullptr, Ui::Dim);
    Ui::Place(RectOf(throwIcon), {0.5f, 0}, Centre, {116, 40}, {38, 38});
    flashCount = Ui::Text(status, "FlashCount", mono, 26, Ui::Dim, TextAlign::Center, "2");
    Ui::Place(flashCount->Rect(), {0.5f, 0}, Centre, {156, 40}, {40, 34});
    healthBar = Ui::Place(Ui::Node(status, "Health"), {0.5f, 0}, {0.5f, 0}, {0, 0}, {380, 6});
    healthBack = Ui::Img(healthBar, "Back", nullptr, Ui::Faint);
    Ui::Fill(RectOf(healthBack));
    healthFill = Ui::Img(healthBar, "Fill", nullptr, Ui::Ink);
    // The pivot sits on the left edge, so when TickStatus scales the bar in x it shrinks towards
    // the left instead of towards the middle.
    Ui::Place(RectOf(healthFill), {0, 0.5f}, {0, 0.5f}, {0, 0}, {380, 6});

    // mini plan
    RectTransform* planBox = Ui::Place(Ui::Node(gameplay, "Plan"), TopLeft, TopLeft, {40, -34}, {300, 220});
    RectTransform* rooms = Ui::Fill(Ui::Node(planBox, "Rooms"));
    plan = rooms->GetNode().AddComponent<FloorPlanGraphic>();
    plan->raycastTarget = false;
    plan->Bind(Game::Map);
    planDot =
        Ui::Place(RectOf(Ui::Img(rooms, "Me", a ? a->disc : nullptr, Ui::Accent)), Centre, Centre, {0, 0}, {13, 13});
    // Kept as a member because TickStatus puts the counts behind this same translated word every
    // frame.
    roomsWord = Loc::T("ROOMS ", "방 ");
    roomsText = Ui::Text(planBox, "Rooms", mono, 22, Ui::Dim, TextAlign::TopLeft, roomsWord + "0/0");
    Ui::Place(roomsText->Rect(), {0, 0}, {0, 1}, {0, -8}, {300, 30});

    // clocks
    timer = Ui::Text(gameplay, "Timer", mono, 26, Ui::Dim, TextAlign::Top, "00:00");
    Ui::Place(timer->Rect(), Top, {0.5f, 1}, {0, -30}, {160, 34});
    roundText = Ui::Text(gameplay, "Round", mono, 26, Ui::Danger, TextAlign::TopLeft, "");
    Ui::Place(roundText->Rect(), Top, {0, 1}, {66, -30}, {420, 34});
    contact = Ui::Text(gameplay, "Contact", display, 40, WithAlpha(Ui::Danger, 0), TextAlign::Top,
                       Loc::T("CONTACT", "적 발견"));
    Ui::Place(contact->Rect(), Top, {0.5f, 1}, {0, -70}, {600, 50});

    // context buttons
    auto raise = [](bool InputHub::*flag) {
        // Turns a pointer to an InputHub flag into a press handler. Game::Input is looked up at
        // the moment of the press, so the HUD can be built before the hub exists.
        return [flag] {
            if (Game::Input) Game::Input->*flag = true;
        };
    };
    btnUse = MakeButton(gameplay, "Use", BottomRight, {-510, 410}, 158, a ? a->iconDoor : nullptr,
                        raise(&InputHub::UsePressed));
    disarmRing = ProgressRing(btnUse);
    btnKick = MakeButton(gameplay, "Kick", BottomRight, {-335, 540}, 136, a ? a->iconKick : nullptr,
                         raise(&InputHub::KickPressed));
    btnShout = MakeButton(gameplay, "Shout", BottomRight, {-520, 610}, 124, a ? a->iconShout : nullptr,
                          raise(&InputHub::ShoutPressed));
    btnBreach = MakeButton(gameplay, "Breach", BottomRight, {-360, 700}, 112, a ? a->iconBreach : nullptr,
                           raise(&InputHub::BreachPressed));
    breachCount = Ui::Text(btnBreach->rect, "Left", mono, 22, Ui::Ink, TextAlign::Center, "2");
    Ui::Place(breachCount->Rect(), {1, 0}, Centre, {-8, 8}, {36, 28});
    btnCam = MakeButton(gameplay, "Cam", BottomRight, {-690, 480}, 112, a ? a->iconCam : nullptr,
                        raise(&InputHub::PeekPressed));
    camRing = ProgressRing(btnCam);
    btnFlash = MakeButton(gameplay, "Flash", BottomRight, {-165, 560}, 124, a ? a->iconFlash : nullptr,
                          raise(&InputHub::ThrowPressed));
    const char* pickNames[3] = {"PickFlash", "PickFrag", "PickSmoke"};
    for (int k = 0; k < 3; ++k) {
        // The slot number is used as a ThrowKind here and in TickButtons and is also what
        // SelectThrow receives, so slot order and enum values must agree. The x positions come out
        // as -247, -165 and -83, which centres the row above the throw button at -165.
        auto kind = static_cast<ThrowKind>(k);
        throwSlots[k] =
            MakeButton(gameplay, pickNames[k], BottomRight, {k * 82.0f - 247, 668}, 70, ThrowIcon(kind), [k] {
                if (Game::Input) Game::Input->SelectThrow = k;
            });
        throwSlotCounts[k] = Ui::Text(throwSlots[k]->rect, "Left", mono, 22, Ui::Ink, TextAlign::Center, "2");
        Ui::Place(throwSlotCounts[k]->Rect(), {1, 0}, Centre, {-4, 4}, {30, 26});
    }
    btnReload = MakeButton(gameplay, "Reload", BottomRight, {-92, 416}, 124, a ? a->iconReload : nullptr,
                           raise(&InputHub::ReloadPressed));
    reloadRing = ProgressRing(btnReload);
    btnPause = MakeButton(gameplay, "Pause", TopRight, {-70, -70}, 84, a ? a->iconPause : nullptr, [] {
        if (Game::Flow) Game::Flow->SetPaused(true);
    });

    // callout, with a warning sign for danger
    RectTransform* callout = Ui::Place(Ui::Node(gameplay, "Callout"), Top, {0.5f, 1}, {0, -128}, {900, 60});
    calloutGroup = callout->GetNode().AddComponent<CanvasGroup>();
    calloutGroup->alpha = 0;
    calloutText = Ui::Text(callout, "Text", body, 34, Ui::Clear, TextAlign::Center, "");
    Ui::Fill(calloutText->Rect());
    calloutText->SetCharacterSpacing(6);
    calloutIcon = Ui::Img(callout, "Warn", a ? a->iconTrap : nullptr, Ui::Danger);
    Ui::Place(RectOf(calloutIcon), {0.5f, 0.5f}, Centre, {0, 0}, {40, 40});
    SetShown(calloutIcon, false);

    // first-seconds hints
    auto hint = [&](const char* name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size, float fontSize,
                    const std::string& text) {
        Label* l = Ui::Text(gameplay, name, body, fontSize, Ui::Dim, TextAlign::Center, text);
        Ui::Place(l->Rect(), anchor, Centre, pos, size);
        return l;
    };
    hintMove = hint("HintMove", BottomLeft, {250, 96}, {300, 40}, 26, Loc::T("MOVE", "이동"));
    hintAim =
        hint("HintAim", BottomRight, {-250, 96}, {340, 40}, 26, Loc::T("AIM  ·  TAP TO FIRE", "조준  ·  탭하면 점사"));
    hintFire = hint("HintFire", BottomRight, {-505, 70}, {300, 40}, 26, Loc::T("FIRE", "발사"));
    hintThrow = hint("HintThrow", BottomRight, {-165, 476}, {240, 34}, 22, Loc::T("HOLD & DRAG", "끌어서 조준"));

    // throw guide
    throwRing = Ui::Img(gameplay, "ThrowRing", a ? a->ringThin : nullptr, Ui::Accent);
    Ui::Place(RectOf(throwRing), Centre, Centre, {0, 0}, {84, 84});
    SetShown(throwRing, false);
    for (auto& dot : throwDots) {
        dot = Ui::Img(gameplay, "ThrowDot", a ? a->disc : nullptr, {1, 1, 1, 0.75f});
        Ui::Place(RectOf(dot), Centre, Centre, {0, 0}, {11, 11});
        SetShown(dot, false);
    }

    // hit feedback
    marker = Ui::Place(Ui::Node(gameplay, "HitMarker"), Centre, Centre, {0, 0}, {40, 40});
    markerA = Ui::Img(marker, "A", nullptr, Ui::Ink);
    Ui::Place(RectOf(markerA), Centre, Centre, {0, 0}, {34, 4});
    // Two thin bars turned 45 degrees in opposite directions make the cross.
    markerA->GetNode().SetLocalEuler({0, 0, 45});
    markerB = Ui::Img(marker, "B", nullptr, Ui::Ink);
    Ui::Place(RectOf(markerB), Centre, Centre, {0, 0}, {34, 4});
    markerB->GetNode().SetLocalEuler({0, 0, -45});
    marker->GetNode().SetActive(false);
    hitArcImg = Ui::Img(gameplay, "HitArc", a ? a->softDisc : nullptr, {1, 0.15f, 0.1f, 0});
    hitArc = Ui::Place(RectOf(hitArcImg), Centre, Centre, {0, 0}, {520, 120});

    // intel
    intel = Ui::Fill(Ui::Node(gameplay, "Intel"));
    for (auto& m : spotMarks) m = Mark(a ? a->ringThin : nullptr, 52);
    for (auto& m : trapMarks) m = Mark(a ? a->iconTrap : nullptr, 58);

    btnUse->SetVisible(false);
    btnKick->SetVisible(false);
    btnCam->SetVisible(false);
    // The layer stays off until ShowGameplay. The buttons whose visibility depends on context get
    // it from TickButtons in the first frame with a player.
    gameplay->GetNode().SetActive(false);
}

void Hud::BuildBanner() {
    RectTransform* b = Ui::Place(Ui::Node(safe, "Banner"), {0.5f, 0.64f}, Centre, {0, 0}, {1400, 200});
    // The group's alpha fades title and subtitle together; it stays at zero until Banner starts
    // the timer that TickBanner runs.
    bannerGroup = b->GetNode().AddComponent<CanvasGroup>();
    bannerGroup->alpha = 0;
    bannerTitle = Ui::Text(b, "Title", a ? a->fontDisplay : nullptr, 98, Ui::Ink, TextAlign::Center, "");
    Ui::Place(bannerTitle->Rect(), Centre, Centre, {0, 26}, {1400, 120});
    bannerSub = Ui::Text(b, "Sub", a ? a->fontBody : nullptr, 32, Ui::Dim, TextAlign::Center, "");
    Ui::Place(bannerSub->Rect(), Centre, Centre, {0, -54}, {1400, 44});
}

void Hud::BuildCard() {
    card = Ui::Place(Ui::Node(safe, "MissionCard"), {0, 0.5f}, {0, 0.5f}, {110, 60}, {1100, 300});
    cardGroup = card->GetNode().AddComponent<CanvasGroup>();
    cardGroup->alpha = 0;
    Ui::Place(RectOf(Ui::Img(card, "Rule", nullptr, Ui::Accent)), TopLeft, TopLeft, {0, 0}, {90, 6});
    cardTitle = Ui::Text(card, "Title", a ? a->fontDisplay : nullptr, 104, Ui::Ink, TextAlign::TopLeft, "");
    Ui::Place(cardTitle->Rect(), TopLeft, TopLeft, {0, -18}, {1100, 130});
    cardLines = Ui::Text(card, "Lines", a ? a->fontMono : nullptr, 30, Ui::Dim, TextAlign::TopLeft, "");
    Ui::Place(cardLines->Rect(), TopLeft, TopLeft, {0, -150}, {1100, 340});
    // Long mission lines wrap within the label's width instead of running past the card.
    cardLines->SetWordWrap(true);
}

// ---- visibility ----

bool Hud::GameplayVisible() const { return gameplay && gameplay->GetNode().ActiveSelf(); }

void Hud::ShowGameplay() {
    // Layer and sticks are switched as a pair here and in HideGameplay, so no stick takes input
    // while its HUD is hidden. Hiding also pauses the gameplay fades, because Update returns
    // before it reaches them.
    if (gameplay) gameplay->GetNode().SetActive(true);
    if (touch) touch->SetSticksEnabled(true);
}

void Hud::HideGameplay() {
    if (gameplay) gameplay->GetNode().SetActive(false);
    if (touch) touch->SetSticksEnabled(false);
}

// ---- events ----

void Hud::Banner(const std::string& head, const std::string& sub, float seconds) {
    SetText(bannerTitle, head);
    SetText(bannerSub, sub);
    // Restarts the fade-in even if another banner is still up. A time of zero leaves both values
    // at zero, which TickBanner treats as idle, so nothing is shown.
    bannerT = 0;
    bannerHold = seconds;
}

void Hud::Callout(const std::string& text, glm::vec4 color) {
    SetText(calloutText, text);
    if (calloutText) calloutText->color = color;
    // Danger is also said by a shape: the warning sign before the text.
    bool danger = color == Ui::Danger;
    // The sign depends on an exact match with Ui::Danger; a slightly different red gets no sign.
    SetShown(calloutIcon, danger);
    if (danger && calloutText && calloutIcon) {
        // The text is centred, so its left edge lies half its width from the middle, and the
        // icon's centre goes 30 further out: text 200 wide puts it at -130. The cap at 860 keeps
        // the icon near the 900 wide box when the text is longer.
        float w = std::min(calloutText->PreferredWidth(), 860.0f);
        RectOf(calloutIcon)->SetAnchoredPosition({-w * 0.5f - 30, 0});
    }
    calloutT = 1.6f;
}

void Hud::RoomCallout(const std::string& room, bool clear) {
    Callout(room + (clear ? Loc::T("  CLEAR", "  클리어") : Loc::T("  COMPROMISED", "  적 재진입")),
            clear ? Ui::Clear : Ui::Danger);
    // Must follow the Callout call, which sets the timer to 1.6; this keeps room messages up
    // longer.
    calloutT = 2.2f;
}

void Hud::AmmoPickedUp(int rounds) {
    SetText(pickupText, Joined("+", std::to_string(rounds)));
    pickupT = 1.4f;
}

void Hud::ContactFlash() {
    // The sound plays only when the previous flash has run out. Repeated contacts within 1.4
    // seconds just extend the word on screen.
    if (contactT <= 0 && Game::Audio) Game::Audio->PlayUi(SoundId::Stinger, 0.5f);
    contactT = 1.4f;
}

void Hud::HitMarker(glm::vec3 world, bool kill) {
    markerWorld = world;
    // markerLife keeps the starting value so that Update can fade by the remaining share: a kill
    // marker with 0.21 left of 0.42 is at half alpha.
    markerLife = markerT = kill ? 0.42f : 0.16f;
    glm::vec4 c = kill ? Ui::Danger : Ui::Ink;
    if (markerA) markerA->color = c;
    if (markerB) markerB->color = c;
    if (marker) {
        float s = kill ? 1.5f : 1.0f;
        marker->GetNode().SetLocalScale({s, s, 1});
        marker->GetNode().SetActive(true);
        // Placed at once so the marker does not show for a moment at its last position; Update
        // then keeps it on the world point as the camera moves.
        Place(marker, gameplay, world);
    }
    if (Game::Audio) Game::Audio->PlayUi(SoundId::UiTap, kill ? 0.9f : 0.45f);
}

void Hud::DamageFrom(glm::vec3 worldDir) {
    // Turned by 33° about the vertical, cancelling the camera's fixed heading of −33°.
    float c = 0.83867055f, s = 0.54463905f;
    // Only x and z count, as height has no meaning for a direction on the screen. A world
    // direction of (0, 0, 1) becomes about (0.54, 0.84), pointing up and to the right.
    glm::vec2 v{worldDir.x * c + worldDir.z * s, -worldDir.x * s + worldDir.z * c};
    float len = glm::length(v);
    // A direction with no horizontal part has no angle, so no arc is started and dividing by zero
    // is avoided.
    if (len < 1e-5f) return;
    v /= len;
    float angle = glm::degrees(std::atan2(v.y, v.x));
    if (hitArc) {
        // The arc image is wide and flat and needs no turn when it sits straight above the centre,
        // where the angle is 90; hence the subtraction. It lies 300 from the centre with its long
        // side across the direction.
        hitArc->GetNode().SetLocalEuler({0, 0, angle - 90});
        hitArc->SetAnchoredPosition(v * 300.0f);
    }
    hitT = 0.7f;
}

void Hud::MissionCard(const std::string& place, const std::string& lines) {
    SetText(cardTitle, place);
    // The lines start empty and cardFull keeps the whole text, from which TickCard types out a
    // growing part. Setting cardT to 0 starts the card; a negative value means idle.
    SetText(cardLines, "");
    cardFull = lines;
    cardT = 0;
}

bool Hud::Place(RectTransform* r, RectTransform* parent, glm::vec3 world) {
    // On failure the element keeps its previous position. The callers here ignore the result, so a
    // point the camera cannot map leaves a mark where it last was.
    if (!r || !parent || !Game::Cam) return false;
    auto screen = Game::Cam->WorldToScreen(world);
    if (!screen) return false;
    glm::vec2 local = parent->ScreenToLocal(*screen);
    // The parent's local origin is its pivot; anchored at its centre the offset is from there.
    UiRect pr = parent->Rect();
    glm::vec2 centre = pr.Center();
    r->SetAnchors(Centre, Centre);
    r->SetAnchoredPosition(local - centre);
    return true;
}

// ---- per frame ----

void Hud::Update() {
    // Unscaled time keeps fades, cards and button animation running when game time is slowed or
    // stopped.
    float dt = Time::unscaledDeltaTime;
    if (Screen::width != scaledW || Screen::height != scaledH) Rescale();
    for (HudButton& b : buttons) b.Tick(dt);
    if (cardT >= 0) TickCard(dt);
    TickRevive(dt);
    TickBanner(dt);
    // debriefT is negative while idle and stops being advanced at 1. It grows at twice real time,
    // so the fade takes half a second.
    if (debriefT >= 0 && debriefT < 1) {
        debriefT += 2 * dt;
        if (debriefGroup) debriefGroup->alpha = Clamp01(debriefT);
    }
    TickReward(dt);
    PlayerController* op = Game::Player;
    // The ticks below rely on this check: TickButtons uses its widgets without null tests, which
    // holds because an active gameplay layer means BuildGameplay has run.
    if (!GameplayVisible() || !op) return;
    TickStatus(*op);
    TickRound();
    TickButtons(*op);
    TickFades(dt);
    TickThrowGuide(*op);
    TickIntel();
    if (markerT > 0) {
        markerT -= dt;
        Place(marker, gameplay, markerWorld);
        float alpha = Clamp01(markerT / std::max(markerLife, 1e-4f));
        if (markerA) markerA->color.a = alpha;
        if (markerB) markerB->color.a = alpha;
        if (markerT <= 0 && marker) marker->GetNode().SetActive(false);
    }
    if (!hintsGone) {
        // Full strength until 8 seconds into the mission, then a fade that ends at 9; at 8.5 the
        // alpha is 0.6 times 0.5, or 0.3. Once they are gone the flag skips this work in later
        // frames.
        float h = Clamp01(9 - (Game::Flow ? Game::Flow->Elapsed() : 0));
        for (Label* l : {hintMove, hintAim, hintFire, hintThrow}) {
            if (!l) continue;
            l->color.a = 0.6f * h;
            if (h <= 0) SetShown(l, false);
        }
        hintsGone = h <= 0;
    }
}

void Hud::TickBanner(float dt) {
    // Both values at zero mean no banner is running.
    if (!(bannerHold > 0 || bannerT > 0)) return;
    bannerT += dt;
    // Fades in over 0.18 seconds and out over the half second after the hold. With a hold of 2,
    // the alpha is 0.5 at 2.25 and the banner resets just after 2.5.
    if (bannerGroup) bannerGroup->alpha = Clamp01(bannerT / 0.18f) * (1 - Clamp01((bannerT - bannerHold) * 2));
    if (bannerTitle) bannerTitle->SetCharacterSpacing(40 - 26 * Clamp01(2 * bannerT));
    if (bannerT > bannerHold + 0.5f) {
        bannerT = bannerHold = 0;
        if (bannerGroup) bannerGroup->alpha = 0;
    }
}

void Hud::TickCard(float dt) {
    cardT += dt;
    // Typing starts after 0.35 seconds at 42 characters a second; before that the number is
    // negative and is raised to zero below. The card closes at 4.8 seconds, so text beyond roughly
    // 186 characters is never fully typed.
    auto typed = static_cast<long>(std::floor((cardT - 0.35f) * 42));
    SetText(cardLines, FirstCharacters(cardFull, std::max(0L, typed)));
    // In over a quarter of a second, out between 4.2 and 4.8 seconds.
    if (cardGroup) cardGroup->alpha = Clamp01(4 * cardT) * (1 - Clamp01((cardT - 4.2f) / 0.6f));
    if (cardTitle) cardTitle->SetCharacterSpacing(30 - 26 * Clamp01(cardT / 0.6f));
    if (cardT > 4.8f) {
        cardT = -1;
        if (cardGroup) cardGroup->alpha = 0;
    }
}

void Hud::TickStatus(PlayerController& op) {
    // Without a gun a magazine of 30 is assumed, so the low-ammunition test still has a size to
    // compare with. TickButtons uses the same fallback, which keeps the counter and the reload
    // button in agreement.
    int magSize = op.Gun ? op.Gun->mag : 30;
    bool low = LowAmmo(op.Mag, magSize);
    SetText(ammo, std::to_string(op.Mag));
    if (ammo) ammo->color = low ? Ui::Accent : Ui::Ink;
    SetText(reserve, Joined("/", std::to_string(op.Reserve)));
    SetText(flashCount, std::to_string(op.Left(op.Selected)));
    if (throwIcon) throwIcon->sprite = ThrowIcon(op.Selected);
    // Health runs from 0 to 100. At 35 the bar is 0.35 of its width and, being under 0.4, turns to
    // the danger colour.
    float h = op.Health / 100;
    if (healthFill) {
        healthFill->GetNode().SetLocalScale({std::clamp(h, 0.0f, 1.0f), 1, 1});
        healthFill->color = h < 0.4f ? Ui::Danger : Ui::Ink;
    }
    if (Game::Flow) SetText(timer, MissionTime(Game::Flow->Elapsed()));
    if (Game::Rooms)
        SetText(roomsText, Joined(Joined(roomsWord, std::to_string(Game::Rooms->ClearedCount())),
                                  Joined("/", std::to_string(Game::Rooms->IndoorCount()))));
    if (plan && planDot) {
        glm::vec3 p = op.Position();
        planDot->SetAnchoredPosition(plan->Project({p.x, p.z}));
    }
}

void Hud::TickRound() {
    if (!roundText || !Game::Flow) return;
    const GameFlow& f = *Game::Flow;
    // Starts from normal size every frame, so the hostage beat cannot leave the label enlarged
    // when another message takes over. Only one message fits: the hostage clock comes before
    // backup, and backup before the power cut.
    float scale = 1;
    if (f.HostageClock() > 0) {
        SetText(roundText, Loc::T("HOSTAGE ", "인질 ") + ClockText(f.HostageClock()));
        roundText->color = HostageClockColor(f.HostageClock(), Time::unscaledTime);
        // The last 20 s also beat in size, for players who cannot tell the two colours apart.
        if (f.HostageClock() < 20 && std::fmod(Time::unscaledTime, 0.7) < 0.35) scale = 1.14f;
    } else if (f.ReinforceIn() > 0) {
        SetText(roundText, Loc::T("BACKUP ", "증원 ") + ClockText(f.ReinforceIn()));
        roundText->color = Ui::Accent;
    } else if (f.PowerOut()) {
        SetText(roundText, Loc::T("POWER OUT", "정전"));
        roundText->color = Ui::Dim;
    } else {
        SetText(roundText, "");
    }
    glm::vec3 want{scale, scale, 1};
    if (roundText->GetNode().LocalScale() != want) roundText->GetNode().SetLocalScale(want);
}

void Hud::TickButtons(PlayerController& op) {
    // context actions
    bool person = op.NearHostage || op.NearSuspect;
    // One button serves doors and people. A person nearby takes precedence: the glyph gets the
    // clear colour and the disarm icon is suppressed even if the door has a known trap.
    bool useShown = op.NearDoor || person;
    btnUse->SetVisible(useShown);
    if (useShown) {
        // The second test is needed because CanDisarmOf may turn false once disarming begins;
        // without it the icon would switch back to the door halfway through.
        bool disarm = !person && (CanDisarmOf(op) || op.disarmT >= 0);
        btnUse->glyph->sprite = a ? (disarm ? a->iconDisarm : a->iconDoor) : nullptr;
        btnUse->glyph->color = person ? Ui::Clear : disarm ? Ui::Danger : Ui::Ink;
        disarmRing->fillAmount = DisarmProgressOf(op);
    }
    bool closed = NearClosedDoor(op);
    // Stays visible while a peek is running, so its progress ring does not vanish if the door
    // stops counting as near and closed.
    btnCam->SetVisible(closed || op.peekT >= 0);
    camRing->fillAmount = op.peekT >= 0 ? PeekProgressOf(op) : 0;
    btnShout->SetVisible(CanShoutOf(op));
    bool breach = CanBreachOf(op);
    btnBreach->SetVisible(breach);
    if (breach) SetText(breachCount, std::to_string(op.charges));
    btnKick->SetVisible(closed);

    // throwables
    int selectedLeft = op.Left(op.Selected);
    btnFlash->glyph->sprite = ThrowIcon(op.Selected);
    btnFlash->glyph->color = selectedLeft > 0 ? Ui::Ink : Ui::Faint;
    btnFlash->ring->color = selectedLeft > 0 ? Ui::Dim : Ui::Faint;
    // An empty selection stays visible but dimmed and disabled. The slots below do the same for
    // each kind, so the player can see what has run out.
    btnFlash->enabled = selectedLeft > 0;
    for (int k = 0; k < 3; ++k) {
        int left = op.Left(static_cast<ThrowKind>(k));
        HudButton* slot = throwSlots[k];
        bool selected = static_cast<int>(op.Selected) == k;
        slot->ring->color = selected ? Ui::Accent : left > 0 ? Ui::Dim : Ui::Faint;
        slot->glyph->color = left > 0 ? Ui::Ink : Ui::Faint;
        throwSlotCounts[k]->color = left > 0 ? Ui::Ink : Ui::Faint;
        SetText(throwSlotCounts[k], std::to_string(left));
        slot->enabled = left > 0;
    }

    // reload: the ring warns of a low magazine, and so does a slow beat of the button
    bool low = LowAmmo(op.Mag, op.Gun ? op.Gun->mag : 30);
    btnReload->ring->color = low ? Ui::Accent : Ui::Dim;
    // The beat swings between 1 and 1.06 about every 0.8 seconds. It stops during a reload, when
    // reloadT is no longer negative and the ring shows progress instead.
    btnReload->scale =
        low && op.reloadT < 0 ? 1 + 0.06f * (0.5f + 0.5f * std::sin(8 * static_cast<float>(Time::unscaledTime))) : 1;
    reloadRing->fillAmount = op.reloadT >= 0 ? Clamp01(op.reloadT) : 0;
}

void Hud::TickFades(float dt) {
    // These timers hold the time left and stop at zero. The factors on the alphas set the length
    // of the fade: contact and callout stay full until their last third of a second, the pickup
    // text until its last half second.
    contactT = std::max(0.0f, contactT - dt);
    calloutT = std::max(0.0f, calloutT - dt);
    hitT = std::max(0.0f, hitT - dt);
    pickupT = std::max(0.0f, pickupT - dt);
    if (contact) contact->color.a = Clamp01(3 * contactT);
    if (calloutGroup) calloutGroup->alpha = Clamp01(3 * calloutT);
    // The arc fades over its whole life, from an alpha of about 0.77 when hitT is 0.7.
    if (hitArcImg) hitArcImg->color = {1, 0.15f, 0.1f, 1.1f * hitT};
    if (pickupText) pickupText->color.a = Clamp01(2 * pickupT);
}

void Hud::TickThrowGuide(PlayerController& op) {
    glm::vec3 landing{0};
    // The order of the tests matters: the prediction runs only while aiming with something left to
    // throw, and landing holds a usable point only if that last call returned true.
    bool shown = Game::Input && Game::Input->ThrowAiming && op.Left(op.Selected) > 0 &&
                 PredictThrowOf(op, Game::Input->ThrowAim, Game::Input->ThrowPower, throwArc, landing);
    SetShown(throwRing, shown);
    if (!shown) {
        for (Image* d : throwDots) SetShown(d, false);
        return;
    }
    Place(RectOf(throwRing), gameplay, landing);
    // A quarter turn per second; the remainder keeps the angle below 360 however long the game
    // runs.
    throwRing->GetNode().SetLocalEuler({0, 0, static_cast<float>(std::fmod(Time::unscaledTime * 90, 360.0))});
    int n = static_cast<int>(throwArc.size());
    for (int k = 0; k < 10; ++k) {
        int i = ArcPoint(k, n);
        // Index 0, the start of the arc, gets no dot, and an index past the end hides it. An empty
        // arc therefore hides all ten.
        bool on = i > 0 && i < n;
        SetShown(throwDots[k], on);
        if (on) Place(RectOf(throwDots[k]), gameplay, throwArc[i]);
    }
}

void Hud::TickIntel() {
    // SpottedUntil is compared with scaled game time, so a spotted mark does not expire while that
    // clock stands still.
    float now = static_cast<float>(Time::time);
    size_t next = 0;
    for (const EnemyBrain* e : Game::Enemies) {
        // The marks are a fixed pool handed out from the front each frame; enemies beyond its size
        // get none, and the loop after this one hides the unused rest.
        if (next >= spotMarks.size()) break;
        // An enemy the player can see needs no mark. The others are shown where they were last
        // spotted, not where they are now.
        if (!e || !e->Alive() || e->SpottedUntil <= now || e->SeenByPlayer) continue;
        Image* m = spotMarks[next++];
        SetShown(m, true);
        Place(RectOf(m), intel, e->SpottedAt + glm::vec3(0, 0.9f, 0));
        // Fades over the final second: with 0.4 left the alpha is 0.4.
        m->color = WithAlpha(Ui::Danger, std::min(e->SpottedUntil - now, 1.0f));
    }
    for (; next < spotMarks.size(); ++next) SetShown(spotMarks[next], false);

    // The same scheme starts again for doors with a known trap, on their own pool. Without a map
    // the count stays 0 and the closing loop hides every trap mark.
    next = 0;
    if (Game::Map)
        for (const DoorController* d : Game::Map->doors) {
            if (next >= trapMarks.size()) break;
            if (!d || !d->TrapKnown) continue;
            Image* m = trapMarks[next++];
            SetShown(m, true);
            Place(RectOf(m), intel, d->Doorway() + glm::vec3(0, 1.6f, 0));
            // Pulses between half and full alpha, so the sign never disappears.
            m->color = WithAlpha(Ui::Danger, 0.75f + 0.25f * std::sin(6 * static_cast<float>(Time::unscaledTime)));
        }
    for (; next < trapMarks.size(); ++next) SetShown(trapMarks[next], false);
}
