// The operations tab: the unlock chain, the daily op, chips, best results and deploying.
#include "LobbyFixture.h"

TEST_F(LobbyTest, ANewProfileCanPlayOnlyTheFirstOperation) {
    LobbyUi& lobby = OpenLobby();
    // The count is asserted first because the checks below index the chips up to 4.
    ASSERT_EQ(lobby.chips.size(), 5u);
    EXPECT_FALSE(lobby.chips[0].lockIcon->GetNode().ActiveSelf());
    for (int i = 1; i < 5; ++i) EXPECT_TRUE(lobby.chips[static_cast<size_t>(i)].lockIcon->GetNode().ActiveSelf()) << i;
    EXPECT_TRUE(lobby.dailyLock->GetNode().ActiveSelf());
    // A refused daily op leaves the selection as it was and only explains itself in a toast.
    lobby.SelectDaily();
    EXPECT_FALSE(lobby.dailyOn);
    EXPECT_EQ(lobby.toastText->Text(), "Clear an operation to open the daily op.");

    // Missions are indexed from 0 but labelled from 1: index 2 is the third operation, and the one
    // that opens it, index 1, is written as OP 02.
    lobby.SelectMission(2);
    EXPECT_EQ(lobby.deployLabel->Text(), "CLEAR OP 02 TO UNLOCK");
    EXPECT_TRUE(lobby.deployLock->GetNode().ActiveSelf());
    // Deploying a locked operation names the one to clear first and starts no fade.
    lobby.Deploy();
    EXPECT_EQ(lobby.toastText->Text(), "Clear Op Two first.");
    EXPECT_FALSE(Fader::Busy());
    EXPECT_EQ(Settings::Mission(), 2);   // a locked operation can still be looked at

    lobby.SelectMission(0);
    EXPECT_EQ(lobby.deployLabel->Text(), "DEPLOY");
    EXPECT_EQ(lobby.opsName->Text(), "Op One");
    // Before the first clear the line gives a rough number of hostiles; once cleared, the same
    // operation shows a range and SHUFFLED, as the next test checks.
    EXPECT_EQ(lobby.opsIntel->Text(), "HOSTILES ~4    HOSTAGE 1    ROOMS 5");
}

TEST_F(LobbyTest, ClearingTheFirstOperationOpensTheNextAndTheDailyOp) {
    LobbyUi& lobby = OpenLobby();
    // The lobby is already open here, so the lock icons below must follow the new result without
    // the test calling Refresh.
    Clear("op1", 0, 221.7f, 4);
    EXPECT_TRUE(lobby.Unlocked(1));
    // A clear opens just the next link of the chain, not the ones after it.
    EXPECT_FALSE(lobby.Unlocked(2));
    EXPECT_FALSE(lobby.chips[1].lockIcon->GetNode().ActiveSelf());
    EXPECT_FALSE(lobby.dailyLock->GetNode().ActiveSelf());
    lobby.SelectMission(0);
    // The result went to difficulty 0, so only the first line is filled. 221.7 s is 3 min 41.7 s,
    // and the fraction is cut, which gives 03:41.
    EXPECT_EQ(lobby.bestLabels[0]->Text(), "S  03:41");
    EXPECT_EQ(lobby.bestLabels[1]->Text(), "NOT CLEARED");
    EXPECT_EQ(lobby.bestLabels[2]->Text(), "NOT CLEARED");
    EXPECT_EQ(lobby.opsIntel->Text(), "HOSTILES 3-7  ·  HOSTAGE 1  ·  ROOMS 5  ·  SHUFFLED");

    lobby.SelectDaily();
    ASSERT_TRUE(lobby.dailyOn);
    EXPECT_EQ(lobby.mission->id, "op1");   // the only house cleared
    EXPECT_NE(lobby.opsIntel->Text().find("PAY ×2 TODAY"), std::string::npos) << lobby.opsIntel->Text();
    // Searching backwards from position 0 can match only there, which makes this a test for the
    // prefix.
    EXPECT_EQ(lobby.opsPlace->Text().rfind("TODAY'S OPERATION  ·  ", 0), 0u);
    EXPECT_EQ(lobby.bestLabels[0]->Text(), "S  03:41");   // the best line follows the daily's mission
}

TEST_F(LobbyTest, TheDailyOpPaidTodayShowsPaidAndPaysSingleAgain) {
    // An ordinary clear comes first, because the daily op stays locked until some operation has
    // been cleared.
    Clear("op1", 1);
    LobbyUi& lobby = OpenLobby();
    lobby.SelectDaily();
    ASSERT_TRUE(lobby.dailyOn);
    // The last argument marks the run as the daily op. The first such run of the day doubles the
    // pay, and the second one below is back to a factor of 1.
    Reward first = Clear("op1", 1, 200, 3, true);
    EXPECT_EQ(first.daily, 2);
    EXPECT_NE(lobby.opsIntel->Text().find("PAID TODAY"), std::string::npos) << lobby.opsIntel->Text();
    Reward second = Clear("op1", 1, 200, 3, true);
    EXPECT_EQ(second.daily, 1);
}

TEST_F(LobbyTest, DeployStartsOneTransitionIntoTheSelectedOperation) {
    LobbyUi& lobby = OpenLobby();
    lobby.ShowHowTo(false);
    lobby.Deploy();
    lobby.Deploy();   // a second tap during the transition is ignored
    EXPECT_TRUE(Fader::Busy());
    EXPECT_TRUE(SceneFlow::FromLobby);
    // Deploy sets up the round before the scene changes, so it can be read while the fade is still
    // running.
    ASSERT_NE(Round::Current(), nullptr);
    EXPECT_EQ(Round::Current()->map, "op1");
    EXPECT_EQ(lobby.deploys, 1);
}

TEST_F(LobbyTest, ChipWidthsAndThePlaceholder) {
    // Chips narrow as operations are added: 140 wide for two, 125 for four and 56.5 for eight. The
    // built chips are then checked against the same widths.
    EXPECT_FLOAT_EQ(LobbyUi::ChipWidth(8), 56.5f);
    EXPECT_FLOAT_EQ(LobbyUi::ChipWidth(2), 140);
    EXPECT_FLOAT_EQ(LobbyUi::ChipWidth(4), 125);

    // The content has to be in place before the lobby opens, since the chips are built from it.
    WriteContent(8);
    LobbyUi& eight = OpenLobby();
    ASSERT_EQ(eight.chips.size(), 8u);
    EXPECT_FLOAT_EQ(eight.chips[0].back->Rect()->SizeDelta().x, 56.5f);
    EXPECT_EQ(eight.chips[0].label->FontSize(), 21);
    EXPECT_EQ(eight.soonLabel, nullptr) << "no placeholder fits behind eight chips";

    // The first lobby goes with its scene, so the reference to it must not be used after this.
    SceneManager::Shutdown();
    WriteContent(2);
    LobbyUi& two = OpenLobby();
    ASSERT_EQ(two.chips.size(), 2u);
    EXPECT_FLOAT_EQ(two.chips[0].back->Rect()->SizeDelta().x, 140);
    EXPECT_EQ(two.chips[0].label->FontSize(), 24);
    ASSERT_NE(two.soonLabel, nullptr);
    // The placeholder carries the number after the last operation: OP 03 behind two, OP 01 behind
    // none.
    EXPECT_EQ(two.soonLabel->Text(), "OP 03 SOON");
}

TEST_F(LobbyTest, TheStoredSelectionIsClampedAndTheDifficultyStored) {
    // Valid indices run from 0 to 4 with five operations, so a stored 9 falls back to 4, the last
    // one, even though it is still locked.
    Settings::SetMission(9);
    LobbyUi& lobby = OpenLobby();
    EXPECT_EQ(lobby.missionIndex, 4);
    EXPECT_EQ(lobby.opsName->Text(), "Op Five");
    Settings::SetDifficulty(2);
    lobby.Refresh();
    EXPECT_EQ(lobby.diffLabels[2]->color, Ui::Accent);
    EXPECT_EQ(lobby.diffLabels[0]->color, Ui::Ink);
    // Text() returns the label with its size markup, so the tags belong to the expected string.
    EXPECT_EQ(lobby.diffLabels[0]->Text(), "EASY  <size=70%>×0.75</size>");
    EXPECT_EQ(lobby.diffLabels[1]->Text(), "NORMAL  <size=70%>×1.0</size>");
}

TEST_F(LobbyTest, AnEmptyCatalogLeavesTheDailyChipThePlaceholderAndADeployThatDoesNothing) {
    WriteContent(0);
    LobbyUi& lobby = OpenLobby();
    lobby.ShowHowTo(false);
    EXPECT_TRUE(lobby.chips.empty());
    EXPECT_EQ(lobby.mission, nullptr);
    EXPECT_TRUE(lobby.dailyLock->GetNode().ActiveSelf());
    ASSERT_NE(lobby.soonLabel, nullptr);
    EXPECT_EQ(lobby.soonLabel->Text(), "OP 01 SOON");
    EXPECT_EQ(lobby.opsName->Text(), "");
    lobby.Deploy();
    EXPECT_FALSE(Fader::Busy());
    // A timer of 0 means no toast was started: with no mission selected, Deploy returns silently
    // instead of explaining a lock.
    EXPECT_EQ(lobby.toastT, 0);
    lobby.SelectMission(0);   // ignored
    EXPECT_EQ(lobby.mission, nullptr);
}
