// The lobby's stage, its camera, the operator figure, and the native bridge it ensures.
#include "LobbyFixture.h"
#include "engine/core/NativeBridge.h"
#include "engine/core/Smoothing.h"
#include "engine/render/Light.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiSystem.h"
#include "game/platform/Platform.h"

TEST_F(LobbyTest, WithoutAHouseTheOperatorStandsAtTheOriginFacing180) {
    // The test content has no house to place the figure in, so the fallback spot and heading
    // apply.
    LobbyUi& lobby = OpenLobby();
    ASSERT_NE(lobby.display, nullptr);
    EXPECT_EQ(lobby.display->Spot(), glm::vec3(0));
    EXPECT_EQ(lobby.display->Facing(), 180);
    Scene& scene = *SceneManager::Active();
    Node* key = scene.FindNode("Bootstrap/Key");
    ASSERT_NE(key, nullptr);
    // F = −z and R = −x for a heading of 180: the key light stands at 1.1 F − 2.3 R + 3.2 U
    EXPECT_NEAR(key->Position().x, 2.3f, 1e-4f);
    // F has only a z part here, so 1.1 × −1 gives −1.1; R has only an x part, so −2.3 × −1 gives
    // 2.3.
    EXPECT_NEAR(key->Position().z, -1.1f, 1e-4f);
    EXPECT_EQ(key->GetComponent<Light>()->shadows, LightShadows::Soft);
    EXPECT_NE(scene.FindNode("Bootstrap/Dust"), nullptr);
    // the Home shot: 4.5 F + 0.75 R, 1.2 up
    EXPECT_NEAR(lobby.cam->goalPos.z, -4.5f, 1e-4f);
    // The same axes place the camera: 4.5 F is z = −4.5 and 0.75 R is x = −0.75, in front of the
    // figure.
    EXPECT_NEAR(lobby.cam->goalPos.x, -0.75f, 1e-4f);
    EXPECT_NEAR(lobby.cam->goalPos.y, 1.2f, 1e-4f);
    EXPECT_EQ(lobby.cam->pos, lobby.cam->goalPos) << "the first shot is snapped";
    lobby.Open(LobbyTab::Store, false);
    EXPECT_EQ(lobby.cam->Shot(), LobbyShot::Side);
    EXPECT_NE(lobby.cam->pos, lobby.cam->goalPos) << "later shots glide";
    // the first scene made the native receiver, which rolled the daily counters over
    ASSERT_NE(Platform::Instance(), nullptr);
    EXPECT_EQ(Profile::Data().dailyDate, "2026-12-24");
}

TEST_F(LobbyTest, PreviewsSwapTheBodyOnlyForOutfitsAndCheckTheWeaponForTheRest) {
    LobbyUi& lobby = OpenLobby();
    OperatorDisplay& d = *lobby.display;
    // Rebuilds are compared with this count, so the body built when the lobby opened does not
    // matter.
    int built = d.Rebuilds();
    d.Preview(*Catalog::Item("laser.cyan"));
    EXPECT_EQ(d.Rebuilds(), built) << "a laser only recolours";
    EXPECT_EQ(d.laserColor, Catalog::Item("laser.cyan")->laser);
    // checkT is the time into the weapon check: 0 means it has just begun, below 0 that none is
    // running.
    EXPECT_EQ(d.checkT, 0) << "a weapon check for anything but an outfit";
    // Put back to idle by hand; otherwise the check begun by the laser would hide whether the
    // outfit starts one.
    d.checkT = -1;
    d.Preview(*Catalog::Item("outfit.desert"));
    EXPECT_EQ(d.Rebuilds(), built + 1);
    EXPECT_EQ(d.outfitId, "outfit.desert");
    // The cyan laser previewed a moment ago is gone again, because previews do not add up.
    EXPECT_EQ(d.laserId, "laser.red") << "each preview starts from the equipped items";
    EXPECT_LT(d.checkT, 0) << "no weapon check for an outfit";
    // An id that no laser has falls back to the colour of the default laser.
    d.Show("outfit.night", "finish.standard", "laser.nothing", "gun.carbine", "muzzle.open");
    EXPECT_EQ(d.laserColor, Catalog::Default(ItemKind::Laser).laser);
}

TEST_F(LobbyTest, DraggingStopsAt170DegreesAndLettingGoSwingsBack) {
    LobbyUi& lobby = OpenLobby();
    OperatorDisplay& d = *lobby.display;
    d.nextCheck = 1e9f;   // no weapon check while this runs
    d.Spin(120);
    // The two drags ask for 240° and are held at 170°.
    d.Spin(120);
    EXPECT_EQ(d.spin, 170);
    // 170 − 400 would be −230, which is held at −170; adding 340 next lands exactly on the upper
    // limit.
    d.Spin(-400);
    EXPECT_EQ(d.spin, -170);
    d.Spin(340);
    // The drawn yaw follows its target gradually, so it gets three seconds to arrive.
    Frames(3);
    float sway = 11;   // the idle sway stays within ±11°
    // The difference is taken around the circle, so a wrap at 360° does no harm. The extra degree
    // on top of the sway is for what the easing still lacks.
    EXPECT_NEAR(Smooth::DeltaAngle(d.baseYaw + 170, d.yaw), 0, sway + 1);
    d.Release();
    // Letting go clears the target at once; the figure itself turns back over the following
    // frames.
    EXPECT_EQ(d.spin, 0);
    Frames(3);
    EXPECT_NEAR(Smooth::DeltaAngle(d.baseYaw, d.yaw), 0, sway + 1);
}

TEST(LobbyCameraShots, WideScreensPullTheLookPointLessToTheSide) {
    EXPECT_FLOAT_EQ(LobbyCamera::WideEase(1.6f), 0);   // 16:10
    // 16:9 is 1.778, which is 0.178 above 16:10; divided by 0.7 and times 0.3 that is about 0.076.
    EXPECT_FLOAT_EQ(LobbyCamera::WideEase(16.0f / 9), (16.0f / 9 - 1.6f) / 0.7f * 0.3f);
    // 2.33 is 0.73 above 16:10, slightly more than the full range of 0.7, so the result stays at
    // 0.3. The screen below, narrower than 16:10, stays at 0 in the same way.
    EXPECT_FLOAT_EQ(LobbyCamera::WideEase(2.33f), 0.3f);   // 21:9: 30 % less
    EXPECT_FLOAT_EQ(LobbyCamera::WideEase(1.0f), 0);
}

TEST(NativeBridgeTest, MessagesOfFewerThanTwoFieldsAreIgnored) {
    std::vector<std::vector<std::string>> got;
    // The handler gets the fields after the channel name. It writes to a local list, so the
    // channel has to be removed before the test ends.
    Platform::SetChannel("probe",
                         [&](std::span<const std::string> args) { got.emplace_back(args.begin(), args.end()); });
    Platform* p = Platform::Ensure();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Platform::Ensure(), p) << "one receiver per process";
    EXPECT_EQ(p->GetNode().Name(), "QBPlatform");
    // Living in the persistent scene, the receiver survives the change from one scene to another.
    EXPECT_EQ(p->NodePtr()->GetScene(), &SceneManager::Persistent());
    // The first two messages have fewer than two fields and the third names a channel nobody set,
    // so three of the six arrive. "probe|" counts as two fields, the second one empty, and is
    // delivered with one empty argument.
    for (const char* m : {"", "probe", "other|x", "probe|a|b", "probe|", "probe|c"})
        NativeBridge::Send("QBPlatform", m);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(got[1], (std::vector<std::string>{""}));
    EXPECT_EQ(got[2], (std::vector<std::string>{"c"}));
    Platform::RemoveChannel("probe");
    // Shutdown ends the persistent scene as well, and the receiver with it.
    SceneManager::Shutdown();
    EXPECT_EQ(Platform::Instance(), nullptr);
}

TEST(NativeBridgeTest, CallsGoToThePrefixedClassAndFailuresAreOneWarning) {
    Platform::Ensure();
    {
        LogCapture log;   // the desktop: no native layer, said once
        Platform::Call("Share", "Open", {std::string("x")});
        Platform::CallWithActivity("Share", "Open");
        // At most one, not exactly one: the warning is given once, and earlier code in the same
        // process may have used it up.
        EXPECT_LE(log.Warnings(), 1);
    }
    std::vector<std::string> calls;
    NativeBridge::Binding b;
    // Stands in for the native layer and notes the class, the method and the number of arguments.
    // It refers to locals of this test, so it must be unbound before they go.
    b.callStatic = [&](const std::string& cls, const std::string& method, const std::vector<NativeArg>& args,
                       std::string& error) {
        calls.push_back(cls + "." + method + "/" + std::to_string(args.size()));
        if (method == "Boom") {
            // A failed call returns false and leaves its reason here; the text comes back at the
            // end of the warning.
            error = "no such method";
            return false;
        }
        return true;
    };
    int activities = 0, released = 0;
    b.currentActivity = [&](NativeObject& a, std::string&) {
        // The handle only has to point somewhere, and the address of the counter will do.
        a.handle = &activities;
        ++activities;
        return true;
    };
    b.release = [&](NativeObject) { ++released; };
    NativeBridge::Bind(b);
    {
        LogCapture log;
        Platform::Call("Store", "Open", {int32_t{1}, std::string("x")});
        // The activity is passed along with the given arguments, so one argument is recorded as
        // two.
        Platform::CallWithActivity("Store", "Review", {true});
        Platform::Call("Store", "Boom");
        EXPECT_EQ(log.Warnings(), 1);
        EXPECT_TRUE(log.Contains("[Platform] warning: Store.Boom failed: no such method")) << log.Lines().back();
    }
    NativeBridge::Unbind();
    // The failed call is counted too, since it reached the binding before it was refused.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], "com.tarnwick.quellbrook.platform.Store.Open/2");
    EXPECT_EQ(calls[1], "com.tarnwick.quellbrook.platform.Store.Review/2");
    EXPECT_EQ(activities, 1);
    // The one activity taken was also given back; plain calls take none.
    EXPECT_EQ(released, 1);
    SceneManager::Shutdown();
}

namespace {
/// A finger dragged across the screen from `from` by `dx` pixels, one step a frame.
void Drag(glm::vec2 from, float dx, int steps) {
    // Each event is pushed, taken in by a frame and only then handed to the widgets, in that
    // order. The finger stays down at the end, so the turn can be read before Lift.
    Input::Push(InputEvent::TouchEvent(InputEvent::Type::TouchDown, 1, from));
    App::Frame(1.0f / 60);
    UiSystem::ProcessPointers();
    for (int i = 1; i <= steps; ++i) {
        // Every position is worked out from the start point: with 200 pixels in 10 steps, step 3
        // is 60 pixels along, and the last step lands exactly on the end.
        Input::Push(InputEvent::TouchEvent(InputEvent::Type::TouchMove, 1, from + glm::vec2(dx * i / steps, 0)));
        App::Frame(1.0f / 60);
        UiSystem::ProcessPointers();
    }
}
// Uses the same finger number as Drag, which is what ends that drag.
void Lift(glm::vec2 at) {
    Input::Push(InputEvent::TouchEvent(InputEvent::Type::TouchUp, 1, at));
    App::Frame(1.0f / 60);
    UiSystem::ProcessPointers();
}
}   // namespace

TEST_F(LobbyTest, DragsOnTheFreeScreenTurnTheFigureButNotDragsOnThePanel) {
    // At a height of 1080 one pixel is one unit of the screen, so the pixels below can be
    // multiplied by 0.35° directly.
    Screen::width = 1920, Screen::height = 1080;
    LobbyUi& lobby = OpenLobby();
    lobby.ShowHowTo(false);
    OperatorDisplay& d = *lobby.display;
    Drag({700, 500}, 200, 10);   // between the navigation and the panel
    // Movement up to the drag threshold does not turn the figure, so the result is a little under
    // 200 × 0.35 = 70°.
    EXPECT_NEAR(d.spin, (200 - PointerEventData::kDragThreshold) * 0.35f, 4) << "0.35° a unit of a 1080-high screen";
    Lift({900, 500});
    EXPECT_EQ(d.spin, 0) << "letting go swings the figure back";
    Drag({1500, 500}, 200, 10);   // on the operations panel
    EXPECT_EQ(d.spin, 0);
    Lift({1700, 500});
    // Pointer state is shared by the whole process, so it is cleared for the tests that follow.
    UiSystem::ResetPointers();
}

TEST_F(LobbyTest, OnA21By9ScreenTheLookPointMoves30PercentLessToTheSide) {
    LobbyUi& lobby = OpenLobby();
    // Gives the sideways offset of the look point for a screen size. The shot has to be set again
    // after each change, because the goal is worked out from the screen at that moment.
    auto side = [&](int w, int h) {
        Screen::width = w, Screen::height = h;
        lobby.cam->Set(LobbyShot::Home, true);
        return lobby.cam->goalLook.x - lobby.cam->subject.x;   // R is −x for a heading of 180
    };
    // 2520 × 1080 is 2.33 and gets the full 30% reduction; 1728 × 1080 is exactly 16:10 and gets
    // none. So 0.85 becomes 0.595.
    float wide = side(2520, 1080), tall = side(1728, 1080);
    Screen::width = 1920, Screen::height = 1080;
    EXPECT_NEAR(tall, 0.85f, 1e-4f);
    EXPECT_NEAR(wide / tall, 0.7f, 1e-3f);
}
