// The operations tab: one chip per operation and one for the daily op, the selected
// operation's name, place, plan and intel, three difficulties with their best results, and
// the deploy button. An operation can be deployed once the one before it has been cleared at
// any difficulty; the daily op opens once any operation has been cleared.
#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "game/core/GameAssets.h"
#include "game/core/SceneFlow.h"
#include "game/core/Settings.h"
#include "game/lobby/LobbyUi.h"
#include "game/presentation/Fader.h"
#include "game/presentation/PlanGraphic.h"
#include "game/presentation/SoundId.h"
#include "game/presentation/Ui.h"
#include "game/progression/Economy.h"
#include "game/progression/Loc.h"
#include "game/progression/Profile.h"

namespace {
/// "0.0#": 0.75, 1.0, 1.5.
std::string Multiplier(float v) {
    // Two decimals with at most one trailing zero dropped: "1.50" becomes "1.5" and "1.00" becomes
    // "1.0", so one decimal is always kept.
    std::string s = fmt::format("{:.2f}", v);
    if (s.size() > 3 && s.back() == '0') s.pop_back();
    return s;
}

}   // namespace

// Shares the 548 units between the left margin at 40 and the latest start of the daily button at
// 588, which is 172 wide and ends at 760. Each chip costs its width plus a gap of 12: three chips
// hit the limit of 140, four get 125 and five 97.6. Zero chips return early to avoid dividing by
// zero.
float LobbyUi::ChipWidth(int n) {
    if (n <= 0) return 140;
    return std::min(140.0f, (548.0f - 12.0f * n) / static_cast<float>(n));
}

std::string LobbyUi::BestLine(const MissionRecord& r) {
    // Rounds down to whole seconds and treats a negative time as zero: 125.9 gives 02:05. There is
    // no hours field, so 3725 reads 62:05.
    int whole = static_cast<int>(std::floor(std::max(0.0f, r.bestTime)));
    return Economy::RatingLetter(r.bestRating) + "  " + fmt::format("{:02d}:{:02d}", whole / 60, whole % 60);
}

std::string LobbyUi::DailyBonus(BonusGoal b) {
    switch (b) {
    case BonusGoal::NoDamage: return Loc::T("NO DAMAGE", "무피해");
    case BonusGoal::NoGrenades: return Loc::T("NO GRENADES", "투척물 미사용");
    case BonusGoal::UnderPar: return Loc::T("UNDER PAR", "기준 시간 단축");
    default: return "";
    }
}

// Creates the widgets of the tab and keeps pointers to those that change. ShowMission later fills
// the texts of the selected operation, and RefreshOps the locks, colours and results. Without a
// catalog there are no chips and the daily button moves to the left edge.
RectTransform* LobbyUi::BuildOps() {
    RectTransform* panel = Panel("Ops", 860);
    int n = catalog ? static_cast<int>(catalog->missions.size()) : 0;
    float w = ChipWidth(n);
    float x = 40;
    for (int i = 0; i < n; ++i) {
        RectTransform* chip = Box(panel, "Chip" + std::to_string(i), {0, 1}, {0, 1}, {x, -34}, {w, 54});
        MissionChip c;
        c.index = i;
        c.back = chip->GetNode().AddComponent<Image>();
        c.back->color = Ghost;
        c.lockIcon = Icon(chip, "Lock", a ? a->iconLock : nullptr, Ui::Faint, {0, 0.5f}, {10 + 11, 0}, {22, 22});
        // Chips narrower than 120, which happens from five operations on, get the smaller font so
        // the caption still fits.
        c.label = Ui::Text(chip, "Label", Mono(), w >= 120 ? 24.0f : 21.0f, Ui::Ink, TextAlign::Center,
                           Loc::T("OP ", "OP ") + Two(i + 1));
        Ui::Fill(c.label->Rect());
        Press(c.back, [this, i] { SelectMission(i); });
        chips.push_back(c);
        x += w + 12;
    }
    RectTransform* daily = Box(panel, "Daily", {0, 1}, {0, 1}, {x, -34}, {172, 54});
    dailyBack = daily->GetNode().AddComponent<Image>();
    dailyBack->color = Ghost;
    dailyLock = Icon(daily, "Lock", a ? a->iconLock : nullptr, Ui::Faint, {0, 0.5f}, {21, 0}, {22, 22});
    dailyLabel = Ui::Text(daily, "Label", Mono(), 22, Ui::Accent, TextAlign::Center, Loc::T("DAILY OP", "오늘의 작전"));
    dailyLabel->SetLanguage(Loc::Code());
    Ui::Fill(dailyLabel->Rect());
    Press(dailyBack, [this] { SelectDaily(); });
    // Space left after the daily button. Two operations leave 760 - 528 = 232 and show the
    // placeholder; three leave 80, below the minimum of 110, and it is skipped.
    float rest = 760 - (x + 172 + 12);
    if (rest >= 110) {
        RectTransform* soon = Box(panel, "Soon", {0, 1}, {0, 1}, {x + 172 + 12, -34}, {rest, 54});
        soon->GetNode().AddComponent<Image>()->color = {1, 1, 1, 0.03f};
        soon->GetNode().GetComponent<Image>()->raycastTarget = false;
        soonLabel = Ui::Text(soon, "Label", Mono(), 18, Ui::Faint, TextAlign::Center,
                             Loc::F("OP {0} SOON", "OP {0} 준비 중", Two(n + 1)));
        Ui::Fill(soonLabel->Rect());
    }

    opsName = Label(panel, "Name", Display(), 84, Ui::Ink, TextAlign::TopLeft, "", {38, -100}, {720, 96});
    opsName->SetCharacterSpacing(4);
    opsPlace = Label(panel, "Place", Body(), 28, Ui::Dim, TextAlign::TopLeft, "", {42, -204}, {720, 40});

    Image* planBack = Fill(panel, "Plan", {0.3f, 0.45f, 0.6f, 0.06f}, {40, -252}, {720, 262});
    RectTransform* planRect = Ui::Fill(Ui::Node(planBack->Rect(), "Rooms"));
    opsPlan = planRect->GetNode().AddComponent<PlanGraphic>();
    // The drawing is decoration and must not take taps; the same goes for the placeholder chip
    // above.
    opsPlan->raycastTarget = false;
    opsPlan->UseLobbyStyle();
    struct Corner {
        glm::vec2 anchor;
        float angle;
    };
    // One bracket sprite serves all four corners: unrotated at the top left, then turned in
    // quarter steps for the others.
    const Corner corners[] = {{{0, 1}, 0}, {{1, 1}, -90}, {{1, 0}, 180}, {{0, 0}, 90}};
    for (int i = 0; i < 4; ++i) {
        Image* b = Icon(planBack->Rect(), "Bracket" + std::to_string(i), a ? a->bracket : nullptr, Ui::Dim,
                        corners[i].anchor, {0, 0}, {56, 56});
        b->GetNode().SetLocalEuler({0, 0, corners[i].angle});
    }

    opsIntel = Label(panel, "Intel", Mono(), 24, Ui::Dim, TextAlign::TopLeft, "", {42, -530}, {720, 36});

    const char* diffEn[] = {"EASY", "NORMAL", "HARD"};
    const char* diffKo[] = {"쉬움", "보통", "어려움"};
    // `d` is the difficulty number used throughout: for the captions, the multiplier, the stored
    // setting and the profile's records. The order of the captions must match it.
    for (int d = 0; d < 3; ++d) {
        RectTransform* box = Box(panel, "Diff" + std::to_string(d), {0, 1}, {0, 1}, {40 + 245.0f * d, -584}, {230, 92});
        diffBacks[static_cast<size_t>(d)] = box->GetNode().AddComponent<Image>();
        diffBacks[static_cast<size_t>(d)]->color = Ghost;
        TextLabel* l = Ui::Text(box, "Label", Body(), 30, Ui::Ink, TextAlign::Top,
                                Loc::T(diffEn[d], diffKo[d]) + "  <size=70%>×" +
                                    Multiplier(Economy::DifficultyMultiplier(d)) + "</size>");
        // Needed for the size tag that shrinks the multiplier; without it the tag would show as
        // text.
        l->SetRichText(true);
        l->SetLanguage(Loc::Code());
        Ui::Place(l->Rect(), {0.5f, 1}, {0.5f, 1}, {0, -12}, {220, 44});
        diffLabels[static_cast<size_t>(d)] = l;
        TextLabel* best = Ui::Text(box, "Best", Mono(), 21, Ui::Dim, TextAlign::Bottom, "-");
        best->SetLanguage(Loc::Code());
        Ui::Place(best->Rect(), {0.5f, 0}, {0.5f, 0}, {0, 10}, {220, 30});
        bestLabels[static_cast<size_t>(d)] = best;
        Press(diffBacks[static_cast<size_t>(d)], [this, d] {
            Settings::SetDifficulty(d);
            Refresh();
        });
    }

    RectTransform* deploy = Box(panel, "Deploy", {0, 1}, {0, 1}, {40, -716}, {720, 108});
    deployBack = deploy->GetNode().AddComponent<Image>();
    deployBack->color = Ui::Accent;
    deployLock = Icon(deploy, "Lock", a ? a->iconLock : nullptr, Ui::Dim, {0, 0.5f}, {60, 0}, {40, 40});
    deployLabel = Ui::Text(deploy, "Label", Display(), 58, OnAccent, TextAlign::Center, Loc::T("DEPLOY", "돌입"));
    deployLabel->SetLanguage(Loc::Code());
    Ui::Fill(deployLabel->Rect());
    Press(
        deployBack, [this] { Deploy(); }, true);

    // Fills in the operation already selected, if there is one. It has to come after the labels
    // and the plan exist.
    ShowMission();
    return panel;
}

// The first operation is open, and without a catalog all are. Otherwise one clear of the operation
// before it, at any of the three difficulties, is enough: index 2 looks at the records of index 1.
// A missing record counts as no clear.
bool LobbyUi::Unlocked(int i) const {
    if (i < 1 || !catalog) return true;
    if (i - 1 >= static_cast<int>(catalog->missions.size())) return false;
    const std::string& prev = catalog->missions[static_cast<size_t>(i - 1)].id;
    for (int d = 0; d < 3; ++d)
        if (MissionRecord* r = Profile::Record(prev, d, false); r && r->clears > 0) return true;
    return false;
}

// A locked operation can be selected and read about; Deploy is where the lock holds. An index
// outside the catalog is ignored.
void LobbyUi::SelectMission(int i) {
    if (!catalog || i < 0 || i >= static_cast<int>(catalog->missions.size())) return;
    missionIndex = i;
    // Points into the catalog's own vector, so that list must not grow or be replaced while the
    // lobby uses it.
    mission = &catalog->missions[static_cast<size_t>(i)];
    // Cleared before ShowMission, which would otherwise describe the operation as the daily one.
    dailyOn = false;
    Settings::SetMission(i);
    ShowMission();
    Refresh();
}

void LobbyUi::SelectDaily() {
    // A null result means the daily op isn't open yet; the current selection then stays as it was.
    const MissionInfo* m = Round::DailyMission(catalog ? &*catalog : nullptr);
    if (!m) {
        Toast(Loc::T("Clear an operation to open the daily op.", "작전을 하나 클리어하면 오늘의 작전이 열립니다."));
        return;
    }
    // `missionIndex` and the stored setting are left alone, so the last regular operation is still
    // remembered.
    mission = m;
    dailyOn = true;
    ShowMission();
    Refresh();
}

// Writes the name, place, intel and plan of the current selection. With no operation selected it
// blanks the texts and binds an empty plan, so nothing of an earlier one remains.
void LobbyUi::ShowMission() {
    if (!opsName) return;
    if (!mission) {
        opsName->SetText("");
        opsPlace->SetText("");
        opsIntel->SetText("");
        opsPlan->Bind({});
        return;
    }
    const MissionInfo& m = *mission;
    opsName->SetText(m.nameEn);
    std::string place = Loc::Korean() ? m.nameKo + "  ·  " + m.placeKo : m.Place();
    std::string intel;
    // The daily op is checked first, so its situation, bonus and pay replace the usual counts even
    // for an operation that Round knows.
    if (dailyOn) {
        Round day = Round::Daily(m.id);
        place = Loc::T("TODAY'S OPERATION  ·  ", "오늘의 작전  ·  ") + place;
        intel = day.SituationName() + "  ·  " + Loc::T("BONUS ", "보너스 ") + DailyBonus(day.bonus) + "  ·  " +
                (Round::DailyPaid() ? Loc::T("PAID TODAY", "오늘 보상 받음") : Loc::T("PAY ×2 TODAY", "오늘 보상 ×2"));
    } else if (Round::Known(m.id)) {
        // Shows a range instead of a number, from two below to three above the listed count but
        // never starting under 3: 6 hostiles read 4-9, and 4 read 3-7.
        intel = Loc::F("HOSTILES {0}-{1}  ·  HOSTAGE {2}  ·  ROOMS {3}  ·  SHUFFLED",
                       "무장 {0}~{1}  ·  인질 {2}  ·  방 {3}  ·  매번 변동", std::max(3, m.hostiles - 2),
                       m.hostiles + 3, m.hostages, m.rooms);
    } else {
        intel = Loc::F("HOSTILES ~{0}    HOSTAGE {1}    ROOMS {2}", "무장 인원 ~{0}    인질 {1}    방 {2}", m.hostiles,
                       m.hostages, m.rooms);
    }
    opsPlace->SetText(place);
    opsIntel->SetText(intel);
    opsPlan->Bind(m.plan);
}

void LobbyUi::Deploy() {
    // Ignoring taps while the fader is busy keeps a double tap from starting a second deployment.
    if (!mission || Fader::Busy()) return;
    if (dailyOn) {
        PlayUi(SoundId::UiConfirm, 1);
        ++deploys;
        SceneFlow::DeployDaily(*mission);
    } else if (Unlocked(missionIndex)) {
        PlayUi(SoundId::UiConfirm, 1);
        ++deploys;
        SceneFlow::Deploy(*mission);
    } else {
        // Unlocked returns false only with a catalog and an index of at least 1, so there is an
        // operation before this one as long as `missionIndex` lies within the catalog.
        const MissionInfo& prev = catalog->missions[static_cast<size_t>(missionIndex - 1)];
        Toast(Loc::F("Clear {0} first.", "{0}을(를) 먼저 클리어하세요.", prev.Name()));
    }
}

// Repaints chips, deploy button and difficulties from the current selection and profile. Returns
// early when the tab has not been built.
void LobbyUi::RefreshOps() {
    if (!deployBack) return;
    ShowMission();   // the intel follows the profile too (the daily op's pay)
    for (MissionChip& c : chips) {
        // Choosing the daily op leaves no chip highlighted, though `missionIndex` still holds the
        // last one.
        bool sel = !dailyOn && c.index == missionIndex;
        bool open = Unlocked(c.index);
        c.back->color = sel ? Ui::Ink : Ghost;
        c.label->color = sel ? OnAccent : open ? Ui::Ink : Ui::Faint;
        c.lockIcon->GetNode().SetActive(!open);
        c.lockIcon->color = sel ? OnAccent : Ui::Faint;
        // a locked chip has room beside its lock for the number alone
        c.label->SetText(open ? Loc::T("OP ", "OP ") + Two(c.index + 1) : Two(c.index + 1));
        // Chip width depends on the number of operations, so it is read back from the chip. For a
        // locked chip the label is 26 narrower and its centre 13 further right, which moves the
        // left edge past most of the lock and keeps the right edge: a 125-wide chip has a 99-wide
        // label still ending at 125.
        glm::vec2 size = c.back->Rect()->SizeDelta();
        Ui::Place(c.label->Rect(), {0.5f, 0.5f}, {0.5f, 0.5f}, {open ? 0.0f : 13.0f, 0},
                  {size.x - (open ? 0.0f : 26.0f), size.y});
    }
    bool dailyOpen = Round::DailyMission(catalog ? &*catalog : nullptr) != nullptr;
    dailyBack->color = dailyOn ? Ui::Accent : Ghost;
    dailyLabel->color = dailyOn ? OnAccent : dailyOpen ? Ui::Accent : Ui::Faint;
    dailyLock->GetNode().SetActive(!dailyOpen);
    Ui::Place(dailyLabel->Rect(), {0.5f, 0.5f}, {0.5f, 0.5f}, {dailyOpen ? 0.0f : 13.0f, 0},
              {172 - (dailyOpen ? 0.0f : 26.0f), 54});

    // The daily op needs no lock test here, since SelectDaily refuses it until it is open.
    bool ready = dailyOn || Unlocked(missionIndex);
    deployBack->color = ready ? Ui::Accent : Ghost;
    deployLock->GetNode().SetActive(!ready);
    // One label serves both states, so each branch sets text, font, size, colour and spacing;
    // anything left out would carry over from the other state.
    if (ready) {
        deployLabel->SetText(Loc::T("DEPLOY", "돌입"));
        deployLabel->SetFont(Display());
        deployLabel->SetFontSize(58);
        deployLabel->color = OnAccent;
        deployLabel->SetCharacterSpacing(Loc::Wide() ? 6.0f : 14.0f);
    } else {
        // The zero-based index equals the one-based number of the operation before it: with index
        // 2, OP 03, it asks for OP 02.
        deployLabel->SetText(Loc::F("CLEAR OP {0} TO UNLOCK", "OP {0} 클리어 시 해금", Two(missionIndex)));
        deployLabel->SetFont(Body());
        deployLabel->SetFontSize(32);
        deployLabel->color = Ui::Dim;
        deployLabel->SetCharacterSpacing(0);
    }

    int diff = Settings::Difficulty();
    for (int d = 0; d < 3; ++d) {
        auto i = static_cast<size_t>(d);
        diffBacks[i]->color = d == diff ? glm::vec4(1, 0.74f, 0.26f, 0.22f) : Ghost;
        diffLabels[i]->color = d == diff ? Ui::Accent : Ui::Ink;
        // Looks up the selected operation's own record for each difficulty, for the daily op as
        // well.
        MissionRecord* r = mission ? Profile::Record(mission->id, d, false) : nullptr;
        // A record can exist without a clear, so having one isn't enough to show a best result.
        if (r && r->clears > 0) {
            bestLabels[i]->SetText(BestLine(*r));
            bestLabels[i]->color = Ui::Clear;
        } else {
            bestLabels[i]->SetText(Loc::T("NOT CLEARED", "미완료"));
            bestLabels[i]->color = Ui::Faint;
        }
    }
}
