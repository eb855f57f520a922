// Haptics: the pulses of each kind, the vibrator reached through the Android side's calls,
// the setting that keeps them off, the gamepad rumble on a desktop, and the one-time failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/storage/SettingsStore.h"
#include "game/core/Settings.h"
#include "game/presentation/AndroidHaptics.h"
#include "game/presentation/InputHub.h"
#include "support/AndroidSide.h"
#include "support/TestSupport.h"

namespace {
// Runs an InputHub against two recorded outputs: a fake Android side that logs its calls, and a
// gamepad rumbler. Settings live in a temporary folder, so switching haptics off in a test does
// not touch the user's own file.
class HapticsTest : public SceneFixture {
protected:
    HapticsTest() {
        // The folder must be set before Reload, which then reads the settings from there.
        setenv("QB_CONFIG_DIR", config.Path().c_str(), 1);
        SettingsStore::Reload();
        Input::Reset();
        hub = scene.CreateNode("Hub")->AddComponent<InputHub>();
    }
    ~HapticsTest() override {
        AndroidHaptics::Install(nullptr);
        // The rumbler's lambda holds this fixture's pointer, so it must be gone before the fixture
        // is.
        Input::SetRumbler(nullptr);
        Input::Reset();
        // The variable is dropped before the reload, or the store would read the temporary folder
        // again.
        unsetenv("QB_CONFIG_DIR");
        SettingsStore::Reload();
    }
    /// A pad connected, whose rumbles are recorded (or refused when `works` is false).
    void ConnectPad(bool works = true) {
        InputEvent e;
        e.type = InputEvent::Type::GamepadAdded;
        e.id = 7;
        Input::Push(e);
        // The pushed event is only queued; starting a frame takes it in, so the pad counts as
        // connected when the helper returns.
        Input::BeginFrame();
        Input::SetRumbler([this, works](int pad, float low, float high, int ms, std::string& error) {
            if (!works) {
                // A refusal passes its reason out through the error string, and this text turns up
                // in the logged warning.
                error = "That operation is not supported";
                return false;
            }
            rumbles.push_back({pad, low, high, ms});
            return true;
        });
    }

    struct RumbleCall {
        int pad;
        float low, high;
        int ms;
    };
    TempDir config;
    AndroidSide phone;   // outlives the destructor's Install(nullptr)
    InputHub* hub = nullptr;
    std::vector<RumbleCall> rumbles;
};

TEST_F(HapticsTest, EachKindVibratesItsPulseThroughTheVibratorService) {
    AndroidHaptics::Install(&phone);
    hub->Haptic(HapticKind::Shot);
    hub->Haptic(HapticKind::Light);
    hub->Haptic(HapticKind::Heavy);
    // A value outside the enum falls back to the pulse of Shot, 14 ms at strength 96.
    hub->Haptic(static_cast<HapticKind>(9));
    EXPECT_EQ(phone.pulses, (std::vector<std::pair<int, int>>{{14, 96}, {18, 110}, {60, 230}, {14, 96}}));
    // The service and the effect class are fetched once; the activity and every effect are let go.
    std::vector<std::string> first(phone.calls.begin(), phone.calls.begin() + 5);
    EXPECT_EQ(first, (std::vector<std::string>{"activity", "getSystemService(Ljava/lang/String;)Ljava/lang/Object;",
                                               "class android/os/VibrationEffect",
                                               "createOneShot(JI)Landroid/os/VibrationEffect;",
                                               "vibrate(Landroid/os/VibrationEffect;)V"}));
    // The first pulse takes five calls; the three after it only create and vibrate, giving 5 + 3 x
    // 2 = 11.
    EXPECT_EQ(phone.calls.size(), 5u + 3 * 2) << "later pulses only make and play an effect";
    EXPECT_EQ(phone.Held(), 2) << "only the vibrator and the effect class are kept";
    EXPECT_FALSE(AndroidHaptics::Failed());
}

TEST_F(HapticsTest, WithHapticsSwitchedOffNoCallReachesTheDevice) {
    AndroidHaptics::Install(&phone);
    Settings::SetHaptics(false);
    for (auto kind : {HapticKind::Shot, HapticKind::Light, HapticKind::Heavy}) hub->Haptic(kind);
    EXPECT_TRUE(phone.calls.empty());
    ConnectPad();
    // With the phone taken away, pulses go to the gamepad, so the switch is checked on that route
    // too.
    AndroidHaptics::Install(nullptr);
    hub->Haptic(HapticKind::Heavy);
    EXPECT_TRUE(rumbles.empty()) << "nor the gamepad";
    Settings::SetHaptics(true);
    // Pulses skipped by the setting do not count as a failure: haptics work again once it is back
    // on, and this is the one rumble recorded.
    hub->Haptic(HapticKind::Heavy);
    EXPECT_EQ(rumbles.size(), 1u);
}

TEST_F(HapticsTest, AnyFailingStepTurnsHapticsOffWithOneWarning) {
    // The five steps of a first pulse fail in turn, each on a new phone. Installing it also clears
    // the failure left by the round before, so each round gets its own single warning.
    for (std::string step :
         {"activity", "getSystemService(Ljava/lang/String;)Ljava/lang/Object;", "class android/os/VibrationEffect",
          "createOneShot(JI)Landroid/os/VibrationEffect;", "vibrate(Landroid/os/VibrationEffect;)V"}) {
        SCOPED_TRACE(step);
        AndroidSide failing;
        failing.failCall = step;
        failing.failMessage = "java.lang.NoSuchMethodError: " + step;
        AndroidHaptics::Install(&failing);
        LogCapture log;
        hub->Haptic(HapticKind::Light);
        EXPECT_TRUE(AndroidHaptics::Failed());
        ASSERT_EQ(log.Warnings(), 1);
        EXPECT_TRUE(log.Contains("[Haptics] warning: off: java.lang.NoSuchMethodError: " + step));
        size_t calls = failing.calls.size();
        // Both ways in are tried after the failure, through the hub and directly through Play;
        // neither may reach the phone or log again.
        hub->Haptic(HapticKind::Heavy);
        AndroidHaptics::Play(30, 200);
        EXPECT_EQ(failing.calls.size(), calls) << "no further attempt in this run";
        EXPECT_EQ(log.Warnings(), 1);
        // The phone is local to this round, so it must be uninstalled before it goes out of scope.
        // What earlier steps had fetched is released here, even when a later one failed.
        AndroidHaptics::Install(nullptr);
        EXPECT_EQ(failing.Held(), 0) << "nothing kept after the platform layer goes";
    }
}

TEST_F(HapticsTest, OnADesktopTheKindsRumbleAConnectedGamepad) {
    // No Android side is installed in this test, which is what sends the pulses to the pad.
    ConnectPad();
    hub->Haptic(HapticKind::Shot);
    hub->Haptic(HapticKind::Heavy);
    ASSERT_EQ(rumbles.size(), 2u);
    EXPECT_EQ(rumbles[0].pad, 7);
    EXPECT_EQ(rumbles[0].ms, 14);
    // The strength of 0 to 255 is scaled to 0 to 1 for the motor: 96 / 255 is about 0.376 and 230
    // / 255 about 0.902.
    EXPECT_NEAR(rumbles[0].low, 96 / 255.0f, 1e-4f);
    EXPECT_EQ(rumbles[1].ms, 60);
    EXPECT_NEAR(rumbles[1].low, 230 / 255.0f, 1e-4f);
    EXPECT_GT(rumbles[1].low, rumbles[0].low) << "a heavy pulse is stronger";
    EXPECT_FALSE(AndroidHaptics::Failed());
}

TEST_F(HapticsTest, WithoutARumbleDeviceTheFirstCallFailsOnceAndLaterOnesReturnAtOnce) {
    struct Case {
        bool pad, works;
        const char* warning;
    };
    for (auto c : {Case{false, true, "[Haptics] warning: off: no gamepad connected"},
                   {true, false, "[Haptics] warning: off: That operation is not supported"}}) {
        SCOPED_TRACE(c.warning);
        // Clears the failure of the previous case; the two lines after it remove the pad and the
        // rumbler that case had connected.
        AndroidHaptics::Install(nullptr);
        Input::Reset();
        Input::SetRumbler(nullptr);
        if (c.pad) ConnectPad(c.works);
        LogCapture log;
        hub->Haptic(HapticKind::Shot);
        EXPECT_TRUE(AndroidHaptics::Failed());
        EXPECT_EQ(log.Warnings(), 1);
        EXPECT_TRUE(log.Contains(c.warning));
        // A working pad is now there, so the empty rumble list shows that the earlier failure
        // alone stops the pulses.
        ConnectPad(true);   // too late: haptics are off for this run
        for (int i = 0; i < 5; ++i) hub->Haptic(HapticKind::Heavy);
        EXPECT_TRUE(rumbles.empty());
        EXPECT_EQ(log.Warnings(), 1);
    }
}
}   // namespace
