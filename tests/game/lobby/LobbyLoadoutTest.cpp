// The loadout's cards, previews, two-tap purchases and equipping, and the store's supplies.
#include "LobbyFixture.h"

namespace {
// Searches the cards of the kind now open, so a card is found only after its kind was selected.
// The result points into lobby.cards and lasts only as long as that list is left as it is; null
// means the open kind has no such card.
const LobbyUi::ItemCard* CardOf(const LobbyUi& lobby, const std::string& id) {
    for (auto& c : lobby.cards)
        if (c.item->id == id) return &c;
    return nullptr;
}
}   // namespace

TEST_F(LobbyTest, TheLoadoutOpensOnTheWeaponsWithTheCarbineEquipped) {
    LobbyUi& lobby = OpenLobby();
    lobby.Open(LobbyTab::Loadout, false);
    // Asserted rather than expected, because the loop below indexes five cards.
    ASSERT_EQ(lobby.cards.size(), 5u);
    const char* order[] = {"gun.carbine", "gun.pistol", "gun.smg", "gun.shotgun", "gun.battle"};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(lobby.cards[i].item->id, order[i]);
    ASSERT_NE(lobby.selected, nullptr);
    EXPECT_EQ(lobby.selected->id, "gun.carbine");
    EXPECT_EQ(lobby.cards[0].status->Text(), "EQUIPPED");
    EXPECT_TRUE(lobby.cards[0].bar->GetNode().ActiveSelf());
    EXPECT_EQ(lobby.selNote->Text(), "DMG 38  ·  732 RPM  ·  MAG 30  ·  RELOAD 1.9s");
    EXPECT_EQ(lobby.actionLabel->Text(), "EQUIPPED");
    EXPECT_EQ(lobby.cam->Shot(), LobbyShot::Loadout);
}

TEST_F(LobbyTest, AnUnaffordableGunShowsItsStatisticsAndSendsToTheStore) {
    LobbyUi& lobby = OpenLobby();
    lobby.Open(LobbyTab::Loadout, false);
    const LobbyUi::ItemCard* smg = CardOf(lobby, "gun.smg");
    ASSERT_NE(smg, nullptr);
    // An item that is not owned shows its price where an owned one shows its state, with a
    // thousands separator. The faint colour goes with a price the profile cannot pay.
    EXPECT_EQ(smg->status->Text(), "2,500");
    EXPECT_EQ(smg->status->color, Ui::Faint);
    lobby.Select(smg->item, true);
    EXPECT_EQ(lobby.selNote->Text(), "DMG 25  ·  923 RPM  ·  MAG 32  ·  RELOAD 1.6s");
    // The leading spaces are part of the label, so the comparison has to keep them.
    EXPECT_EQ(lobby.actionLabel->Text(), "      2,500");
    EXPECT_EQ(lobby.display->gunId, "gun.smg");   // previewed on the figure
    // With too few credits the button does not ask for a second tap: it goes straight to the store
    // and says why.
    lobby.OnAction();
    EXPECT_EQ(lobby.Tab(), LobbyTab::Store);
    EXPECT_EQ(lobby.toastText->Text(), "Not enough credits.");
    EXPECT_EQ(lobby.display->gunId, "gun.carbine") << "leaving the loadout ends the preview";
}

TEST_F(LobbyTest, APricedLaserIsBoughtWithASecondTapWithinThreeSeconds) {
    SetCredits(5000);
    LobbyUi& lobby = OpenLobby();
    lobby.Open(LobbyTab::Loadout, false);
    lobby.SelectKind(ItemKind::Laser);
    const LobbyUi::ItemCard* green = CardOf(lobby, "laser.green");
    ASSERT_NE(green, nullptr);
    lobby.Select(green->item, true);
    EXPECT_EQ(lobby.actionLabel->Text(), "      800");
    lobby.OnAction();
    EXPECT_EQ(lobby.actionLabel->Text(), "TAP AGAIN TO BUY");
    // One second is well inside the three, so the next tap confirms the purchase.
    Frames(1.0f);
    // The confirming tap buys and equips in one go: the laser is owned, it is the one in use, and
    // 5,000 − 800 leaves 4,200 credits.
    lobby.OnAction();
    EXPECT_TRUE(Profile::Owns("laser.green"));
    EXPECT_EQ(Profile::Data().laser, "laser.green");
    EXPECT_EQ(Profile::Data().credits, 4200);
    EXPECT_EQ(lobby.toastText->Text(), "UNLOCKED  GREEN");
    EXPECT_EQ(lobby.actionLabel->Text(), "EQUIPPED");

    // waiting out the 3 s returns the button to its price, and the next tap asks again
    const LobbyUi::ItemCard* cyan = CardOf(lobby, "laser.cyan");
    lobby.Select(cyan->item, true);
    lobby.OnAction();
    // Just past the three seconds. The 4,200 credits left would cover the price of 1,200, so only
    // the lapsed wait can keep the next tap from buying.
    Frames(3.1f);
    EXPECT_EQ(lobby.actionLabel->Text(), "      1,200");
    lobby.OnAction();
    EXPECT_FALSE(Profile::Owns("laser.cyan"));
    EXPECT_EQ(lobby.actionLabel->Text(), "TAP AGAIN TO BUY");
}

TEST_F(LobbyTest, FreeItemsAreOwnedFromTheStartAndEquipWithOneTap) {
    LobbyUi& lobby = OpenLobby();
    lobby.Open(LobbyTab::Loadout, false);
    // An outfit and a finish take the same path, which shows that the rule does not depend on the
    // kind of item.
    for (auto [kind, id] :
         {std::pair{ItemKind::Outfit, "outfit.vanguard"}, std::pair{ItemKind::Finish, "finish.gilded"}}) {
        // The cards cover one kind at a time, so the kind is opened before its card is looked up.
        lobby.SelectKind(kind);
        const LobbyUi::ItemCard* card = CardOf(lobby, id);
        ASSERT_NE(card, nullptr) << id;
        EXPECT_EQ(card->status->Text(), "OWNED") << id;
        lobby.Select(card->item, true);
        EXPECT_EQ(lobby.actionLabel->Text(), "EQUIP");
        lobby.OnAction();
        EXPECT_EQ(Profile::Equipped(kind), id);
        EXPECT_EQ(lobby.toastText->Text(), std::string("EQUIPPED  ") + card->item->Name());
    }
}

TEST_F(LobbyTest, TheDailySupplyPaysOnceAndTheExtraSupplyThreeTimes) {
    LobbyUi& lobby = OpenLobby();
    lobby.Open(LobbyTab::Store, false);
    EXPECT_EQ(lobby.freeLabel->Text(), "COLLECT");
    lobby.ClaimFree();
    // The second claim on the same day adds nothing: the total stays at 200 instead of 400.
    lobby.ClaimFree();
    EXPECT_EQ(Profile::Data().credits, 200);
    EXPECT_EQ(lobby.freeLabel->Text(), "Collected · back tomorrow");
    EXPECT_EQ(lobby.adNote->Text(), "+150  (3/3)");
    // Four claims against a limit of three: 3 × 150 = 450 is paid and the fourth is refused, which
    // leaves 650 with the daily 200.
    for (int i = 0; i < 4; ++i) lobby.ClaimAd();
    EXPECT_EQ(Profile::Data().credits, 200 + 450);
    EXPECT_EQ(lobby.adNote->Text(), "+150  (0/3)");
    EXPECT_EQ(lobby.adLabel->Text(), "All collected today");

    today = {2026, 12, 25};   // a new day opens both again
    // The labels are redrawn by Refresh, which is where the new date shows.
    lobby.Refresh();
    EXPECT_EQ(lobby.freeLabel->Text(), "COLLECT");
    EXPECT_EQ(lobby.adNote->Text(), "+150  (3/3)");
}
