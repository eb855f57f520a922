// The records tab (rank, lifetime statistics, the ten badges) and the four overlays above the
// whole lobby: settings, the language list, how to play and the open-source licences. Each
// overlay is a dark shade with a centred box, hidden until shown, closed by its close button,
// a tap on the shade or the back key.
#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "engine/core/Device.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollView.h"
#include "game/core/GameAssets.h"
#include "game/core/Settings.h"
#include "game/lobby/LobbyUi.h"
#include "game/presentation/BadgeView.h"
#include "game/presentation/Ui.h"
#include "game/progression/Badges.h"
#include "game/progression/Loc.h"
#include "game/progression/Profile.h"

namespace {
// Overlay gives this near-opaque fill to its boxes. BuildQuit writes the same four numbers out by
// hand, so a new colour here has to be repeated there for the boxes to match.
constexpr glm::vec4 kOverlayBox{0.03f, 0.036f, 0.048f, 0.98f};
}   // namespace

// With no shots there is no ratio to show, so a dash is returned, which also keeps the division
// below away from zero.
std::string LobbyUi::Accuracy(int32_t shots, int32_t hits) {
    if (shots <= 0) return "-";
    // The work is done in double so the integer counts do not truncate. 1 hit in 8 shots gives
    // 12.5 and prints "12%", while 3 in 8 gives 37.5 and prints "38%".
    double v = static_cast<double>(hits) * 100.0 / static_cast<double>(shots);
    return std::to_string(static_cast<int64_t>(std::nearbyint(v))) + "%";   // halves to even
}

std::string LobbyUi::PlayTime(float seconds) {
    // Negative time counts as zero and part minutes are dropped. 3725 seconds is 62 whole minutes,
    // printed as "1:02". The hours are not wrapped into days, so 360000 seconds prints "100:00".
    int64_t minutes = static_cast<int64_t>(std::floor(std::max(0.0f, seconds) / 60.0f));
    return fmt::format("{}:{:02d}", minutes / 60, minutes % 60);
}

// Outside English the label carries the English word after the translated one, so a player who
// cannot read the active language can still find the row that changes it.
std::string LobbyUi::LanguageRowLabel() {
    if (Loc::Code() == "en") return "Language";
    return Loc::T("Language", "언어") + "  ·  Language";
}

RectTransform* LobbyUi::BuildRecords() {
    // The height has to hold everything placed below from the top: three rows of statistics end at
    // 552, the badge heading starts at 572, and the badge grid runs from 606 to 846.
    RectTransform* panel = Panel("Records", 860);
    Label(panel, "Head", Mono(), 22, Ui::Dim, TextAlign::TopLeft, Loc::T("SERVICE RECORD", "복무 기록"), {42, -30},
          {720, 30});
    // Left empty here. RefreshRecords writes the rank and title, since both can change while the
    // lobby is open.
    recordsRank = Label(panel, "Rank", Display(), 56, Ui::Ink, TextAlign::TopLeft, "", {40, -70}, {720, 70});
    const char* en[] = {"DEPLOYMENTS",    "HOUSES CLEARED", "HOSTILES DOWN",
                        "HOSTAGES SAVED", "ACCURACY",       "TIME ON TARGET"};
    const char* ko[] = {"출동", "작전 성공", "제압", "인질 구출", "명중률", "작전 시간"};
    for (int i = 0; i < 6; ++i) {
        // Two columns, with whole-number division choosing the row. Box 3 is column 1 of row 1,
        // which puts it at x 407 and y -302. The steps of 367 and 132 leave gaps of 15 and 14
        // between boxes.
        RectTransform* box = Box(panel, "Stat" + std::to_string(i), {0, 1}, {0, 1},
                                 {40 + 367.0f * (i % 2), -170 - 132.0f * (i / 2)}, {352, 118});
        box->GetNode().AddComponent<Image>()->color = CardColor;
        Label(box, "Key", Body(), 24, Ui::Dim, TextAlign::TopLeft, Loc::T(en[i], ko[i]), {20, -14}, {320, 32});
        TextLabel* value = Ui::Text(box, "Value", Display(), 50, Ui::Ink, TextAlign::BottomLeft, "0");
        Ui::Place(value->Rect(), {0, 0}, {0, 0}, {20, 8}, {320, 64});
        // The slot number is the only link between a heading and its figure. RefreshRecords fills
        // slots 0 to 5 in the order of the two name tables above, so reordering one side means
        // reordering the other.
        statValues[static_cast<size_t>(i)] = value;
    }
    Label(panel, "BadgeHead", Mono(), 22, Ui::Dim, TextAlign::TopLeft,
          Loc::T("BADGES  ·  A LEVEL EVERY 10", "뱃지  ·  10번마다 레벨 업"), {42, -572}, {720, 30});
    // Assigned after the rank label and the six values, so a non-null badgeGrid tells
    // RefreshRecords that those exist as well.
    badgeGrid = Box(panel, "Badges", {0, 1}, {0, 1}, {40, -606}, {720, 240});
    return panel;
}

void LobbyUi::RefreshRecords() {
    // A refresh may come before this tab is built. This one test also covers recordsRank and
    // statValues, which BuildRecords sets earlier.
    if (!badgeGrid) return;
    ProfileData& p = Profile::Data();
    int32_t rank = Profile::Rank();
    recordsRank->SetText(Loc::T("RANK ", "계급 ") + std::to_string(rank) + "  " + Catalog::RankTitle(rank));
    statValues[0]->SetText(N(p.missions));
    statValues[1]->SetText(N(p.clears));
    statValues[2]->SetText(N(p.kills));
    statValues[3]->SetText(N(p.rescues));
    statValues[4]->SetText(Accuracy(p.shots, p.hits));
    statValues[5]->SetText(PlayTime(p.playSeconds));

    Node& gridNode = badgeGrid->GetNode();
    // The badge cells are thrown away and rebuilt on each refresh. Counting upwards relies on
    // Destroy leaving the child list as it is during the loop; if children dropped out at once,
    // the rest would shift down and some would be skipped. Hiding comes first so that a cell still
    // waiting to be destroyed is not drawn under its replacement.
    for (size_t i = 0; i < gridNode.ChildCount(); ++i) {
        gridNode.Child(i)->SetActive(false);
        GetScene().Destroy(gridNode.Child(i));
    }
    const auto& all = Badges::All();
    for (size_t i = 0; i < all.size(); ++i) {
        const BadgeDef& badge = all[i];
        int32_t count = Badges::Count(badge.id);
        int32_t level = Badges::Level(count);
        // Five cells to a row, with the division done on integers before the cast. Badge 7 is
        // column 2 of row 1, at x 288 and y -120. Ten badges make two rows, which fill the 240
        // height of the grid.
        RectTransform* cell =
            Box(badgeGrid, badge.id, {0, 1}, {0, 1},
                {144.0f * static_cast<float>(i % 5), -120.0f * static_cast<float>(i / 5)}, {140, 116});
        RectTransform* medal = BadgeView::Build(cell, a, &badge, level, 66);
        Ui::Place(medal, {0.5f, 1}, {0.5f, 0.5f}, {0, -36}, {66, 66});
        TextLabel* name =
            Ui::Text(cell, "Name", Body(), 17, level > 0 ? Ui::Ink : Ui::Dim, TextAlign::Top, badge.Name());
        name->SetLanguage(Loc::Code());
        Ui::Place(name->Rect(), {0.5f, 1}, {0.5f, 1}, {0, -70}, {140, 22});
        // A badge without a level shows its note in place of a level, and from level 1 on the line
        // gives the level and the progress computed from the same count.
        std::string line =
            level == 0 ? badge.Note() : Loc::T("LV ", "LV ") + std::to_string(level) + " · " + Badges::Progress(count);
        TextLabel* lv = Ui::Text(cell, "Level", Mono(), 15, Ui::Dim, TextAlign::Top, line);
        lv->SetLanguage(Loc::Code());
        // The note can be much longer than a level line, so the text wraps and may shrink from 15
        // down to 10 to stay inside its 140 by 30 box. The tighter line spacing helps two lines
        // fit.
        lv->SetWordWrap(true);
        lv->SetAutoSize(true);
        lv->SetSizeRange(10, 15);
        lv->SetLineSpacing(-12);
        Ui::Place(lv->Rect(), {0.5f, 1}, {0.5f, 1}, {0, -91}, {140, 30});
    }
}

// ---------------------------------------------------------------------------------------------
// overlays

RectTransform* LobbyUi::Overlay(const std::string& name, glm::vec2 size, float shadeAlpha, const std::string& title,
                                float titleWidth, std::function<void()> close, RectTransform*& rootOut) {
    // Two things come out of this method. rootOut receives the full-screen node that ShowOverlay
    // switches on and off, and the return value is the inner box that the caller fills with its
    // own content.
    rootOut = Ui::Fill(Ui::Node(safe, name));
    Image* shade = Ui::Img(rootOut, "Shade", nullptr, {0.004f, 0.006f, 0.01f, shadeAlpha});
    Ui::Fill(shade->Rect());
    // close is copied here because the close button needs it again below. The quiet flag leaves
    // out the tap sound for a touch on the shade.
    Press(shade, close, true);
    RectTransform* box = Box(rootOut, "Box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
    // The box lies above the shade, so without this image a tap on an empty part of the box would
    // reach the shade and close the overlay.
    box->GetNode().AddComponent<Image>()->color = kOverlayBox;   // catches touches
    Fill(box, "Rule", Ui::Accent, {0, 0}, {84, 5});
    Label(box, "Title", Display(), 56, Ui::Ink, TextAlign::TopLeft, title, {44, -34}, {titleWidth, 70});
    RectTransform* closeBox = Box(box, "Close", {1, 1}, {1, 1}, {-24, -24}, {76, 76});
    Image* closeBack = closeBox->GetNode().AddComponent<Image>();
    closeBack->color = Ghost;
    Icon(closeBox, "Icon", a ? a->iconClose : nullptr, Ui::Ink, {0.5f, 0.5f}, {0, 0}, {36, 36});
    // Icon switches its image off when there is no sprite, so a text glyph stands in and the close
    // button stays recognisable.
    if (!a || !a->iconClose) Ui::Fill(Ui::Text(closeBox, "Glyph", Body(), 40, Ui::Ink, TextAlign::Center, "×")->Rect());
    Press(closeBack, close);
    rootOut->GetNode().SetActive(false);
    return box;
}

// Builds one settings row and registers it in toggles. value, on and flip may each be empty: the
// text is then blank, the button keeps its plain colour, or a tap does nothing but refresh.
void LobbyUi::AddRow(RectTransform* box, int row, const std::string& label, std::function<std::string()> value,
                     std::function<bool()> on, std::function<void()> flip, float button) {
    // Rows are 112 apart starting at 140, so row 4 ends at 684. In the 798 high settings box the
    // licences link begins at 712, which means a sixth row, reaching 796, would cover it.
    RectTransform* r = Box(box, "Row" + std::to_string(row), {0, 1}, {0, 1}, {44, -140 - 112.0f * row}, {672, 96});
    r->GetNode().AddComponent<Image>()->color = CardColor;
    TextLabel* l = Ui::Text(r, "Label", Body(), 32, Ui::Ink, TextAlign::Left, label);
    l->SetLanguage(Loc::Code());
    l->SetAutoSize(true);
    l->SetSizeRange(22, 32);
    // The label gives up whatever width the button takes. With a 170 button it is 430 wide and
    // ends at 456, and the button starts at 486. The gap stays 30 for the 260 button too.
    Ui::Place(l->Rect(), {0, 0.5f}, {0, 0.5f}, {26, 0}, {600 - button, 60});
    RectTransform* b = Box(r, "Value", {1, 0.5f}, {1, 0.5f}, {-16, 0}, {button, 66});
    Toggle t;
    t.button = b->GetNode().AddComponent<Image>();
    t.button->color = Ghost;
    // value is called here for the first text and moved into the Toggle afterwards. The other way
    // round, it would be called after its contents had been moved out.
    t.value = Ui::Text(b, "Text", Mono(), 28, Ui::Ink, TextAlign::Center, value ? value() : "");
    t.value->SetLanguage(Loc::Code());
    Ui::Fill(t.value->Rect());
    t.valueOf = std::move(value);
    t.on = std::move(on);
    // The handler holds this and flip but no reference to t, so the Toggle can be moved and the
    // vector can grow without leaving the button with a dangling pointer. Refresh then redraws the
    // rows from the stored settings.
    Press(t.button, [this, flip = std::move(flip)] {
        if (flip) flip();
        Refresh();
    });
    toggles.push_back(std::move(t));
}

void LobbyUi::AddToggle(RectTransform* box, int row, const std::string& label, std::function<bool()> on,
                        std::function<void()> flip) {
    // on is copied into this function and passed on again for the colour, so text and colour come
    // from the same source. It is called without a test here, so a toggle needs a real function,
    // unlike a plain row.
    auto value = [on] { return on() ? std::string("ON") : std::string("OFF"); };
    AddRow(box, row, label, value, on, std::move(flip), 170);
}

void LobbyUi::BuildSettings() {
    settingsBox = Overlay(
        "SettingsOverlay", {760, 798}, 0.8f, Loc::T("SETTINGS", "설정"), 600, [this] { ShowSettings(false); },
        settings);
    AddToggle(
        settingsBox, 0, Loc::T("Sound", "소리"), [] { return Settings::Sound(); },
        [] { Settings::SetSound(!Settings::Sound()); });
    AddToggle(
        settingsBox, 1, Loc::T("Haptics", "진동"), [] { return Settings::Haptics(); },
        [] { Settings::SetHaptics(!Settings::Haptics()); });
    AddToggle(
        settingsBox, 2, Loc::T("Auto fire", "자동 사격"), [] { return Settings::AutoFire(); },
        [] { Settings::SetAutoFire(!Settings::AutoFire()); });
    // This is an action row, not a switch: on returns false, so the button is never lit, and the
    // tap opens the language list above the settings, which stay open beneath. The button is wider
    // to hold a language name.
    AddRow(
        settingsBox, 3, LanguageRowLabel(), [] { return Loc::NameOf(Loc::Code()); }, [] { return false; },
        [this] { ShowLanguages(true); }, 260);
    AddRow(
        settingsBox, 4, Loc::T("Privacy policy", "개인정보처리방침"), [] { return Loc::T("OPEN", "열기"); },
        [] { return false; }, [] { Device::OpenUrl(PrivacyUrl); }, 170);
    RectTransform* link = Box(settingsBox, "Licenses", {0, 0}, {0, 0}, {30, 22}, {460, 64});
    Image* linkBack = link->GetNode().AddComponent<Image>();
    // Fully clear, yet Press makes it a touch target, so the whole 460 by 64 area reacts and not
    // just the letters.
    linkBack->color = {1, 1, 1, 0};
    TextLabel* text = Ui::Text(link, "Label", Body(), 24, Ui::Dim, TextAlign::Left,
                               "<u>" + Loc::T("Open-source licenses", "오픈소스 라이선스") + "</u>");
    // Without rich text the underline tags in the string would be shown as characters.
    text->SetRichText(true);
    text->SetLanguage(Loc::Code());
    Ui::Fill(text->Rect());
    Press(linkBack, [this] { ShowLicenses(true); });
}

void LobbyUi::RefreshSettings() {
    // State is asked for again through the stored functions and not remembered in the row, so a
    // setting changed elsewhere shows correctly after the next refresh.
    for (Toggle& t : toggles) {
        if (t.valueOf) t.value->SetText(t.valueOf());
        bool on = t.on && t.on();
        t.button->color = on ? Ui::Accent : Ghost;
        t.value->color = on ? OnAccent : Ui::Ink;
    }
    // The stored choice is compared, not the language in use. With the automatic entry chosen,
    // that entry lights up and the language it resolves to does not.
    std::string stored = Settings::Language();
    // langBacks and langNames are parallel lists, filled together in BuildLanguages, so one index
    // serves both.
    for (size_t i = 0; i < langBacks.size(); ++i) {
        bool on = langBacks[i].first == stored;
        langBacks[i].second->color = on ? Ui::Accent : CardColor;
        langNames[i]->color = on ? OnAccent : Ui::Ink;
    }
}

void LobbyUi::ShowSettings(bool show) {
    ShowOverlay(settings, show);
    Refresh();
}

void LobbyUi::BuildLanguages() {
    std::string title = Loc::Code() == "en" ? std::string("LANGUAGE") : Loc::T("LANGUAGE", "언어") + "  ·  LANGUAGE";
    RectTransform* box = Overlay(
        "LanguageOverlay", {1240, 780}, 0.84f, title, 1000, [this] { ShowLanguages(false); }, languages);
    std::vector<std::pair<std::string, std::string>> entries;
    // The automatic entry has no language code, which ChooseLanguage takes to mean the device
    // language. Its label names the language that would give.
    entries.emplace_back("", Loc::T("AUTO", "자동") + "  ·  " + Loc::NameOf(Loc::Device()));
    for (const Loc::Language& l : Loc::All()) entries.emplace_back(l.code, l.name);
    for (size_t i = 0; i < entries.size(); ++i) {
        // Three columns, split with integer division before the cast. Entry 4 is column 1 of row
        // 1, at x 432 and y -254. Five rows end at 734 inside the 780 high box, so it holds 15
        // entries, the automatic one included.
        auto col = static_cast<float>(i % 3), row = static_cast<float>(i / 3);
        RectTransform* e =
            Box(box, "Lang" + std::to_string(i), {0, 1}, {0, 1}, {44 + 388 * col, -130 - 124 * row}, {372, 108});
        Image* back = e->GetNode().AddComponent<Image>();
        back->color = CardColor;
        TextLabel* name = Ui::Text(e, "Name", Body(), 34, Ui::Ink, TextAlign::Center, entries[i].second);
        // each language's own name in its own script and shaping
        name->SetLanguage(entries[i].first.empty() ? Loc::Code() : entries[i].first);
        Ui::Fill(name->Rect());
        // The handler needs its own copy, because entries is gone once this method returns.
        std::string code = entries[i].first;
        Press(back, [this, code] { ChooseLanguage(code); });
        langBacks.emplace_back(code, back);
        langNames.push_back(name);
    }
}

void LobbyUi::ShowLanguages(bool show) {
    ShowOverlay(languages, show);
    Refresh();
}

void LobbyUi::ChooseLanguage(const std::string& code) {
    Settings::SetLanguage(code);
    // The language has to be switched before the reload. Most labels are translated once, when
    // they are built, so a refresh cannot change them; the reloaded scene builds them again in the
    // new language.
    Loc::Use(code.empty() ? Loc::Device() : code);
    Refresh();
    SceneManager::Reload();
}

void LobbyUi::BuildHowTo() {
    RectTransform* box = Overlay(
        "HowToOverlay", {1560, 900}, 0.84f, Loc::T("HOW TO PLAY", "플레이 방법"), 900, [this] { ShowHowTo(false); },
        howTo);
    // The icon is stored as a pointer to a member of GameAssets, so the table can be written
    // without an asset record at hand. It is applied to a further down, once a has been tested for
    // null.
    struct Item {
        Sprite* GameAssets::*icon;
        const char *head, *headKo, *body, *bodyKo;
    };
    const Item items[] = {
        {&GameAssets::iconLoadout, "MOVE AND AIM", "이동과 조준",
         "Left stick moves, right stick aims. A full push runs; a gentle one walks without a sound.",
         "왼쪽 스틱으로 이동, 오른쪽 스틱으로 조준합니다. 끝까지 밀면 달리고, 살짝 밀면 발소리 없이 걷습니다."},
        {&GameAssets::iconBullet, "SHOOTING", "사격",
         "Rest the aim on a hostile and it fires by itself. Tap the aim stick for a burst, or hold the fire button.",
         "조준이 적에게 잠깐 머물면 저절로 쏩니다. 조준 스틱을 톡 치면 점사, 발사 버튼으로 직접 쏠 수도 있어요."},
        {&GameAssets::iconOps, "CLEARING", "방 확보",
         "A room is cleared only once you have looked into it. Clear every room and hostile, and get the hostages "
         "out.",
         "직접 눈으로 본 방만 확보됩니다. 모든 방을 확보하고 적을 제압하고 인질을 구출하면 작전 성공입니다."},
        {&GameAssets::iconDoor, "DOORS", "문",
         "Open one quietly, kick it to stun whoever is behind, or blow it with a charge and go in slow motion.",
         "조용히 열거나, 걷어차서 문 뒤 적을 기절시키거나, 폭약으로 날리고 슬로 모션으로 돌입합니다."},
        {&GameAssets::iconCam, "UNDER-DOOR CAMERA", "문 밑 카메라",
         "At a shut door, look under it first. A booby trap it finds can be cut with the Use button.",
         "닫힌 문 앞에서 눈 버튼으로 문 너머를 먼저 살피세요. 찾아낸 부비트랩은 사용 버튼으로 해체합니다."},
        {&GameAssets::iconFlash, "GRENADES", "수류탄",
         "Flashbangs stun, frags kill, smoke blocks sight both ways. Drag the throw button to aim.",
         "섬광탄은 기절, 파편은 살상, 연막은 서로의 시야를 막습니다. 던지기 버튼을 끌어서 겨눕니다."},
        {&GameAssets::iconShout, "COMPLIANCE", "투항과 체포",
         "Shout to order hostiles down, then cuff the ones who kneel. Shooting someone who surrendered costs you.",
         "외침 버튼으로 투항을 요구하고, 무릎 꿇은 용의자는 사용 버튼으로 체포합니다. 투항한 사람을 쏘면 감점."},
        {&GameAssets::iconCredit, "REWARDS", "보상",
         "Credits buy guns and looks in the loadout. Badges go up a level every ten times you earn them.",
         "크레딧으로 장비 탭에서 총기와 외형을 삽니다. 뱃지는 10번 얻을 때마다 레벨이 오릅니다."},
    };
    // The count is fixed and has to match the table. Cards sit in two columns, so card 5 is at x
    // 790 and y -504, and the fourth row ends at 852. A ninth card would run from 868 to 1034,
    // past the 900 high box.
    for (int i = 0; i < 8; ++i) {
        const Item& it = items[i];
        RectTransform* card = Box(box, "Item" + std::to_string(i), {0, 1}, {0, 1},
                                  {44 + 746.0f * (i % 2), -140 - 182.0f * (i / 2)}, {726, 166});
        card->GetNode().AddComponent<Image>()->color = CardColor;
        // Icon positions mean the centre, hence a margin of 30 plus half of the 72 width.
        Icon(card, "Icon", a ? a->*(it.icon) : nullptr, Ui::Accent, {0, 0.5f}, {30 + 36, 0}, {72, 72});
        Label(card, "Head", Display(), 34, Ui::Ink, TextAlign::TopLeft, Loc::T(it.head, it.headKo), {128, -18},
              {580, 44});
        TextLabel* body = Label(card, "Body", Body(), 24, Ui::Dim, TextAlign::TopLeft, Loc::T(it.body, it.bodyKo),
                                {128, -64}, {574, 96});
        // Translations differ in length, so the body wraps and may shrink from 24 to 16 to fit its
        // 574 by 96 area.
        body->SetWordWrap(true);
        body->SetAutoSize(true);
        body->SetSizeRange(16, 24);
    }
}

void LobbyUi::ShowHowTo(bool show) {
    ShowOverlay(howTo, show);
    Refresh();
}

void LobbyUi::BuildLicenses() {
    RectTransform* box = Overlay(
        "LicenseOverlay", {1560, 900}, 0.84f, Loc::T("OPEN-SOURCE LICENSES", "오픈소스 라이선스"), 1300,
        [this] { ShowLicenses(false); }, licenses);
    RectTransform* view = Box(box, "View", {0, 1}, {0, 1}, {44, -130}, {1480, 740});
    // The clear image gives the view a touch surface of its own, so a drag starting between lines
    // of text can still reach the scroll view on the same node.
    Image* catcher = view->GetNode().AddComponent<Image>();
    catcher->color = {1, 1, 1, 0};
    // The text is taller than the view when there is anything to scroll, and the mask cuts off
    // what hangs outside.
    view->GetNode().AddComponent<RectMask>();
    licenseScroll = view->GetNode().AddComponent<ScrollView>();
    licenseScroll->horizontal = false;
    licenseScroll->vertical = true;
    licenseScroll->movementType = ScrollMovement::Clamped;
    licenseScroll->scrollSensitivity = 60;
    licenseContent = Ui::Node(view, "Content");
    // Anchor and pivot are both at the top left, so extra height grows downwards and the first
    // line starts at the top of the view.
    licenseContent->SetAnchors({0, 1}, {0, 1});
    licenseContent->SetPivot({0, 1});
    licenseContent->SetAnchoredPosition({0, 0});
    licenseScroll->content = licenseContent;
    // If the text resource cannot be loaded, the page opens empty and the lobby still builds.
    licenseText = Ui::Text(licenseContent, "Text", Body(), 22, Ui::Dim, TextAlign::TopLeft,
                           Resources::LoadText("Licenses").value_or(""));
    licenseText->SetWordWrap(true);
    // Fixed to English whatever the active language, unlike the other labels here.
    licenseText->SetLanguage("en");
    // Measured after wrapping and language are set, since both affect the height. The width of
    // 1460 has to equal the content width on the next line, or the text would break differently
    // from how it was measured. The extra 24 is space below the last line.
    float height = licenseText->PreferredSize(1460).y + 24;
    licenseContent->SetSizeDelta({1460, height});
    Ui::Fill(licenseText->Rect());
}

void LobbyUi::ShowLicenses(bool show) {
    ShowOverlay(licenses, show);
    Refresh();
}
