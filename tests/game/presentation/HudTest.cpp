// The mission HUD and its screens, on a real mission of the fixture house: the bootstrap
// builds the HUD as a mission scene does, and frames step in the application's order.
#include <gtest/gtest.h>

#include <algorithm>

#include "WalkTheHouse.h"
#include "engine/core/Device.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "game/actors/CharacterRig.h"
#include "game/core/MissionFixture.h"
#include "game/core/MissionStats.h"
#include "game/core/Settings.h"
#include "game/presentation/AudioDirector.h"
#include "game/presentation/CameraRig.h"
#include "game/presentation/LaserSight.h"
#include "game/presentation/PlanGraphic.h"
#include "game/presentation/TouchControls.h"
#include "game/presentation/Ui.h"

namespace {
// Puts the HUD on a 1728 × 1080 screen before the mission starts. Screen is global state, so the
// destructor puts back 1920 × 1080 for the tests that run afterwards.
class HudMission : public MissionFixture {
protected:
    HudMission() {
        Screen::width = 1728, Screen::height = 1080;
        Screen::safeArea = {0, 0, 1728, 1080};
    }
    ~HudMission() override { Screen::width = 1920, Screen::height = 1080, Screen::safeArea = {0, 0, 1920, 1080}; }
    PlayerController& op() { return *Game::Player; }
    /// The screen centre of a registered button.
    static glm::vec2 CentreOf(const HudButton* b) { return b->rect->ScreenRect().Center(); }
    /// Vertices the UI pass draws this frame.
    static size_t Drawn() {
        // Runs the UI pass into a batcher of its own and counts the result, so a test can prove
        // that nothing at all is drawn instead of checking elements one by one.
        UiBatcher batcher;
        UiSystem::Build(batcher, Screen::width, Screen::height);
        return batcher.List().vertices.size();
    }
};

// Makes n awards that alternate between two kinds: even entries carry 1 and false, odd ones 10 and
// true. The badge row shows the first kind as NEW and the second as LEVEL UP  2. The index into
// Badges::All() is unchecked, so n must not exceed its size.
std::vector<BadgeAward> Awards(int n) {
    std::vector<BadgeAward> list;
    for (int i = 0; i < n; ++i) list.push_back({&Badges::All()[static_cast<size_t>(i)], 1 + 9 * (i % 2), i % 2 == 1});
    return list;
}
}   // namespace

// ---- rules ----

TEST(HudRules, ClocksAndNumbers) {
    struct Clock {
        float s;
        const char* text;
    };
    // The countdown rounds up to whole seconds before it splits off the minutes: 59.2 becomes 60
    // and reads 1:00, and 19.5 reads 0:20. A clock that still has time left therefore does not
    // read 0:00.
    for (auto [s, text] : {Clock{59.2f, "1:00"}, {125, "2:05"}, {65, "1:05"}, {0, "0:00"}, {19.5f, "0:20"}})
        EXPECT_EQ(Hud::ClockText(s), text) << s;
    // Mission time drops the fraction instead, and pads the minutes: 125.9 is 125 s, so 02:05 and
    // not 02:06.
    EXPECT_EQ(Hud::MissionTime(125.9f), "02:05");
    EXPECT_EQ(Hud::N(1234567), "1,234,567");
    EXPECT_EQ(Hud::N(999), "999");
    // A factor keeps two decimals only where it needs them, so 1.25 stays whole while 1.2 and 1.5
    // lose the trailing zero.
    EXPECT_EQ(Hud::Factor(1.25f), "1.25");
    EXPECT_EQ(Hud::Factor(1.2f), "1.2");
    EXPECT_EQ(Hud::Factor(1.5f), "1.5");
    // accuracy and damage round halves to the even neighbour
    EXPECT_EQ(Hud::WholeEven(100 * (1 / 8.0f)), 12);
    // 37.5 goes up to 38 while the 12.5 above goes down to 12. Plain rounding up would give 13
    // there, and cutting off would give 37 here.
    EXPECT_EQ(Hud::WholeEven(100 * (3 / 8.0f)), 38);
    EXPECT_EQ(Hud::WholeEven(12.5f), 12);
    EXPECT_EQ(Hud::WholeEven(13.5f), 14);
}

// The limit follows the magazine size, so both sides of it are tried for two sizes. For 8 rounds
// it is 8 / 4 + 1 = 3: three left is low, four is not.
TEST(HudRules, LowAmmunitionStartsAtAQuarterPlusOne) {
    EXPECT_TRUE(Hud::LowAmmo(8, 30));   // 8 is not above 30 / 4 + 1
    EXPECT_FALSE(Hud::LowAmmo(9, 30));
    EXPECT_TRUE(Hud::LowAmmo(3, 8));
    EXPECT_FALSE(Hud::LowAmmo(4, 8));
}

// The second argument is a time in seconds that drives a 0.7 s blink. The samples 0.1 and 0.5 fall
// in its first and second half, so a steady colour gives the same answer for both and a blinking
// one does not.
TEST(HudRules, HostageClockBlinksOnlyInItsLastTwentySeconds) {
    EXPECT_EQ(Hud::HostageClockColor(20.0f, 0.1), Ui::Danger);   // steady at 20 s
    EXPECT_EQ(Hud::HostageClockColor(20.0f, 0.5), Ui::Danger);
    EXPECT_EQ(Hud::HostageClockColor(19.5f, 0.1), Ui::Ink);   // first 0.35 s of the period
    EXPECT_EQ(Hud::HostageClockColor(19.5f, 0.5), Ui::Danger);
    EXPECT_EQ(Hud::HostageClockColor(19.5f, 7.1), Ui::Ink);   // 7.1 mod 0.7 = 0.1
}

TEST(HudRules, ThrowDotsSkipTheFirstAndLastArcPoint) {
    // With 5 arc points dots 1 and 2 sit on point 0 (hidden), dots 3–10 two on each of 1–4.
    std::vector<int> got;
    for (int k = 0; k < 10; ++k) got.push_back(Hud::ArcPoint(k, 5));
    EXPECT_EQ(got, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4}));
    // With a longer arc the exact spread is left open; what must hold is that the index stays
    // below the point count, or a dot would read past the end of the arc.
    for (int k = 0; k < 10; ++k) EXPECT_LT(Hud::ArcPoint(k, 40), 40);
}

TEST(HudRules, RewardListsOnlyWhatPaid) {
    // The expected strings are English and the language is shared by the whole process, so it is
    // set here and not taken from whichever test ran before.
    Loc::Use("en");
    Reward onlyDifficulty;
    onlyDifficulty.multiplier = 1.5f;
    // Amounts left at their defaults give no line, and a null round is allowed: it simply adds no
    // situation or bonus line.
    EXPECT_EQ(Hud::RewardLines(onlyDifficulty, nullptr, false, ""), "DIFFICULTY  ×1.5\n");

    Reward r;
    // One value for each line expected below, and the penalty is given as a positive number that
    // the text prints as -40. The total of 10 appears in no line.
    r.pay = 120, r.combat = 1234, r.penalty = 40, r.situation = 1.25f, r.daily = 2, r.doubled = true, r.total = 10;
    Round round;
    round.situation = Situation::HostageClock;
    round.bonus = BonusGoal::NoDamage;
    // The false says that the bonus goal was not met. Its line still appears, marked MISSED,
    // because the round has a bonus goal; it is the one line here that stands for something
    // unpaid.
    std::string text = Hud::RewardLines(r, &round, false, "NO DAMAGE");
    EXPECT_EQ(text, "MISSION  120\nCOMBAT  1,234\nEXCESSIVE FORCE  -40\nBONUS NO DAMAGE  MISSED\nHOSTAGE CLOCK  ×1.25\n"
                    "TODAY'S OPERATION  ×2\nCREDITED TWICE  ×2\n");
    r.rankBefore = 3, r.rankAfter = 4, r.rankBonus = 400;
    // Comparing rfind from position 0 with 0 is a prefix test. The text after the separator is
    // left open apart from the +400.
    EXPECT_EQ(Hud::RankLine(r).rfind("RANK UP  4 · ", 0), 0u);
    EXPECT_NE(Hud::RankLine(r).find("+400"), std::string::npos);
    // With the rank before and after both 3 there is no promotion, so the line is empty even
    // though rankBonus still holds 400.
    r.rankAfter = 3;
    EXPECT_EQ(Hud::RankLine(r), "");
}

// ---- the gameplay layer ----

TEST_F(HudMission, BuildsEveryLayerHiddenUntilDeployAndInKorean) {
    // The language is chosen before Start, because the hint is read straight after the HUD is
    // built, with no step in between that could refresh it.
    Loc::Use("ko");
    Start();
    EXPECT_TRUE(hud().Built());
    EXPECT_TRUE(hud().TitleVisible());
    EXPECT_FALSE(hud().GameplayVisible());
    EXPECT_FALSE(hud().Touch()->SticksEnabled());
    EXPECT_EQ(hud().hintMove->Text(), "이동");
    flow().Deploy();
    // Deploying does not swap the layers at once for this test: it gives the title 1.2 s to go
    // before checking that the gameplay layer and the sticks have taken over.
    StepFor(1.2f);
    EXPECT_TRUE(hud().GameplayVisible());
    EXPECT_TRUE(hud().Touch()->SticksEnabled());
    EXPECT_FALSE(hud().TitleVisible());
    // every button the HUD registered is one the touch layer tests
    EXPECT_EQ(hud().Touch()->Buttons.size(), hud().AllButtons().size());
    EXPECT_EQ(hud().Touch()->throwButton, hud().btnFlash);
    // Later tests compare English text, so the shared language is put back.
    Loc::Use("en");
}

TEST_F(HudMission, TheOperatorCarriesTheEquippedLaserOnItsWeapon) {
    Play();
    ASSERT_NE(op().laser, nullptr);
    ASSERT_NE(op().rig, nullptr);
    ASSERT_NE(op().rig->weapon, nullptr);
    // Being a child of the weapon is what makes the laser follow every turn of the gun. The local
    // position is the offset from the weapon's origin, so it holds wherever the operator stands.
    EXPECT_EQ(op().laser->GetNode().Parent(), op().rig->weapon);
    EXPECT_EQ(op().laser->GetNode().LocalPosition(), glm::vec3(0.03f, 0.03f, 0.36f));
    const ItemDef& item = Profile::EquippedItem(ItemKind::Laser);
    // The beam's colour comes from the item equipped in the profile, so the test asks the profile
    // for it instead of naming a colour.
    EXPECT_EQ(op().laser->line->GetMaterial()->GetColor("_BaseColor"), item.laser);
}

TEST_F(HudMission, AmmunitionTurnsAccentAtEightOfThirtyWithTheReloadRing) {
    Play();
    // The limit of 8 used below holds for a magazine of 30, so a different default weapon should
    // stop the test here and not fail it later with a confusing colour.
    ASSERT_EQ(op().Gun->mag, 30);
    op().Mag = 9;
    // The HUD picks up the operator's values during a frame. Without this step the label would
    // still show the count from before the change.
    Step();
    EXPECT_EQ(hud().ammo->Text(), "9");
    EXPECT_EQ(hud().ammo->color, Ui::Ink);
    EXPECT_EQ(hud().btnReload->ring->color, Ui::Dim);
    op().Mag = 8;
    Step();
    EXPECT_EQ(hud().ammo->color, Ui::Accent);
    EXPECT_EQ(hud().btnReload->ring->color, Ui::Accent);
    // and, beyond colour, the reload button beats while the magazine is low
    float lo = 2, hi = 0;
    // The bounds start outside the expected scales, low at 2 and high at 0, so the first sample
    // replaces both. Sampling 40 frames catches the beat at different phases, where a single frame
    // could land on the resting size.
    for (int i = 0; i < 40; ++i) {
        Step();
        lo = std::min(lo, hud().btnReload->scale), hi = std::max(hi, hud().btnReload->scale);
    }
    EXPECT_GT(hi - lo, 0.03f);
}

TEST_F(HudMission, HealthAndThrowablesFollowTheOperator) {
    Play();
    op().Health = 30;
    op().throwables = {0, 2, 1};
    op().Selected = ThrowKind::Flash;
    Step();
    // The bar is scaled in x by the share of health, here 30 of 100, which is also low enough for
    // the danger colour.
    EXPECT_NEAR(hud().healthFill->GetNode().LocalScale().x, 0.3f, 1e-5f);
    EXPECT_EQ(hud().healthFill->color, Ui::Danger);
    EXPECT_EQ(hud().flashCount->Text(), "0");
    // An empty kind turns its button off and its glyph faint. The selection is separate: the ring
    // of slot 0 below stays accented, so the player still sees which kind is chosen.
    EXPECT_FALSE(hud().btnFlash->enabled);
    EXPECT_EQ(hud().btnFlash->glyph->color, Ui::Faint);
    EXPECT_EQ(hud().throwSlots[0]->ring->color, Ui::Accent);   // selected, even when empty
    EXPECT_FALSE(hud().throwSlots[0]->enabled);
    EXPECT_EQ(hud().throwSlots[1]->ring->color, Ui::Dim);
    EXPECT_EQ(hud().throwSlotCounts[2]->Text(), "1");
}

TEST_F(HudMission, ContactFlashRestartsItsFadeWithoutAStackedStinger) {
    Play();
    ASSERT_NE(Game::Audio, nullptr);
    // The director's next voice index moves on when a sound takes a voice. Comparing it before and
    // after a call shows whether the stinger was played without listening to any audio.
    int voice = Game::Audio->next;
    hud().ContactFlash();
    EXPECT_NE(Game::Audio->next, voice) << "the stinger took a voice";
    // 1.2 s of the 1.4 s have passed, so the flash is partly faded but its timer still runs. That
    // is the state in which a second contact must not play the sound again.
    StepFor(1.2f);
    float fading = hud().contact->color.a;
    EXPECT_LT(fading, 1.0f);
    voice = Game::Audio->next;
    hud().ContactFlash();   // within 1.4 s: the timer restarts, the stinger is not played again
    EXPECT_EQ(Game::Audio->next, voice);
    EXPECT_FLOAT_EQ(hud().contactT, 1.4f);
    Step();
    // Full opacity one frame after the restart shows that the fade began afresh and did not carry
    // on from the value in fading.
    EXPECT_FLOAT_EQ(hud().contact->color.a, 1.0f);
    StepFor(1.5f);
    EXPECT_FLOAT_EQ(hud().contact->color.a, 0.0f);
}

TEST_F(HudMission, KillMarkerIsReplacedByAShortHitMarker) {
    Play();
    glm::vec3 at = op().Position() + glm::vec3(0, 1, 2);
    hud().HitMarker(at, true);
    // A kill stays for 0.42 s at 1.5 times the size. After the 0.2 s step below about 0.22 s
    // remain, so the marker is still active when the plain hit arrives.
    EXPECT_FLOAT_EQ(hud().markerLife, 0.42f);
    EXPECT_EQ(hud().markerA->color, Ui::Danger);
    EXPECT_FLOAT_EQ(hud().marker->GetNode().LocalScale().x, 1.5f);
    StepFor(0.2f);
    EXPECT_TRUE(hud().marker->GetNode().ActiveSelf());
    hud().HitMarker(at, false);
    // The newer hit wins even though the kill had more time left: life, colour and scale are all
    // reset. With 0.16 s of life the marker is gone after the next 0.2 s.
    EXPECT_FLOAT_EQ(hud().markerLife, 0.16f);
    // Only red, green and blue are compared; the marker's alpha is left out.
    EXPECT_EQ(glm::vec3(hud().markerB->color), glm::vec3(Ui::Ink));
    EXPECT_FLOAT_EQ(hud().marker->GetNode().LocalScale().x, 1.0f);
    StepFor(0.2f);
    EXPECT_FALSE(hud().marker->GetNode().ActiveSelf());
}

TEST_F(HudMission, BannerShowsAfterASnapHoldsAndFades) {
    Play();
    // The deployment banner uses the same group, so it has to finish first or its alpha would mix
    // with the one measured here.
    StepFor(3);   // the deployment banner is over
    hud().Banner("HEAD", "sub", 2);
    StepFor(0.2f, 0.02f);
    EXPECT_NEAR(hud().bannerGroup->alpha, 1, 1e-4f);
    StepFor(1.78f, 0.02f);   // 1.98 s
    EXPECT_NEAR(hud().bannerGroup->alpha, 1, 1e-4f);
    StepFor(0.26f, 0.02f);   // 2.24 s: half gone
    // The hold of 2 s is followed by a fade of 0.5 s. At 2.24 s the share left is (2.5 − 2.24) /
    // 0.5 = 0.52, and the tolerance allows for a frame either way.
    EXPECT_NEAR(hud().bannerGroup->alpha, 0.52f, 0.05f);
    StepFor(0.3f, 0.02f);   // past 2.5 s
    EXPECT_EQ(hud().bannerGroup->alpha, 0);
    EXPECT_EQ(hud().bannerHold, 0);
}

TEST_F(HudMission, MissionCardTypesAtMostOneHundredEightySixCharacters) {
    Play();
    // 400 characters is well past the limit, so the cut must show. They are plain ASCII, which
    // makes size(), a count of bytes, equal to the number of characters.
    std::string lines(400, 'x');
    hud().MissionCard("PLACE", lines);
    size_t longest = 0;
    // A negative cardT means that the card is over. The length is sampled on each short step, so
    // the maximum covers the whole typing and not just the state at the end.
    while (hud().cardT >= 0) {
        Step(0.01f);
        longest = std::max(longest, hud().cardLines->Text().size());
    }
    EXPECT_EQ(longest, 186u);
    EXPECT_EQ(hud().cardGroup->alpha, 0);
}

TEST_F(HudMission, DamageArcFacesTheAttackerOnScreen) {
    Play();
    // An attacker straight up the screen: the camera's flat forward.
    glm::vec3 fwd = CameraRig::FixedForwardFlat();
    // A direction along the camera's flat forward must map to straight up on the canvas: no
    // sideways offset, and 300 units from the centre.
    hud().DamageFrom(fwd);
    glm::vec2 at = hud().hitArc->AnchoredPosition();
    EXPECT_NEAR(at.x, 0, 0.01f);
    EXPECT_NEAR(at.y, 300, 0.01f);
    Step();
    // The arc lives for 0.7 s and its alpha is 1.1 times the time left. After one frame of 1/60 s
    // that is 1.1 × 0.683, about 0.75.
    EXPECT_NEAR(hud().hitArcImg->color.a, 1.1f * (0.7f - 1 / 60.0f), 0.01f);
    StepFor(0.8f);
    EXPECT_EQ(hud().hitArcImg->color.a, 0);
}

TEST_F(HudMission, DangerCalloutsCarryAWarningSign) {
    Play();
    hud().Callout("TRAP ON THIS DOOR", Ui::Danger);
    // The warning icon goes with the danger colour, so the meaning does not rest on colour alone.
    // A cleared room hides it again and an uncleared one brings it back, which shows that each
    // callout sets the icon anew.
    EXPECT_TRUE(hud().calloutIcon->GetNode().ActiveSelf());
    hud().RoomCallout("HALL", true);
    EXPECT_FALSE(hud().calloutIcon->GetNode().ActiveSelf());
    EXPECT_EQ(hud().calloutText->Text(), "HALL  CLEAR");
    EXPECT_FLOAT_EQ(hud().calloutT, 2.2f);
    hud().RoomCallout("HALL", false);
    EXPECT_TRUE(hud().calloutIcon->GetNode().ActiveSelf());
}

TEST_F(HudMission, HintsFadeDuringTheNinthSecondAndStayGone) {
    Play();
    // The three readings fall before, during and after the fade: about 6 s at the full 0.6, 8.5 s
    // somewhere in between, and 9.5 s with the node switched off.
    StepFor(6);
    EXPECT_NEAR(hud().hintAim->color.a, 0.6f, 1e-4f);
    StepFor(2.5f);
    EXPECT_GT(hud().hintAim->color.a, 0);
    EXPECT_LT(hud().hintAim->color.a, 0.6f);
    StepFor(1);
    EXPECT_FALSE(hud().hintAim->GetNode().ActiveSelf());
    EXPECT_TRUE(hud().hintsGone);
}

TEST_F(HudMission, NoHudSwitchDrawsNothingButButtonsStillAnswer) {
    // The switch is set before Play, so it is already in place when the HUD is built.
    CommandLine::Set(std::vector<std::string>{"quellbrook", "-qbnohud"});
    Play();
    Step();
    EXPECT_FALSE(hud().canvas->Enabled());
    EXPECT_EQ(Drawn(), 0u);
    ASSERT_TRUE(hud().btnPause->Shown());
    // The press goes through the touch layer by screen position, as finger 3. It works because the
    // hit test uses the button's rectangle and shown state, not whether the canvas draws.
    EXPECT_TRUE(hud().Touch()->TryButton(CentreOf(hud().btnPause), 3));
    EXPECT_TRUE(flow().Paused());
}

TEST_F(HudMission, AHudFrameDrawsInAFewCalls) {
    Play();
    Step();
    UiBatcher batcher;
    UiSystem::Build(batcher, Screen::width, Screen::height);
    // Without this check an empty HUD would meet the limit on draw commands below.
    EXPECT_GT(batcher.List().vertices.size(), 0u);
    EXPECT_LE(batcher.List().commands.size(), 12u);
}

// ---- screens ----

TEST_F(HudMission, PauseMenuTogglesItsSettingsAndResumes) {
    Play();
    hud().btnPause->onPress();
    EXPECT_TRUE(flow().Paused());
    EXPECT_TRUE(hud().PauseVisible());
    // The saved setting may be on or off at the start, so the test remembers it and expects the
    // opposite after the tap.
    bool before = Settings::Haptics();
    EXPECT_EQ(hud().hapticsText->Text(), std::string("HAPTICS ") + (before ? "ON" : "OFF"));
    // Finds a button by its node's name. A missing name is recorded as a failure, and the first
    // button is returned only because the lambda must give back a reference.
    auto byName = [&](const char* name) -> const HudButton& {
        for (const HudButton& b : hud().AllButtons())
            if (b.rect->GetNode().Name() == name) return b;
        ADD_FAILURE() << name;
        return hud().AllButtons().front();
    };
    byName("Haptics").onPress();
    EXPECT_EQ(Settings::Haptics(), !before);
    EXPECT_EQ(hud().hapticsText->Text(), std::string("HAPTICS ") + (!before ? "ON" : "OFF"));
    byName("Resume").onPress();
    EXPECT_FALSE(flow().Paused());
    EXPECT_FALSE(hud().PauseVisible());
}

TEST_F(HudMission, ReviveCountsDownOnRealTimeThenGivesUp) {
    Play();
    HitInfo hit;
    // 500 is far more than the operator's health, so this single hit brings up the revive offer.
    hit.damage = 500;
    op().TakeHit(hit);
    ASSERT_TRUE(hud().ReviveVisible());
    EXPECT_FALSE(hud().GameplayVisible());
    EXPECT_EQ(hud().reviveCount->Text(), "8");
    Time::SetTimeScale(0.05f);   // whatever game time does, the offer runs on real time
    // The count rounds up, so with 0.1 s left of the 8 it still reads 1. At a time scale of 0.05
    // game time has moved only about 0.4 s, so a timer on game time would still show 8.
    StepFor(7.9f, 0.05f);
    EXPECT_EQ(hud().reviveCount->Text(), "1");
    EXPECT_TRUE(hud().ReviveVisible());
    StepFor(0.2f, 0.05f);
    EXPECT_FALSE(hud().ReviveVisible());
    // -1 marks that no offer is open. The result is set only once the offer has lapsed, not when
    // the operator falls.
    EXPECT_EQ(hud().reviveLeft, -1);
    EXPECT_EQ(flow().Result(), MissionResult::OperatorDown);
}

TEST_F(HudMission, ReviveAcceptedOnceGetsTheOperatorBackUp) {
    Play();
    HitInfo hit;
    hit.damage = 500;
    op().TakeHit(hit);
    ASSERT_TRUE(hud().ReviveVisible());
    const HudButton* up = nullptr;
    for (const HudButton& b : hud().AllButtons())
        if (b.rect->GetNode().Name() == "Up") up = &b;
    ASSERT_NE(up, nullptr);
    up->onPress();
    EXPECT_FALSE(hud().ReviveVisible());
    EXPECT_TRUE(hud().GameplayVisible());
    EXPECT_EQ(op().Health, 50);
    // The first tap has closed the offer. If a second one were acted on, it could revive again or
    // end the mission, so the result must still be None.
    up->onPress();   // a second tap is ignored
    EXPECT_EQ(flow().Result(), MissionResult::None);
}

TEST_F(HudMission, FailedMissionDebriefShowsNoRatingAndPaysCombatOnly) {
    Play();
    HitInfo hit;
    hit.damage = 500;
    op().TakeHit(hit);
    // Shortens the 8 s offer so that it lapses on the next frame. The rest of the 2.5 s is for the
    // delay before the debrief opens.
    hud().reviveLeft = 0.01f;   // let the offer run out
    StepFor(2.5f);
    ASSERT_TRUE(hud().DebriefVisible());
    EXPECT_EQ(hud().debriefTitle->Text(), "OPERATOR DOWN");
    EXPECT_EQ(hud().debriefTitle->color, Ui::Danger);
    EXPECT_EQ(hud().debriefRating->Text(), "-");
    EXPECT_TRUE(hud().pageScale);
    // A failed mission counts as played but not as cleared.
    EXPECT_EQ(Profile::Data().clears, 0);
    EXPECT_EQ(Profile::Data().missions, 1);
}

TEST_F(HudMission, ClearedDebriefRatesSettlesAwardsAndSaves) {
    // Set before Play so the mission runs at this difficulty; the record is looked up under the
    // same 1 further down.
    Settings::SetDifficulty(1);
    Play();
    OpenDoors();
    op().ShotsFired = 4, op().ShotsHit = 3, op().DamageTaken = 30;
    KillAll();
    Settle();
    // The rooms clear as the operator visits them with the enemies dead, so this comes after
    // KillAll. One step per move lets the tracker see each place.
    WalkTheHouse walk;
    while (!walk.Done()) walk.Next(), Step();
    StepFor(0.3f);   // the tracker settles its rooms
    ASSERT_EQ(Game::Rooms->ClearedCount(), Game::Rooms->IndoorCount());
    // The hostage goes last: with every indoor room cleared this completes the mission, and the
    // next line expects the result at once.
    Game::Hostages[0]->Secure();
    ASSERT_EQ(flow().Result(), MissionResult::Cleared);
    // 40 s over par with 30 damage and 75 % accuracy: 100 − 10 − 10.5 − 5.5 = 74, an A.
    map->parTime = flow().Elapsed() - 40;
    // Read before the debrief opens, because opening it is what pays.
    long creditsBefore = Profile::Data().credits;
    StepFor(2.6f);
    ASSERT_TRUE(hud().DebriefVisible());
    EXPECT_EQ(hud().debriefRating->Text(), "A");
    EXPECT_EQ(hud().debriefTitle->Text(), "HOUSE CLEAR");
    EXPECT_EQ(hud().debriefValues[4]->Text(), "75%");
    EXPECT_EQ(hud().debriefValues[5]->Text(), "30");
    EXPECT_EQ(hud().debriefValues[2]->Text(), "1 / 1");
    // the economy paid it: every positive pay twice, and the profile was saved
    const Reward& r = hud().reward;
    EXPECT_EQ(r.pay, 120);
    EXPECT_EQ(r.ratingBonus, 70);
    EXPECT_EQ(r.firstClear, 300);
    EXPECT_TRUE(r.doubled);
    // The rank bonus is added once, outside the doubling. With a total of T and a bonus of B the
    // profile gains 2T + B, not 2(T + B).
    EXPECT_EQ(Profile::Data().credits, creditsBefore + 2 * r.total + r.rankBonus);
    // the amount counts up from nothing while the lines come in one by one
    EXPECT_LT(hud().rewardLines->Text().size(), hud().rewardText.size());
    EXPECT_NE(hud().rewardValue->Text(), "+" + Hud::N(2L * r.total));
    StepFor(1.2f);
    EXPECT_EQ(hud().rewardValue->Text(), "+" + Hud::N(2L * r.total));
    EXPECT_NE(hud().rewardLines->Text().find("FIRST CLEAR  300"), std::string::npos);
    // --stats reports what was paid
    const MissionStats::Snapshot& stats = MissionStats::Last();
    EXPECT_EQ(stats.rating, 3);
    EXPECT_EQ(stats.credits, 2L * r.total + r.rankBonus);
    // Experience takes the plain total: the doubling applies to credits only.
    EXPECT_EQ(stats.experience, r.total);
    EXPECT_EQ(stats.result, "Cleared");
    const MissionRecord* rec = Profile::Record("fixture", 1, false);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->bestRating, 3);
    // RESCUER at least (a hostage out, none lost); the saved file holds it
    EXPECT_GE(Badges::Count("badge.rescuer"), 1);
    EXPECT_TRUE(hud().badgeHead->GetNode().ActiveSelf());
    // Drops the profile held in memory, so the next count has to come from the saved file.
    Profile::Forget();
    EXPECT_GE(Badges::Count("badge.rescuer"), 1);
    // fading in over half a second
    StepFor(0.6f);
    EXPECT_EQ(hud().debriefGroup->alpha, 1);
    // a second call never pays again
    long credits = Profile::Data().credits;
    hud().ShowDebrief();
    EXPECT_EQ(Profile::Data().credits, credits);
}

TEST_F(HudMission, SevenBadgesShowSixCellsAndMore) {
    Start();
    // Seven is one more than the row holds, so the last award is folded into a +1 label.
    hud().ShowBadges(Awards(7));
    Step();   // the old cells go at the frame's end
    Node& row = hud().badgeRow->GetNode();
    int cells = 0;
    const Node* more = nullptr;
    for (size_t i = 0; i < row.ChildCount(); ++i) {
        cells += row.Child(i)->Name().rfind("Cell", 0) == 0;
        if (row.Child(i)->Name() == "More") more = row.Child(i);
    }
    EXPECT_EQ(cells, 6);
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->GetComponent<Label>()->Text(), "+1");
    // the first award of a badge reads NEW; a level-up names its level
    EXPECT_EQ(row.Find("Cell0/Level")->GetComponent<Label>()->Text(), "NEW");
    EXPECT_EQ(row.Find("Cell1/Level")->GetComponent<Label>()->Text(), "LEVEL UP  2");
    // An empty list is valid: it clears the row and hides the heading too.
    hud().ShowBadges({});
    Step();
    EXPECT_EQ(row.ChildCount(), 0u);
    EXPECT_FALSE(hud().badgeHead->GetNode().ActiveSelf());
}

TEST_F(HudMission, HostageClockBeatsInSizeAsWellAsColourInItsLastTwentySeconds) {
    Settings::SetDifficulty(2);
    // The round and the difficulty must be in place before Play, which starts the mission with
    // them.
    UseRound(Situation::HostageClock);
    Play();
    flow().OnShotsFired();
    Step();
    // The steady look can be seen only above 20 s, so the test stops here if the clock starts
    // lower.
    ASSERT_GT(flow().HostageClock(), 20);
    EXPECT_EQ(hud().roundText->Text().rfind("HOSTAGE ", 0), 0u);
    EXPECT_EQ(hud().roundText->color, Ui::Danger);
    EXPECT_EQ(hud().roundText->GetNode().LocalScale().x, 1);
    // Jumps to about 19 s left in coarse steps. The finer steps below then cover 1.5 s, more than
    // two blink periods of 0.7 s, so both colours and both ends of the beat are met.
    StepFor(flow().HostageClock() - 19, 0.25f);
    ASSERT_LT(flow().HostageClock(), 20);
    float lo = 2, hi = 0;
    bool sawInk = false, sawDanger = false;
    for (int i = 0; i < 30; ++i) {
        Step(0.05f);
        float s = hud().roundText->GetNode().LocalScale().x;
        lo = std::min(lo, s), hi = std::max(hi, s);
        sawInk |= hud().roundText->color == Ui::Ink;
        sawDanger |= hud().roundText->color == Ui::Danger;
    }
    EXPECT_TRUE(sawInk && sawDanger);
    EXPECT_GT(hi - lo, 0.1f);
}
