// The mission's full-screen panels, built by the HUD: the title card before deployment, the
// pause menu with its settings toggles, the revive offer with its real-time countdown, and the
// debrief that rates the mission, hands it to the economy and the badges, saves the profile and
// shows what it earned.
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/actors/PlayerController.h"
#include "game/core/Game.h"
#include "game/core/GameAssets.h"
#include "game/core/GameFlow.h"
#include "game/core/MissionStats.h"
#include "game/core/Round.h"
#include "game/core/SceneFlow.h"
#include "game/core/Settings.h"
#include "game/core/Trace.h"
#include "game/presentation/AudioDirector.h"
#include "game/presentation/BadgeView.h"
#include "game/presentation/Hud.h"
#include "game/presentation/TouchControls.h"
#include "game/presentation/Ui.h"
#include "game/progression/Catalog.h"
#include "game/progression/Loc.h"
#include "game/progression/Profile.h"
#include "game/world/MapRuntime.h"
#include "game/world/RoomTracker.h"

#ifndef QB_VERSION
// Fallback for builds that do not define the version themselves; the title card then reads "v0".
#define QB_VERSION "0"
#endif

namespace {
constexpr glm::vec2 Centre{0.5f, 0.5f};
constexpr glm::vec4 DarkInk{0.05f, 0.05f, 0.06f, 1};
// Passes null through, so a missing component gives a null rect instead of a dereference.
RectTransform* RectOf(const Component* c) { return c ? RectTransform::Of(c->NodePtr()) : nullptr; }
// Does nothing for a missing label or an unchanged text, so TickRevive and TickReward can call it
// on each frame and touch the label just when the shown string differs.
void SetText(Label* l, const std::string& text) {
    if (l && l->Text() != text) l->SetText(text);
}
std::string OnOff(bool on) { return on ? "ON" : "OFF"; }
/// a + b, appended piece by piece ("literal" + std::string&& trips a false -Wrestrict in GCC 12).
std::string Joined(std::string_view a, std::string_view b) {
    std::string s;
    s.reserve(a.size() + b.size());
    s.append(a).append(b);
    return s;
}
}   // namespace

// ---- labels ----

std::string Hud::DifficultyLabel() {
    // Values other than 0 and 2 fall to NORMAL, so a setting outside 0..2 still gets a label.
    switch (Settings::Difficulty()) {
    case 0: return Loc::T("EASY", "쉬움");
    case 2: return Loc::T("HARD", "어려움");
    default: return Loc::T("NORMAL", "보통");
    }
}
std::string Hud::AutoFireLabel() { return Loc::T("AUTO FIRE ", "자동 사격 ") + OnOff(Settings::AutoFire()); }
std::string Hud::HapticsLabel() { return Loc::T("HAPTICS ", "진동 ") + OnOff(Settings::Haptics()); }
std::string Hud::SoundLabel() { return Loc::T("SOUND ", "소리 ") + OnOff(Settings::Sound()); }

// ---- builders ----

RectTransform* Hud::TextButton(RectTransform* parent, const char* name, glm::vec2 anchor, glm::vec2 pos,
                               const std::string& label, bool primary, std::function<void()> press, glm::vec2 size,
                               float labelSize, Label** labelOut) {
    // `pos` is the button's centre, because the pivot is fixed to Centre here. A caller that wants
    // to align an edge has to place the returned box again, as BuildTitle does.
    RectTransform* r = Ui::Place(Ui::Node(parent, name), anchor, Centre, pos, size);
    Image* back = Ui::Img(r, "Back", nullptr, primary ? Ui::Accent : glm::vec4(1, 1, 1, 0.09f));
    Ui::Fill(RectOf(back));
    Label* l = Ui::Text(r, "Label", a ? a->fontDisplay : nullptr, labelSize, primary ? DarkInk : Ui::Ink,
                        TextAlign::Center, label);
    Ui::Fill(l->Rect());
    l->SetCharacterSpacing(6);
    // Callers that change the caption later pass `labelOut` and keep the pointer; for the others
    // the text stays as built.
    if (labelOut) *labelOut = l;
    // The background stands in as the button's ring, so code that recolours a ring tints the whole
    // box. There is no glyph to pass.
    Register(r, back, nullptr, std::move(press));
    return r;
}

void Hud::BuildTitle() {
    title = Ui::Fill(Ui::Node(safe, "Title"));
    titleGroup = title->GetNode().AddComponent<CanvasGroup>();
    Ui::Place(RectOf(Ui::Img(title, "Shade", a ? a->softDisc : nullptr, {0.008f, 0.012f, 0.02f, 0.9f})), {0, 0}, Centre,
              {180, 60}, {2300, 1100});
    Label* name =
        Ui::Text(title, "Name", a ? a->fontDisplay : nullptr, 196, Ui::Ink, TextAlign::BottomLeft, "QUELLBROOK");
    Ui::Place(name->Rect(), {0, 0}, {0, 0}, {92, 250}, {1500, 210});
    Label* tag =
        Ui::Text(title, "Tag", a ? a->fontBody : nullptr, 34, Ui::Dim, TextAlign::TopLeft,
                 Loc::T("Close quarters. One house. Every room.", "근접 전투. 집 한 채. 방 하나도 놓치지 마라."));
    Ui::Place(tag->Rect(), {0, 0}, {0, 1}, {98, 246}, {1200, 50});
    Label* version = Ui::Text(title, "Version", a ? a->fontMono : nullptr, 22, Ui::Faint, TextAlign::BottomRight,
                              std::string("v") + QB_VERSION);
    Ui::Place(version->Rect(), {1, 0}, {1, 0}, {-40, 28}, {300, 30});

    // The zero anchor and position are provisional: TextButton centres its box on the point, so
    // Ui::Place below sets it again by its lower left corner.
    RectTransform* deploy = TextButton(
        title, "Deploy", {0, 0}, {0, 0}, Loc::T("DEPLOY", "돌입"), true,
        [] {
            if (Game::Flow) Game::Flow->Deploy();
        },
        {360, 92}, 50);
    // Deploy starts at x 98, flush with the tag line, and ends at 98 + 360 = 458. The difficulty
    // button starts at 478, which leaves a gap of 20; a wider Deploy needs that x moved too.
    Ui::Place(deploy, {0, 0}, {0, 0}, {98, 76}, {360, 92});
    if (auto* l = deploy->GetNode().Find("Label")) l->GetComponent<Label>()->SetCharacterSpacing(8);
    RectTransform* diff = TextButton(
        title, "Difficulty", {0, 0}, {0, 0}, DifficultyLabel(), false,
        [this] {
            // Steps EASY, NORMAL, HARD and back to EASY: (2 + 1) % 3 = 0. The setting is written
            // first, since DifficultyLabel reads it back for the caption.
            Settings::SetDifficulty((Settings::Difficulty() + 1) % 3);
            SetText(difficultyLabel, DifficultyLabel());
            if (Game::Audio) Game::Audio->PlayUi(SoundId::UiTap, 0.7f);
        },
        {330, 92}, 38, &difficultyLabel);
    Ui::Place(diff, {0, 0}, {0, 0}, {478, 76}, {330, 92});
    // TextButton has filled in `difficultyLabel` through its last argument by now, so it can be
    // used without a check.
    difficultyLabel->SetCharacterSpacing(4);
    // Built hidden, like the other panels here; ShowTitle turns it on.
    title->GetNode().SetActive(false);
}

void Hud::BuildPause() {
    pause = Ui::Fill(Ui::Node(safe, "Pause"));
    Ui::Fill(RectOf(Ui::Img(pause, "Shade", nullptr, Ui::Shade)));
    Label* label = Ui::Text(pause, "Label", a ? a->fontDisplay : nullptr, 120, Ui::Ink, TextAlign::Center,
                            Loc::T("PAUSED", "일시정지"));
    Ui::Place(label->Rect(), {0.5f, 0.62f}, Centre, {0, 0}, {800, 140});
    // The buttons share this anchor, 42 % up the panel, and step down 118 units a row: 0, -118,
    // -236, -354. In the third row the 380 wide toggles sit 400 apart, leaving 20 between them.
    glm::vec2 at{0.5f, 0.42f};
    TextButton(pause, "Resume", at, {0, 0}, Loc::T("RESUME", "계속"), true, [] {
        if (Game::Flow) Game::Flow->SetPaused(false);
    });
    TextButton(pause, "Retry", at, {0, -118}, Loc::T("RESTART", "다시 시작"), false, [] {
        if (Game::Flow) Game::Flow->Restart();
    });
    // The three toggles work alike: flip the stored setting, then rebuild the caption from it, so
    // the text shows what was stored and not a separate copy of the state.
    TextButton(
        pause, "AutoFire", at, {-400, -236}, AutoFireLabel(), false,
        [this] {
            Settings::SetAutoFire(!Settings::AutoFire());
            SetText(autoFireText, AutoFireLabel());
        },
        {380, 80}, 34, &autoFireText);
    TextButton(
        pause, "Haptics", at, {0, -236}, HapticsLabel(), false,
        [this] {
            Settings::SetHaptics(!Settings::Haptics());
            SetText(hapticsText, HapticsLabel());
        },
        {380, 80}, 34, &hapticsText);
    TextButton(
        pause, "Sound", at, {400, -236}, SoundLabel(), false,
        [this] {
            Settings::SetSound(!Settings::Sound());
            SetText(soundText, SoundLabel());
        },
        {380, 80}, 34, &soundText);
    TextButton(
        pause, "Abandon", at, {0, -354}, Loc::T("ABANDON MISSION", "작전 포기 · 로비로"), false,
        [] {
            if (Game::Flow) Game::Flow->ToLobby();
        },
        {560, 80}, 34);
    pause->GetNode().SetActive(false);
}

void Hud::BuildRevive() {
    revive = Ui::Fill(Ui::Node(safe, "Revive"));
    Ui::Fill(RectOf(Ui::Img(revive, "Shade", nullptr, {0.03f, 0.006f, 0.006f, 0.64f})));
    Label* head = Ui::Text(revive, "Title", a ? a->fontDisplay : nullptr, 120, Ui::Danger, TextAlign::Center,
                           Loc::T("OPERATOR DOWN", "요원 쓰러짐"));
    Ui::Place(head->Rect(), Centre, Centre, {0, 200}, {1400, 150});
    reviveSub = Ui::Text(revive, "Sub", a ? a->fontBody : nullptr, 34, Ui::Dim, TextAlign::Center, "");
    Ui::Place(reviveSub->Rect(), Centre, Centre, {0, 100}, {1400, 50});

    // This button is put together by hand, not by TextButton, because it carries an icon and its
    // back, icon and label are kept as members for ShowRevive and TickRevive to set.
    RectTransform* up = Ui::Place(Ui::Node(revive, "Up"), Centre, Centre, {0, -20}, {640, 120});
    reviveBack = Ui::Img(up, "Back", nullptr, Ui::Accent);
    Ui::Fill(RectOf(reviveBack));
    reviveIcon = Ui::Img(up, "Icon", a ? a->iconStar : nullptr, DarkInk);
    Ui::Place(RectOf(reviveIcon), {0, 0.5f}, {0, 0.5f}, {40, 0}, {56, 56});
    reviveLabel = Ui::Text(up, "Label", a ? a->fontDisplay : nullptr, 48, DarkInk, TextAlign::Left, "");
    Ui::Place(reviveLabel->Rect(), {0, 0.5f}, {0, 0.5f}, {110, 0}, {500, 110});
    reviveLabel->SetCharacterSpacing(4);
    // The tap goes through AcceptRevive, which checks that the countdown is still running, and not
    // straight to the mission flow.
    Register(up, reviveBack, reviveIcon, [this] { AcceptRevive(); });

    reviveCount = Ui::Text(revive, "Count", a ? a->fontMono : nullptr, 30, Ui::Dim, TextAlign::Center, "");
    Ui::Place(reviveCount->Rect(), Centre, Centre, {0, -116}, {400, 44});
    TextButton(revive, "GiveUp", Centre, {0, -210}, Loc::T("GIVE UP", "포기"), false, [] {
        if (Game::Flow) Game::Flow->GiveUp();
    });
    revive->GetNode().SetActive(false);
}

// Lays out three areas: the six statistics down the left, the rating and reward block on the
// right, and the badges below the statistics. The texts set here are placeholders until
// ShowDebrief fills them.
void Hud::BuildDebrief() {
    Font* display = a ? a->fontDisplay : nullptr;
    Font* mono = a ? a->fontMono : nullptr;
    debrief = Ui::Fill(Ui::Node(safe, "Debrief"));
    debriefGroup = debrief->GetNode().AddComponent<CanvasGroup>();
    Ui::Fill(RectOf(Ui::Img(debrief, "Shade", nullptr, {0.012f, 0.016f, 0.024f, 0.86f})));
    debriefTitle =
        Ui::Text(debrief, "Title", display, 132, Ui::Ink, TextAlign::TopLeft, Loc::T("HOUSE CLEAR", "소탕 완료"));
    Ui::Place(debriefTitle->Rect(), {0, 1}, {0, 1}, {120, -86}, {1300, 160});
    debriefRating = Ui::Text(debrief, "Rating", display, 300, Ui::Accent, TextAlign::TopRight, "S");
    Ui::Place(debriefRating->Rect(), {1, 1}, {1, 1}, {-130, -70}, {400, 320});

    const std::pair<const char*, const char*> labels[6] = {{"TIME", "시간"},          {"HOSTILES", "제압"},
                                                           {"HOSTAGES", "인질 구출"}, {"ROOMS", "확보한 방"},
                                                           {"ACCURACY", "명중률"},    {"DAMAGE TAKEN", "받은 피해"}};
    for (int i = 0; i < 6; ++i) {
        // Rows go down from -300 in steps of 72, so the sixth is at -300 - 72 × 5 = -660. It is 50
        // high and ends at -710, just above the badge heading at -724; a seventh row would run
        // into the badges.
        float y = -300.0f - 72 * i;
        Label* l =
            Ui::Text(debrief, "Stat", mono, 32, Ui::Dim, TextAlign::TopLeft, Loc::T(labels[i].first, labels[i].second));
        Ui::Place(l->Rect(), {0, 1}, {0, 1}, {126, y}, {400, 50});
        debriefValues[i] = Ui::Text(debrief, "Value", display, 54, Ui::Ink, TextAlign::TopLeft, "-");
        // The value uses a larger font than its caption, so its box starts 12 units higher.
        Ui::Place(debriefValues[i]->Rect(), {0, 1}, {0, 1}, {520, y + 12}, {600, 60});
    }

    // The block begins where the rating's box ends: -70 - 320 = -390. Both are inset 130 from the
    // right edge, so their right sides line up.
    RectTransform* block = Ui::Place(Ui::Node(debrief, "Reward"), {1, 1}, {1, 1}, {-130, -390}, {700, 400});
    Label* head =
        Ui::Text(block, "Head", mono, 26, Ui::Dim, TextAlign::TopRight, Loc::T("CREDITS EARNED", "획득 크레딧"));
    Ui::Place(head->Rect(), {1, 1}, {1, 1}, {0, 0}, {700, 34});
    rewardValue = Ui::Text(block, "Value", display, 104, Ui::Accent, TextAlign::TopRight, "+0");
    Ui::Place(rewardValue->Rect(), {1, 1}, {1, 1}, {0, -34}, {700, 120});
    rewardLines = Ui::Text(block, "Lines", mono, 24, Ui::Dim, TextAlign::TopRight, "");
    Ui::Place(rewardLines->Rect(), {1, 1}, {1, 1}, {0, -160}, {700, 190});
    rewardLines->SetLineSpacing(12);
    // The number of breakdown lines varies with the mission, so the text wraps and may shrink from
    // size 24 to 16 to fit its 190 units. The box ends at -350, just above the rank line at -356.
    rewardLines->SetWordWrap(true);
    rewardLines->SetAutoSize(true);
    rewardLines->SetSizeRange(16, 24);
    rewardRank = Ui::Text(block, "Rank", a ? a->fontBody : nullptr, 30, Ui::Clear, TextAlign::TopRight, "");
    Ui::Place(rewardRank->Rect(), {1, 1}, {1, 1}, {0, -356}, {700, 44});

    badgeHead = Ui::Text(debrief, "BadgeHead", mono, 26, Ui::Dim, TextAlign::TopLeft, Loc::T("BADGES", "뱃지"));
    Ui::Place(badgeHead->Rect(), {0, 1}, {0, 1}, {126, -724}, {400, 34});
    badgeRow = Ui::Place(Ui::Node(debrief, "Badges"), {0, 1}, {0, 1}, {126, -762}, {900, 140});

    // Positions are button centres measured from the lower right corner. With the default width of
    // 380 this one covers -520 to -140 and the next -920 to -540, a gap of 20.
    TextButton(debrief, "Again", {1, 0}, {-330, 110}, Loc::T("RUN IT AGAIN", "다시 돌입"), true, [] {
        if (Game::Flow) Game::Flow->Restart();
    });
    // Leaves through SceneFlow directly, so it works without a Game::Flow, unlike the pause menu's
    // way to the lobby.
    TextButton(debrief, "Lobby", {1, 0}, {-730, 110}, Loc::T("BASE", "로비로"), false, [] { SceneFlow::ToLobby(); });
    debrief->GetNode().SetActive(false);
}

// ---- title, pause, revive ----

bool Hud::TitleVisible() const { return title && title->GetNode().ActiveSelf(); }
// Like its neighbours, this reads the panel's own switch and not that of its ancestors, and is
// false until the panel has been built.
bool Hud::PauseVisible() const { return pause && pause->GetNode().ActiveSelf(); }
bool Hud::ReviveVisible() const { return revive && revive->GetNode().ActiveSelf(); }
bool Hud::DebriefVisible() const { return debrief && debrief->GetNode().ActiveSelf(); }

void Hud::ShowTitle() {
    if (!title) return;
    title->GetNode().SetActive(true);
    titleGroup->alpha = 1;
    // The sticks stay off after HideTitle, which only hides the card; ShowGameplay enables them.
    if (touch) touch->SetSticksEnabled(false);
}

void Hud::HideTitle() {
    if (title) title->GetNode().SetActive(false);
}

// Shows or hides the menu and nothing more; stopping the game is the flow's part, which the Resume
// button reaches through SetPaused. The captions are read again on each call, so a setting changed
// elsewhere since the last one is shown correctly.
void Hud::ShowPause(bool show) {
    if (!pause) return;
    SetText(autoFireText, AutoFireLabel());
    SetText(hapticsText, HapticsLabel());
    SetText(soundText, SoundLabel());
    pause->GetNode().SetActive(show);
}

// Hides the gameplay layer and starts the 8 s offer. It ends in one of three ways: AcceptRevive,
// the give-up button, or TickRevive reaching zero.
void Hud::ShowRevive() {
    if (!revive) return;
    HideGameplay();
    SetText(reviveSub,
            Loc::T("Get back up on half health. Once per mission.", "체력 절반으로 다시 일어섭니다. 작전당 한 번."));
    if (reviveIcon && a) reviveIcon->sprite = a->iconStar;
    SetText(reviveLabel, Loc::T("GET BACK UP", "다시 일어서기"));
    reviveLeft = 8;
    // Set at once to match `reviveLeft`, so the panel does not open with the last number of an
    // earlier countdown. Change both together.
    SetText(reviveCount, "8");
    revive->GetNode().SetActive(true);
    // Moves the panel to the last place among the children of `safe`; indices start at 0, hence
    // the -1.
    revive->GetNode().SetSiblingIndex(static_cast<int>(safe->GetNode().ChildCount()) - 1);
}

void Hud::HideRevive() {
    if (revive) revive->GetNode().SetActive(false);
    // Also stops the countdown; otherwise TickRevive would go on behind the hidden panel and give
    // up the mission when it ran out.
    reviveLeft = -1;
}

void Hud::AcceptRevive() {
    // A tap after the offer has run out, or a second tap, does nothing. `reviveLeft` is cleared
    // before the flow is called, so TickRevive cannot give up a mission that was just accepted.
    // The panel itself stays until HideRevive.
    if (reviveLeft < 0) return;
    reviveLeft = -1;
    if (Game::Flow) Game::Flow->Revive();
}

void Hud::TickRevive(float dt) {
    if (reviveLeft < 0) return;
    reviveLeft -= dt;
    // Rounded up, so 7.2 s left reads "8" and 0.3 s reads "1"; "0" appears only when time is up.
    // The max keeps a long frame from showing a negative number.
    SetText(reviveCount, std::to_string(static_cast<long>(std::ceil(std::max(reviveLeft, 0.0f)))));
    if (reviveBack) reviveBack->color = Ui::Accent;
    if (reviveLeft <= 0) {
        // Back to idle before the call, so GiveUp is sent once and not again on the following
        // frames.
        reviveLeft = -1;
        if (Game::Flow) Game::Flow->GiveUp();
    }
}

// ---- debrief ----

std::string Hud::RewardLines(const Reward& r, const ::Round* round, bool met, const std::string& bonusName) {
    // Builds the list in a fixed order: amounts earned with the penalty among them, the bonus
    // goal, then the factors. Every line ends in a newline, which TickReward relies on to reveal
    // whole lines and ShowReward to count them.
    std::string text;
    auto line = [&](const std::string& label, long amount) {
        // Amounts of zero or less get no line, so the list holds just what the mission earned: a
        // pay of 1200 gives "MISSION  1,200", and no arrests give nothing.
        if (amount > 0) text += label + "  " + N(amount) + "\n";
    };
    line(Loc::T("MISSION", "작전 수행"), r.pay);
    line(Loc::T("RATING", "등급 보너스"), r.ratingBonus);
    line(Loc::T("HOSTAGES", "인질 구출"), r.rescueBonus);
    line(Loc::T("COMBAT", "전투"), r.combat);
    line(Loc::T("ARRESTS", "체포"), r.arrestBonus);
    line(Loc::T("TRAPS DISARMED", "부비트랩 해체"), r.trapBonus);
    // The penalty is held as a positive amount and gets its minus sign here, which is why it does
    // not go through `line`.
    if (r.penalty > 0) text += Loc::T("EXCESSIVE FORCE", "과잉 진압") + "  -" + N(r.penalty) + "\n";
    line(Loc::T("FIRST CLEAR", "첫 클리어"), r.firstClear);
    // A mission with a bonus goal lists it even when it was missed, with the word in place of an
    // amount. Without a round or a goal there is no line.
    if (round && round->bonus != BonusGoal::None) {
        if (met)
            line(Loc::T("BONUS ", "보너스 ") + bonusName, r.bonus);
        else
            text += Loc::T("BONUS ", "보너스 ") + bonusName + Loc::T("  MISSED", "  실패") + "\n";
    }
    // Compared with a small tolerance because the factor is a float: one that is 1 apart from
    // rounding adds no line, while 1.25 adds "×1.25". The difficulty factor below is treated the
    // same way.
    if (std::abs(r.situation - 1) > 1e-4f)
        text += (round ? round->SituationName() : std::string()) + "  ×" + Factor(r.situation) + "\n";
    // The ×2 is part of the text and not read from `daily`, so a change of that factor needs this
    // string changed as well. The same holds for the doubled line below.
    if (r.daily > 1) text += Loc::T("TODAY'S OPERATION  ×2", "오늘의 작전  ×2") + "\n";
    if (std::abs(r.multiplier - 1) > 1e-4f)
        text += Loc::T("DIFFICULTY", "난이도") + "  ×" + Factor(r.multiplier) + "\n";
    if (r.doubled) text += Loc::T("CREDITED TWICE  ×2", "크레딧 두 배  ×2") + "\n";
    return text;
}

std::string Hud::RankLine(const Reward& r) {
    // Empty unless the rank rose. A jump over several ranks names only the last: from 3 to 5 the
    // line shows 5, with the whole rank bonus.
    if (r.rankBefore >= r.rankAfter) return {};
    return Loc::T("RANK UP  ", "진급  ") + std::to_string(r.rankAfter) + " · " + Catalog::RankTitle(r.rankAfter) +
           "  +" + N(r.rankBonus);
}

// Gathers the mission's figures, rates them, pays once, then starts the reward count and the
// fade-in. The flow, player, map, round and room tracker may each be absent; their figures then
// take defaults, so the panel still opens.
void Hud::ShowDebrief() {
    if (!debrief) return;
    HideGameplay();
    // Selects the debrief's page scale, so it has to be set before Rescale runs.
    pageScale = true;
    Rescale();
    if (pause) pause->GetNode().SetActive(false);

    const GameFlow* flow = Game::Flow;
    const PlayerController* op = Game::Player;
    const ::Round* round = flow ? flow->Round() : nullptr;
    bool cleared = flow && flow->Result() == MissionResult::Cleared;
    float elapsed = flow ? flow->Elapsed() : 0;
    float damage = op ? op->DamageTaken : 0;
    int shots = op ? op->ShotsFired : 0, hits = op ? op->ShotsHit : 0;
    // A mission without a shot counts as 0 % and avoids the division by zero. 7 hits from 20 shots
    // give 0.35, shown as "35%".
    float accuracy = shots > 0 ? static_cast<float>(hits) / static_cast<float>(shots) : 0.0f;
    float par = Game::Map ? Game::Map->parTime : 150;

    SetText(debriefTitle, cleared ? Loc::T("HOUSE CLEAR", "소탕 완료") : Loc::T("OPERATOR DOWN", "요원 쓰러짐"));
    debriefTitle->color = cleared ? Ui::Ink : Ui::Danger;
    SetText(debriefValues[0], MissionTime(elapsed));
    SetText(debriefValues[1],
            std::to_string(flow ? flow->HostilesDown() : 0) + " / " + std::to_string(flow ? flow->HostilesTotal() : 0));
    SetText(debriefValues[2],
            std::to_string(flow ? flow->HostagesSafe() : 0) + " / " + std::to_string(Game::Hostages.size()));
    SetText(debriefValues[3], std::to_string(Game::Rooms ? Game::Rooms->ClearedCount() : 0) + " / " +
                                  std::to_string(Game::Rooms ? Game::Rooms->IndoorCount() : 0));
    SetText(debriefValues[4], std::to_string(WholeEven(100 * accuracy)) + "%");
    SetText(debriefValues[5], std::to_string(WholeEven(damage)));

    // Worked out on every call, outside the paid-once block, because the letter on the panel needs
    // it too.
    int rating = Economy::Rate(cleared, elapsed, par, damage, shots, hits, flow ? flow->HostagesLost() : 0,
                               flow ? flow->ExcessiveForce() : 0);
    SetText(debriefRating, Economy::RatingLetter(rating));
    // A failed mission cannot meet its bonus. `bonusMet` also implies that `round` is not null,
    // which the BonusCredits call further down depends on.
    bonusMet = cleared && round && round->bonus != BonusGoal::None &&
               round->BonusMet(elapsed, par, damage, op ? op->Throws : 0);

    // A mission is paid once, whatever calls this again.
    if (!settled) {
        // Set before anything is paid. On a later call `reward` still holds the first result, so
        // the text built below the block shows what was really paid.
        settled = true;
        MissionOutcome o;
        o.map = Game::Map ? Game::Map->mapId : std::string();
        o.difficulty = Settings::Difficulty();
        o.cleared = cleared;
        o.rating = rating;
        o.time = elapsed;
        o.arrests = flow ? flow->Arrests() : 0;
        // Arrested hostiles are part of the down count, so they are taken off: 9 down with 3
        // arrests are 6 kills. `arrests` must therefore be filled in first.
        o.kills = (flow ? flow->HostilesDown() : 0) - o.arrests;
        o.excessive = flow ? flow->ExcessiveForce() : 0;
        o.disarmed = flow ? flow->TrapsDisarmed() : 0;
        o.rescued = flow ? flow->HostagesSafe() : 0;
        o.rooms = Game::Rooms ? Game::Rooms->ClearedCount() : 0;
        o.shots = shots;
        o.hits = hits;
        o.situation = round ? round->Multiplier() : 1;
        o.bonus = bonusMet ? round->BonusCredits() : 0;
        o.daily = round && round->daily;
        reward = Economy::Settle(o);
        // Doubling applies to the mission's total but not to the rank bonus, and experience is not
        // doubled. With a total of 500, a rank bonus of 200 and `doubled` set, this reports 2 ×
        // 500 + 200 = 1200 credits and 500 experience.
        MissionStats::Paid(rating, (reward.doubled ? 2L : 1L) * reward.total + reward.rankBonus, reward.total);

        MissionSummary s;
        s.cleared = cleared;
        s.time = elapsed;
        s.damage = damage;
        s.gun = op && op->Gun ? op->Gun->kind : GunKind::Carbine;
        s.arrests = o.arrests;
        s.excessive = o.excessive;
        s.shots = shots;
        s.hits = hits;
        // Counts the charges used from a full load of 2: one left means one breach. Without a
        // player the result is 0. A different starting load has to be matched here.
        s.breaches = 2 - (op ? op->charges : 2);
        s.rescued = o.rescued;
        s.hostagesLost = flow ? flow->HostagesLost() : 0;
        s.difficulty = o.difficulty;
        s.rating = rating;
        std::vector<BadgeAward> awards = Badges::Award(s);
        ShowBadges(awards);
        // Saved after both the settlement and the badges, so one write covers the two.
        Profile::Save();

        // what the run reports: --stats' mission object and the event trace
        int64_t credits = (reward.doubled ? 2 * int64_t{reward.total} : reward.total) + reward.rankBonus;
        MissionStats::Snapshot& stats = MissionStats::Last();
        // Runs before the three assignments below, so that filling the snapshot cannot overwrite
        // them. `stats` is a reference, so they land in the stored snapshot itself.
        MissionStats::Take(stats);
        stats.rating = rating;
        stats.credits = credits;
        stats.experience = reward.total;
        Trace::Event("debrief")
            .Add("cleared", cleared)
            .Add("rating", rating)
            .Add("total", reward.total)
            .Add("credits", credits)
            .Add("xp", reward.total)
            .Add("rank_before", reward.rankBefore)
            .Add("rank_after", reward.rankAfter)
            .Add("badges", static_cast<int>(awards.size()));
        // what the pay was made of, and what went into it, for checks of the economy's rules
        std::string earned;
        // Joins the ids with commas and no leading one, such as "a,b"; without awards the field is
        // empty.
        for (const BadgeAward& award : awards) earned += (earned.empty() ? "" : ",") + award.badge->id;
        Trace::Event("reward")
            .Add("map", o.map)
            .Add("difficulty", o.difficulty)
            .Add("kills", o.kills)
            .Add("arrests", o.arrests)
            .Add("excessive", o.excessive)
            .Add("disarmed", o.disarmed)
            .Add("rescued", o.rescued)
            .Add("hostages_lost", s.hostagesLost)
            .Add("breaches", s.breaches)
            .Add("pistol", s.gun == GunKind::Pistol)
            .Add("shotgun", s.gun == GunKind::Shotgun)
            .Add("pay", reward.pay)
            .Add("rating_bonus", reward.ratingBonus)
            .Add("rescue_bonus", reward.rescueBonus)
            .Add("combat", reward.combat)
            .Add("arrest_bonus", reward.arrestBonus)
            .Add("trap_bonus", reward.trapBonus)
            .Add("penalty", reward.penalty)
            .Add("first_clear", reward.firstClear)
            .Add("bonus", reward.bonus)
            .Add("multiplier", reward.multiplier)
            .Add("situation", reward.situation)
            .Add("daily", reward.daily)
            .Add("total", reward.total)
            .Add("rank_bonus", reward.rankBonus)
            .Add("doubled", reward.doubled)
            .Add("awarded", earned);
    }
    std::string bonusName = round ? round->BonusName(Game::Map) : std::string();
    rewardText = RewardLines(reward, round, bonusMet, bonusName);
    // The order matters. ShowReward first sets the rank line and the line spacing for the complete
    // list; TickReward(0) then cuts the display back to "+0" and the first line before the panel
    // is shown.
    ShowReward();
    rewardT = 0;   // the amount counts up and the lines come in while the panel fades in
    TickReward(0);

    debrief->GetNode().SetActive(true);
    // Starts transparent, and `debriefT` at 0 starts the fade-in; left at -1, the panel would stay
    // invisible.
    debriefGroup->alpha = 0;
    debriefT = 0;
}

// Replaces the whole row, so it can be called again with another list. Cells are created here
// rather than pooled, as this happens once play is over.
void Hud::ShowBadges(const std::vector<BadgeAward>& awards) {
    if (!badgeRow) return;
    Node& row = badgeRow->GetNode();
    while (row.ChildCount() > 0) {
        Node* child = row.Child(row.ChildCount() - 1);
        // Detaching is what lowers ChildCount, so the loop ends whether or not Destroy removes the
        // node at once.
        child->SetParent(nullptr, false);
        GetScene().Destroy(child);
    }
    if (badgeHead) badgeHead->GetNode().SetActive(!awards.empty());
    Font* body = a ? a->fontBody : nullptr;
    Font* mono = a ? a->fontMono : nullptr;
    // Cells are 140 wide and 146 apart, so the sixth covers 730 to 870. The "+n" text follows at
    // 876, which ties its position to the limit of 6.
    for (size_t i = 0; i < awards.size() && i < 6; ++i) {
        const BadgeAward& award = awards[i];
        RectTransform* cell =
            Ui::Place(Ui::Node(badgeRow, "Cell" + std::to_string(i)), {0, 1}, {0, 1}, {146.0f * i, 0}, {140, 140});
        int level = Badges::Level(award.count);
        RectTransform* emblem = BadgeView::Build(cell, a, award.badge, level, 80);
        Ui::Place(emblem, {0.5f, 1}, Centre, {0, -44}, {80, 80});
        Label* name = Ui::Text(cell, "Name", body, 21, Ui::Ink, TextAlign::Top, award.badge ? award.badge->Name() : "");
        Ui::Place(name->Rect(), {0.5f, 1}, {0.5f, 1}, {0, -92}, {140, 26});
        // A first award reads NEW even if it also counts as a level-up; after that a new level
        // wins over plain progress. The colour below follows `levelledUp` alone.
        std::string text = award.count == 1   ? Loc::T("NEW", "첫 획득")
                           : award.levelledUp ? Loc::T("LEVEL UP  ", "레벨 업  ") + std::to_string(level)
                                              : Joined(Joined(Loc::T("LV ", "LV "), std::to_string(level)),
                                                       Joined(" · ", Badges::Progress(award.count)));
        Label* lv = Ui::Text(cell, "Level", mono, 18, award.levelledUp ? Ui::Accent : Ui::Dim, TextAlign::Top, text);
        Ui::Place(lv->Rect(), {0.5f, 1}, {0.5f, 1}, {0, -116}, {140, 22});
    }
    if (awards.size() > 6) {
        // Counts just the awards left out: 8 awards show six cells and "+2".
        Label* more = Ui::Text(badgeRow, "More", mono, 28, Ui::Dim, TextAlign::Left,
                               Joined("+", std::to_string(awards.size() - 6)));
        Ui::Place(more->Rect(), {0, 1}, {0, 0.5f}, {876, -44}, {100, 40});
    }
}

// Runs the amount and the breakdown from one clock, `rewardT`, until both are complete, then sets
// it to -1 so later frames return at once.
void Hud::TickReward(float dt) {
    if (rewardT < 0) return;
    rewardT += dt;
    constexpr float CountTime = 0.9f, LineTime = 0.09f;
    long total = reward.doubled ? 2L * reward.total : reward.total;
    float k = std::clamp(rewardT / CountTime, 0.0f, 1.0f);
    // Cubic ease-out: fast at first, slow near the end. Halfway, at 0.45 s, k is 0.5 and eased is
    // 1 - 0.125 = 0.875, so a total of 1,000 shows about 875.
    float eased = 1 - (1 - k) * (1 - k) * (1 - k);
    // The last step uses `total` itself, because the float product can miss large amounts by
    // rounding.
    SetText(rewardValue, Joined("+", N(k >= 1 ? total : static_cast<long>(std::floor(total * eased)))));
    // whole lines only, so the list never reflows mid-line
    auto lines = static_cast<size_t>(rewardT / LineTime) + 1;
    size_t end = 0;
    // Each pass moves `end` just past the next newline: for "A\nB\n" it goes 0, 2, 4. Reaching the
    // text's size or finding no further newline both mean the whole list is out.
    for (size_t n = 0; n < lines && end != std::string::npos && end < rewardText.size(); ++n)
        end = rewardText.find('\n', end) == std::string::npos ? std::string::npos : rewardText.find('\n', end) + 1;
    SetText(rewardLines, end == std::string::npos ? rewardText : rewardText.substr(0, end));
    // Waits for the slower of the two. The amount takes 0.9 s, but a list of 12 lines needs 11 ×
    // 0.09 = 0.99 s.
    if (k >= 1 && (end == std::string::npos || end >= rewardText.size())) {
        rewardT = -1;
        ShowReward();
    }
}

// Shows the finished state without animation. The large figure leaves out the rank bonus, which
// has its own place in the rank line.
void Hud::ShowReward() {
    long total = reward.doubled ? 2L * reward.total : reward.total;
    SetText(rewardValue, Joined("+", N(total)));
    SetText(rewardLines, rewardText);
    if (rewardLines) {
        // Every line ends in a newline, so this is the number of lines. Up to five get the roomier
        // spacing; from six on it is dropped to help the list fit its box. It is counted on the
        // full text, so the spacing does not change while lines are being revealed.
        long breaks = std::count(rewardText.begin(), rewardText.end(), '\n');
        rewardLines->SetLineSpacing(breaks < 6 ? 12 : 0);
    }
    // RankLine is empty when the rank did not rise, which clears the label.
    SetText(rewardRank, RankLine(reward));
}
