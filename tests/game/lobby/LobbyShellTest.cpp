// The lobby's frame: first start, the back key, the credit counter, toasts, the rank line,
// and the texts every tab formats.
#include "LobbyFixture.h"
#include "engine/storage/Files.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerEvents.h"

TEST_F(LobbyTest, FirstStartOpensHowToAndSavesThatItWasSeen) {
    LobbyUi& lobby = OpenLobby();
    EXPECT_EQ(lobby.Tab(), LobbyTab::Ops);
    EXPECT_TRUE(lobby.HowToOpen());
    // saved at once, before any other change of progress
    std::string file = Files::Read(Profile::PathOf("profile.json")).value_or("");
    EXPECT_NE(file.find("\"howToSeen\":true"), std::string::npos) << file;

    // The lobby is the one listener, so the count shows whether it signs off when its scene ends.
    EXPECT_EQ(Profile::Changed.Count(), 1u);
    SceneManager::Shutdown();
    EXPECT_EQ(Profile::Changed.Count(), 0u) << "the lobby stops listening when it goes";
    // The second start finds the stored flag and leaves the how-to closed.
    LobbyUi& again = Restart();
    EXPECT_EQ(again.Tab(), LobbyTab::Ops);
    EXPECT_FALSE(again.HowToOpen());
}

TEST_F(LobbyTest, BackKeyClosesTheTopOverlayThenReturnsToOpsThenAsksToQuit) {
    LobbyUi& lobby = OpenLobby();
    // A first start opens the how-to, which would otherwise be one more overlay for the back key
    // to close.
    lobby.ShowHowTo(false);
    lobby.ShowSettings(true);
    lobby.ShowLanguages(true);
    // The languages lie over the settings, so each press takes away one layer and leaves the one
    // below.
    PressKey(Key::Escape);
    EXPECT_FALSE(lobby.LanguagesOpen());
    EXPECT_TRUE(lobby.SettingsOpen());
    PressKey(Key::Escape);
    EXPECT_FALSE(lobby.SettingsOpen());

    lobby.Open(LobbyTab::Records, false);
    // With no overlay open, a tab other than operations goes back to operations first; only from
    // there does the key ask about quitting.
    lobby.Back();
    EXPECT_EQ(lobby.Tab(), LobbyTab::Ops);
    EXPECT_FALSE(lobby.QuitOpen());
    lobby.Back();
    EXPECT_TRUE(lobby.QuitOpen());
    // The quit question is an overlay too, so the back key dismisses it and does not confirm it.
    lobby.Back();
    EXPECT_FALSE(lobby.QuitOpen());
    EXPECT_EQ(lobby.Tab(), LobbyTab::Ops);
}

TEST_F(LobbyTest, BackKeyIsIgnoredWhileAFadeRuns) {
    LobbyUi& lobby = OpenLobby();
    lobby.ShowHowTo(false);
    lobby.Open(LobbyTab::Store, false);
    Fader::Go("Nowhere", "");   // a scene nobody knows: the fade still runs
    // The key is pushed by hand and followed by a single frame, so it is handled while the fade is
    // still running.
    Input::Push(InputEvent::KeyEvent(Key::Escape, true));
    Frame();
    EXPECT_EQ(lobby.Tab(), LobbyTab::Store);
}

TEST_F(LobbyTest, CreditsCountUpWithAnEaseOutAndEndOnTheirValue) {
    // Set before the lobby opens, so the counter starts at 1,000.
    SetCredits(1000);
    LobbyUi& lobby = OpenLobby();
    Frame();
    EXPECT_EQ(lobby.creditsText->Text(), "1,000");
    SetCredits(1450);   // the save refreshes the lobby, which starts the count
    Frames(0.35f);
    int64_t half = lobby.shownCredits;
    // Halfway in value is 1000 + 450 / 2 = 1225; a count at constant speed would be there at this
    // moment, one that eases out is already further.
    EXPECT_GT(half, 1000 + 225) << "an ease-out is past the middle at half time";
    EXPECT_LT(half, 1450);
    // 0.75 s in all, a little more than the whole count takes.
    Frames(0.4f);
    EXPECT_EQ(lobby.shownCredits, 1450);
    EXPECT_EQ(lobby.creditsText->Text(), "1,450");
    // The end has to be hit exactly, or the counter would stop beside the real balance.
    EXPECT_EQ(LobbyUi::CountUp(1000, 1450, 1), 1450);
    EXPECT_EQ(LobbyUi::CountUp(1000, 1450, 0), 1000);
}

TEST_F(LobbyTest, ANewToastRestartsAtFullLength) {
    LobbyUi& lobby = OpenLobby();
    lobby.Toast("first");
    // 0.6 s of the 2.6 are left, which is before the fade-out begins.
    Frames(2.0f);
    EXPECT_GT(lobby.toastGroup->alpha, 0.9f);
    lobby.Toast("second");
    EXPECT_EQ(lobby.toastText->Text(), "second");
    EXPECT_FLOAT_EQ(lobby.toastT, LobbyUi::ToastSeconds);
    // Four seconds after the first toast its own time would long be over, so full opacity here
    // proves that the timer was restarted.
    Frames(2.0f);
    EXPECT_GT(lobby.toastGroup->alpha, 0.9f) << "the second toast runs its own 2.6 s";
    Frames(0.7f);
    EXPECT_EQ(lobby.toastGroup->alpha, 0.0f);
    // in over 1/8 s, out over the last 1/3 s
    EXPECT_FLOAT_EQ(LobbyUi::ToastAlpha(2.6f - 1.0f / 16), 0.5f);
    // The argument is the time left: with 1/6 s remaining, half of the last 1/3 s is gone, so the
    // toast is half transparent.
    EXPECT_FLOAT_EQ(LobbyUi::ToastAlpha(1.0f / 6), 0.5f);
}

TEST_F(LobbyTest, RankLineAndExperienceBar) {
    // Here the rank is padded to two digits, unlike in the heading of the records tab.
    EXPECT_EQ(LobbyUi::RankLine(4), "RANK 04  ·  OPERATOR");
    EXPECT_EQ(LobbyUi::RankLine(26), "RANK 26  ·  LEGEND");
    EXPECT_FLOAT_EQ(LobbyUi::XpProgress(0), 0);
    // 1,200 is 400 into a span of 1,600, which is a quarter.
    EXPECT_FLOAT_EQ(LobbyUi::XpProgress(1200), 0.25f);   // rank 2 runs from 800 to 2,400
    EXPECT_FLOAT_EQ(LobbyUi::XpProgress(980000), 1);     // rank 50: full
    // Experience beyond the last rank does not push the bar past full.
    EXPECT_FLOAT_EQ(LobbyUi::XpProgress(5000000), 1);
    Profile::Data().xp = 980000;
    LobbyUi& lobby = OpenLobby();
    // The bar is filled by scaling it sideways, so a scale of 1 is a full bar.
    EXPECT_FLOAT_EQ(lobby.xpFill->GetNode().LocalScale().x, 1);
    EXPECT_EQ(lobby.rankText->Text(), "RANK 50  ·  LEGEND");
}

TEST(LobbyText, NumbersAndTimes) {
    struct Case {
        int64_t v;
        const char* text;
    };
    for (auto [v, text] : {Case{0, "0"}, {999, "999"}, {1000, "1,000"}, {12500, "12,500"}, {1234567, "1,234,567"}})
        EXPECT_EQ(LobbyUi::N(v), text);
    MissionRecord r;
    r.bestRating = 4;
    r.bestTime = 221.7f;
    EXPECT_EQ(LobbyUi::BestLine(r), "S  03:41");
    EXPECT_EQ(LobbyUi::Accuracy(0, 0), "-");
    EXPECT_EQ(LobbyUi::Accuracy(7, 5), "71%");
    EXPECT_EQ(LobbyUi::Accuracy(8, 1), "12%");   // 12.5 halves to even
    EXPECT_EQ(LobbyUi::PlayTime(0), "0:00");
    EXPECT_EQ(LobbyUi::PlayTime(7530), "2:05");
    EXPECT_EQ(LobbyUi::GunStats(Catalog::Gun("gun.carbine")), "DMG 38  ·  732 RPM  ·  MAG 30  ·  RELOAD 1.9s");
    EXPECT_EQ(LobbyUi::GunStats(Catalog::Gun("gun.shotgun")), "DMG 17x8  ·  120 RPM  ·  MAG 8  ·  RELOAD 2.4s");
}

namespace {
// Clicks the button directly, without going through a position on the screen. A failed assertion
// here leaves only this helper, and the test that called it goes on.
void Tap(Image* target) {
    ASSERT_NE(target, nullptr);
    auto* button = target->GetNode().GetComponent<Button>();
    ASSERT_NE(button, nullptr) << target->GetNode().Name();
    PointerEventData e;
    button->OnPointerClick(e);
}
}   // namespace

TEST_F(LobbyTest, ButtonsActOnATapButNotDuringAFade) {
    std::vector<std::string> opened;
    // The hook records the address instead of starting a browser. It refers to a local list, so it
    // is cleared at the end of the test.
    Device::urlOpener = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    LobbyUi& lobby = OpenLobby();
    lobby.ShowHowTo(false);
    Tap(lobby.nav[3].back);
    EXPECT_EQ(lobby.Tab(), LobbyTab::Records);
    Tap(lobby.toggles[4].button);   // the privacy policy, in the device's browser
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], LobbyUi::PrivacyUrl);
    EXPECT_NE(opened[0].find("/quellbrook/privacy"), std::string::npos);
    Tap(lobby.toggles[0].button);
    EXPECT_FALSE(Settings::Sound());

    Fader::Go("Nowhere", "");
    Tap(lobby.nav[0].back);
    // The sound is off by now, so a tap that got through would switch it on again and be noticed
    // below.
    Tap(lobby.toggles[0].button);
    EXPECT_EQ(lobby.Tab(), LobbyTab::Records) << "taps during a fade do nothing";
    EXPECT_FALSE(Settings::Sound());
    Device::urlOpener = nullptr;
}
