#pragma once
// The in-mission user interface: created by the mission flow on a node "Hud" and registered
// as Game::Hud. It owns the HUD canvas, the touch controls and every in-mission screen:
//
//   gameplay   status, mini plan, clocks, context buttons, throwables, callouts, banners,
//              the mission card, hit feedback, the throw guide and intel marks
//   screens    the title card, the pause menu, the revive offer and the debrief (HudScreens.cpp)
//
// Everything is built once by Build; events change texts and timers at once, and the per-frame
// update (unscaled time, so it runs while the game is paused or slowed) drives the fades,
// positions, colours and visibility. Nothing is created during play: marks and dots are pooled.
// Layout is in canvas units of the 1728 × 1080 HUD canvas, scaled by Ui::ControlScale (the
// debrief by Ui::PageScale).
#include <array>
#include <deque>
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/Label.h"
#include "game/actors/ThrowKind.h"
#include "game/presentation/HudButton.h"
#include "game/progression/Badges.h"
#include "game/progression/Economy.h"

class Canvas;
class CanvasGroup;
class Image;
class RectTransform;
class TouchControls;
class FloorPlanGraphic;
class PlayerController;
class Round;
struct GameAssets;
struct Sprite;

class Hud final : public Component {
public:
    void Update() override;

    // ---- set-up ----
    void Build();
    void Rescale();
    void ApplySafeArea();

    // ---- screens (called by the mission flow) ----
    void ShowTitle();
    void HideTitle();
    void ShowGameplay();   ///< the gameplay layer, sticks enabled
    void ShowPause(bool show);
    void ShowRevive();
    void HideRevive();
    void ShowDebrief();
    /// The badge cells of this mission's awards: six at most, then "+n".
    void ShowBadges(const std::vector<BadgeAward>& awards);
    /// The credits earned, their breakdown and the rank line, from `reward`.
    void ShowReward();

    // ---- events ----
    void Banner(const std::string& head, const std::string& sub, float seconds);
    void Callout(const std::string& text, glm::vec4 color);
    void RoomCallout(const std::string& room, bool clear);
    void AmmoPickedUp(int rounds);
    void ContactFlash();
    void HostileDown() {}   ///< no visible effect
    void HitMarker(glm::vec3 world, bool kill);
    void DamageFrom(glm::vec3 worldDir);
    void MissionCard(const std::string& place, const std::string& lines);

    // ---- rules, shared with the tests ----
    /// Seconds rounded up, as m:ss without a leading zero (65 s → 1:05).
    static std::string ClockText(float seconds);
    /// Whole minutes and seconds, truncated, as mm:ss.
    static std::string MissionTime(float seconds);
    /// The magazine is at or below a quarter (+1) of its size: the count and the reload ring warn.
    static bool LowAmmo(int mag, int magSize) { return !(mag > magSize / 4 + 1); }
    /// The hostage clock's colour: Danger, blinking Ink for the first 0.35 s of every 0.7 s below 20 s.
    static glm::vec4 HostageClockColor(float clock, double unscaledTime);
    /// Arc point shown by throw dot k (0..9) of an n-point arc; shown only when 0 < i < n.
    static int ArcPoint(int k, int n) { return n * (k + 1) / 11; }
    /// The whole number nearest v, halves to the even neighbour.
    static long WholeEven(float v);
    /// Thousands separated by commas ("#,0").
    static std::string N(long v);
    /// "0.0#": one or two decimals.
    static std::string Factor(float v);
    /// The reward's breakdown, one line each, as the debrief lists it.
    static std::string RewardLines(const Reward& r, const ::Round* round, bool bonusMet, const std::string& bonusName);
    static std::string RankLine(const Reward& r);
    static std::string DifficultyLabel();
    static std::string AutoFireLabel();
    static std::string HapticsLabel();
    static std::string SoundLabel();

    // ---- state the tests and the flow read ----
    bool Built() const { return built; }
    bool TitleVisible() const;
    bool GameplayVisible() const;
    bool PauseVisible() const;
    bool ReviveVisible() const;
    bool DebriefVisible() const;
    TouchControls* Touch() const { return touch; }
    const std::deque<HudButton>& AllButtons() const { return buttons; }

    // canvas
    GameAssets* a = nullptr;
    Canvas* canvas = nullptr;
    int scaledW = 0, scaledH = 0;   ///< the screen the scale was computed for
    bool pageScale = false;         ///< the debrief's page scale instead of the control scale
    RectTransform* safe = nullptr;
    TouchControls* touch = nullptr;

    // gameplay layer
    RectTransform* gameplay = nullptr;
    Label *ammo = nullptr, *reserve = nullptr, *pickupText = nullptr, *flashCount = nullptr;
    Image* throwIcon = nullptr;
    float pickupT = 0;
    RectTransform* healthBar = nullptr;
    Image *healthBack = nullptr, *healthFill = nullptr;
    FloorPlanGraphic* plan = nullptr;
    RectTransform* planDot = nullptr;
    Label *roomsText = nullptr, *timer = nullptr, *roundText = nullptr, *contact = nullptr;
    std::string roomsWord;   ///< "ROOMS " in the language, put before the count each frame
    float contactT = 0;
    // buttons
    HudButton *btnUse = nullptr, *btnKick = nullptr, *btnShout = nullptr, *btnBreach = nullptr, *btnCam = nullptr;
    HudButton *btnFlash = nullptr, *btnReload = nullptr, *btnPause = nullptr;
    std::array<HudButton*, 3> throwSlots{};
    std::array<Label*, 3> throwSlotCounts{};
    Label* breachCount = nullptr;
    Image *camRing = nullptr, *disarmRing = nullptr, *reloadRing = nullptr;
    // hints
    Label *hintMove = nullptr, *hintAim = nullptr, *hintFire = nullptr, *hintThrow = nullptr;
    bool hintsGone = false;
    // throw guide
    Image* throwRing = nullptr;
    std::array<Image*, 10> throwDots{};
    std::vector<glm::vec3> throwArc;
    // hit feedback
    RectTransform* marker = nullptr;
    Image *markerA = nullptr, *markerB = nullptr;
    glm::vec3 markerWorld{0};
    float markerT = 0, markerLife = 0;
    Image* hitArcImg = nullptr;
    RectTransform* hitArc = nullptr;
    float hitT = 0;
    // intel
    RectTransform* intel = nullptr;
    std::array<Image*, 8> spotMarks{};
    std::array<Image*, 4> trapMarks{};
    // overlays
    Label* calloutText = nullptr;
    Image* calloutIcon = nullptr;   ///< a warning sign beside danger callouts
    CanvasGroup* calloutGroup = nullptr;
    float calloutT = 0;
    Label *bannerTitle = nullptr, *bannerSub = nullptr;
    CanvasGroup* bannerGroup = nullptr;
    float bannerT = 0, bannerHold = 0;
    RectTransform* card = nullptr;
    CanvasGroup* cardGroup = nullptr;
    Label *cardTitle = nullptr, *cardLines = nullptr;
    std::string cardFull;
    float cardT = -1;   ///< s since shown; −1 none

    // ---- mission screens ----
    RectTransform* title = nullptr;
    CanvasGroup* titleGroup = nullptr;
    Label* difficultyLabel = nullptr;
    RectTransform* pause = nullptr;
    Label *autoFireText = nullptr, *hapticsText = nullptr, *soundText = nullptr;
    RectTransform* revive = nullptr;
    Label *reviveSub = nullptr, *reviveLabel = nullptr, *reviveCount = nullptr;
    Image *reviveIcon = nullptr, *reviveBack = nullptr;
    float reviveLeft = -1;   ///< s; −1 when the offer is not running
    RectTransform* debrief = nullptr;
    CanvasGroup* debriefGroup = nullptr;
    Label *debriefTitle = nullptr, *debriefRating = nullptr;
    std::array<Label*, 6> debriefValues{};
    float debriefT = -1;   ///< fade-in progress; −1 idle
    Label *rewardValue = nullptr, *rewardLines = nullptr, *rewardRank = nullptr;
    RectTransform* badgeRow = nullptr;
    Label* badgeHead = nullptr;
    Reward reward;
    std::string rewardText;   ///< the full breakdown; its lines appear one by one
    float rewardT = -1;       ///< s since the reward started counting up; −1 idle
    bool bonusMet = false;
    bool settled = false;   ///< the debrief has paid this mission (once per scene)

private:
    // builders
    void BuildGameplay();
    void BuildBanner();
    void BuildCard();
    void BuildTitle();
    void BuildPause();
    void BuildRevive();
    void BuildDebrief();
    HudButton* MakeButton(RectTransform* parent, const char* name, glm::vec2 anchor, glm::vec2 pos, float size,
                          const Sprite* glyph, std::function<void()> press);
    Image* ProgressRing(HudButton* button);
    Image* Mark(const Sprite* sprite, float size);
    const Sprite* ThrowIcon(ThrowKind kind) const;
    RectTransform* TextButton(RectTransform* parent, const char* name, glm::vec2 anchor, glm::vec2 pos,
                              const std::string& label, bool primary, std::function<void()> press,
                              glm::vec2 size = {380, 92}, float labelSize = 46, Label** labelOut = nullptr);
    HudButton& Register(RectTransform* rect, Image* ring, Image* glyph, std::function<void()> press);
    /// Pins `r` over a world point: projected by the mission camera, anchored at `parent`'s centre.
    static bool Place(RectTransform* r, RectTransform* parent, glm::vec3 world);
    void HideGameplay();
    // per frame
    void TickCard(float dt);
    void TickBanner(float dt);
    void TickRevive(float dt);
    void TickReward(float dt);
    void TickStatus(PlayerController& op);
    void TickRound();
    void TickButtons(PlayerController& op);
    void TickThrowGuide(PlayerController& op);
    void TickIntel();
    void TickFades(float dt);
    // screens
    void AcceptRevive();

    std::deque<HudButton> buttons;   // stable addresses for TouchControls::Buttons
    bool built = false;
};
