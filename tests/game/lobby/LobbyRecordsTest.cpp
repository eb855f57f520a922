// The records tab, the settings rows, the language list and the licence viewer.
#include "LobbyFixture.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/ScrollView.h"
#include "game/progression/Badges.h"

namespace {
// Each badge has a cell in the grid named by its id, with the text in a child called Level. Null
// means the grid has no cell for that badge, so callers can report which one is absent.
TextLabel* LevelLine(LobbyUi& lobby, const std::string& badge) {
    Node* cell = lobby.badgeGrid->GetNode().Find(badge);
    return cell ? cell->Find("Level")->GetComponent<TextLabel>() : nullptr;
}
}   // namespace

TEST_F(LobbyTest, TheRecordsOfANewProfile) {
    LobbyUi& lobby = OpenLobby();
    lobby.Open(LobbyTab::Records, false);
    EXPECT_EQ(lobby.recordsRank->Text(), "RANK 1  RECRUIT");
    EXPECT_EQ(lobby.statValues[0]->Text(), "0");
    // Without a shot there is no ratio to work out, so the accuracy is a dash and not 0%.
    EXPECT_EQ(lobby.statValues[4]->Text(), "-");
    EXPECT_EQ(lobby.statValues[5]->Text(), "0:00");
    for (const BadgeDef& b : Badges::All()) {
        TextLabel* line = LevelLine(lobby, b.id);
        ASSERT_NE(line, nullptr) << b.id;
        // A badge without progress shows its note where a level would stand.
        EXPECT_EQ(line->Text(), b.Note());
    }
    EXPECT_EQ(lobby.cam->Shot(), LobbyShot::Side);
}

TEST_F(LobbyTest, RecordsShowAccuracyAndBadgeLevels) {
    // The numbers are written straight into the profile before the lobby opens, so the labels are
    // filled from them the first time.
    ProfileData& p = Profile::Data();
    p.shots = 7;
    p.hits = 5;
    p.playSeconds = 7530;
    p.missions = 1234;
    p.badges.push_back({"badge.swift", 12});
    LobbyUi& lobby = OpenLobby();
    EXPECT_EQ(lobby.statValues[0]->Text(), "1,234");
    // 5 hits in 7 shots are 71.4%, shown as 71%.
    EXPECT_EQ(lobby.statValues[4]->Text(), "71%");
    // 7,530 s are 2 h 5 min 30 s; the text is hours and minutes, and the spare seconds are
    // dropped.
    EXPECT_EQ(lobby.statValues[5]->Text(), "2:05");
    // A count of 12 has reached level 2, and the line shows how far it is towards the next step at
    // 20.
    EXPECT_EQ(LevelLine(lobby, "badge.swift")->Text(), "LV 2 · 12/20");
}

TEST_F(LobbyTest, TheAutoLanguageIsHighlightedUntilEnglishIsChosen) {
    LobbyUi& lobby = OpenLobby();
    ASSERT_EQ(lobby.langBacks.size(), 15u);
    EXPECT_EQ(lobby.langBacks[0].first, "");
    // The first row is the automatic choice and the second is English; the accent colour marks the
    // one in use.
    EXPECT_EQ(lobby.langBacks[0].second->color, Ui::Accent);
    EXPECT_EQ(lobby.langBacks[1].second->color, LobbyUi::CardColor);
    // the old lobby's nodes go with its scene; the rebuilt one may reuse its address, so
    // the rebuild is seen through the old scene's end rather than a pointer comparison
    bool oldSceneEnded = false;
    // Sets a flag when its node is destroyed. The pointer must be set before that happens, and the
    // flag must outlive the node.
    struct Watch final : Component {
        bool* ended = nullptr;
        void OnDestroy() override { *ended = true; }
    };
    lobby.GetNode().AddComponent<Watch>()->ended = &oldSceneEnded;
    lobby.ChooseLanguage("en");
    EXPECT_EQ(Settings::Language(), "en");
    // Loading takes some frames. The limit of five keeps a load that never ends from hanging the
    // test.
    for (int i = 0; i < 5 && SceneManager::Loading(); ++i) Frame();   // the lobby is rebuilt
    // The old reference is dead by now, so the new lobby is looked up in the active scene.
    LobbyUi* rebuilt = SceneManager::Active()->FindComponent<LobbyUi>();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_TRUE(oldSceneEnded);
    EXPECT_EQ(rebuilt->langBacks[0].second->color, LobbyUi::CardColor);
    EXPECT_EQ(rebuilt->langBacks[1].first, "en");
    EXPECT_EQ(rebuilt->langBacks[1].second->color, Ui::Accent);
}

TEST_F(LobbyTest, TheLanguageRowNamesItselfInTheLanguageAndInEnglish) {
    // In English both halves would be the same word, so it is written once.
    EXPECT_EQ(LobbyUi::LanguageRowLabel(), "Language");
    Loc::Use("ko");
    EXPECT_EQ(LobbyUi::LanguageRowLabel(), "언어  ·  Language");
    Loc::Use("ja");   // this table has no entry for it
    // Without a translation the key itself stands in, which is why the word appears twice.
    EXPECT_EQ(LobbyUi::LanguageRowLabel(), "Language  ·  Language");
    // A table line is the key, a tab and the translation. Use is called again afterwards so that
    // the new file is read.
    std::ofstream(dir.File("content/loc/ja.txt")) << "Language\t言語\n";
    Loc::Use("ja");
    EXPECT_EQ(LobbyUi::LanguageRowLabel(), "言語  ·  Language");
    LobbyUi& lobby = OpenLobby();
    // The language row shows the name of the language in that language.
    EXPECT_EQ(lobby.toggles[3].value->Text(), "日本語");
}

TEST_F(LobbyTest, SettingsRowsToggleTheStoredSettings) {
    LobbyUi& lobby = OpenLobby();
    ASSERT_EQ(lobby.toggles.size(), 5u);
    EXPECT_EQ(lobby.toggles[0].value->Text(), "ON");
    EXPECT_EQ(lobby.toggles[0].button->color, Ui::Accent);
    // The setting is changed behind the lobby's back, not by a tap on the row, so Refresh has to
    // redraw it.
    Settings::SetSound(false);
    lobby.Refresh();
    EXPECT_EQ(lobby.toggles[0].value->Text(), "OFF");
    EXPECT_EQ(lobby.toggles[0].button->color, LobbyUi::Ghost);
    // The last row opens a page instead of switching something, so it has no ON or OFF.
    EXPECT_EQ(lobby.toggles[4].value->Text(), "OPEN");
}

TEST_F(LobbyTest, TheLicenceTextScrollsAndStopsAtBothEnds) {
    LobbyUi& lobby = OpenLobby();
    lobby.ShowLicenses(true);
    // A frame runs first so that the layout has settled before sizes and positions are read.
    Frame();
    ASSERT_NE(lobby.licenseScroll, nullptr);
    EXPECT_NE(lobby.licenseText->Text().find("Licence line 399"), std::string::npos);
    float contentHeight = lobby.licenseContent->SizeDelta().y;
    // The visible part is 740 units high, so the text fills more than four screens of it.
    EXPECT_GT(contentHeight, 740 * 4);
    // The normalized position is 1 at the top and 0 at the end, while the anchored y below runs
    // the other way, from 0 up to the content height less 740.
    EXPECT_FLOAT_EQ(lobby.licenseScroll->NormalizedPosition().y, 1) << "opens at the top";
    PointerEventData wheel;
    wheel.scrollDelta = {0, -1};
    lobby.licenseScroll->OnScroll(wheel);
    Frame();
    float y1 = lobby.licenseContent->AnchoredPosition().y;
    EXPECT_NEAR(y1, 60, 0.5f) << "60 units a wheel step";
    // 400 steps of 60 units ask for 24,000 units, meant to go far beyond the end, so the position
    // is right only if the view stops there.
    for (int i = 0; i < 400; ++i) lobby.licenseScroll->OnScroll(wheel);
    Frame();
    EXPECT_FLOAT_EQ(lobby.licenseScroll->NormalizedPosition().y, 0);
    EXPECT_NEAR(lobby.licenseContent->AnchoredPosition().y, contentHeight - 740, 0.5f) << "stops at the end";
    wheel.scrollDelta = {0, 1};
    for (int i = 0; i < 400; ++i) lobby.licenseScroll->OnScroll(wheel);
    Frame();
    EXPECT_NEAR(lobby.licenseContent->AnchoredPosition().y, 0, 0.5f) << "stops at the top";
    lobby.Back();
    EXPECT_FALSE(lobby.LicensesOpen());
}
