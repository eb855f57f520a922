/*
 * Checks the typed settings on top of the key-value store: defaults, clamping, what is written and
 * when, and the switches read from the command line. The fixture points the store at an empty
 * temporary directory and resets the command line, both of which are global. Tests write through
 * one layer and read through the other, so they also pin the key names.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/CommandLine.h"
#include "engine/storage/Files.h"
#include "engine/storage/SettingsStore.h"
#include "game/core/Settings.h"
#include "game/presentation/AudioDirector.h"
#include "support/TestSupport.h"

namespace {
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("QB_CONFIG_DIR", dir.Path().c_str(), 1);
        SettingsStore::Reload();
        CommandLine::Set(std::vector<std::string>{"quellbrook"});
    }
    void TearDown() override {
        CommandLine::Set(std::vector<std::string>{"quellbrook"});
        unsetenv("QB_CONFIG_DIR");
        SettingsStore::Reload();
    }
    TempDir dir;
};
}   // namespace

TEST_F(SettingsTest, DefaultsWhenNothingIsStored) {
    EXPECT_TRUE(Settings::Sound());
    EXPECT_EQ(Settings::Difficulty(), 1);
    EXPECT_TRUE(Settings::Haptics());
    EXPECT_TRUE(Settings::AutoFire());
    EXPECT_EQ(Settings::Language(), "");
    EXPECT_EQ(Settings::Mission(), 0);
}

TEST_F(SettingsTest, DifficultyIsClampedBothWaysAndSetsTheScales) {
    // Written past the setter, so the clamp on reading is what brings 5 down to 2. The setter
    // clamps as well: -1 is stored as 0.
    SettingsStore::SetInt("qb.difficulty", 5);
    EXPECT_EQ(Settings::Difficulty(), 2);
    Settings::SetDifficulty(-1);
    EXPECT_EQ(SettingsStore::GetInt("qb.difficulty"), 0);
    struct Case {
        int d;
        float damage, awareness, spread;
    };
    // Difficulty 1 is the neutral row. Spread runs against the other two: harder enemies shoot
    // tighter, so it falls from 1.3 to 0.8.
    for (auto c : {Case{0, 0.6f, 0.7f, 1.3f}, {1, 1, 1, 1}, {2, 1.4f, 1.3f, 0.8f}}) {
        Settings::SetDifficulty(c.d);
        EXPECT_FLOAT_EQ(Settings::EnemyDamageScale(), c.damage) << c.d;
        EXPECT_FLOAT_EQ(Settings::EnemyAwarenessScale(), c.awareness) << c.d;
        EXPECT_FLOAT_EQ(Settings::EnemySpreadScale(), c.spread) << c.d;
    }
}

TEST_F(SettingsTest, TogglesAreStoredAsIntegers) {
    Settings::SetHaptics(false);
    Settings::SetAutoFire(false);
    Settings::SetMission(3);
    // The fallback of 9 tells a stored 0 from a missing key.
    EXPECT_EQ(SettingsStore::GetInt("qb.haptics", 9), 0);
    EXPECT_EQ(SettingsStore::GetInt("qb.autofire3", 9), 0);
    EXPECT_EQ(SettingsStore::GetInt("qb.mission", 9), 3);
    EXPECT_FALSE(Settings::Haptics());
    SettingsStore::SetInt("qb.haptics", 7);   // any non-zero is on
    EXPECT_TRUE(Settings::Haptics());
}

TEST_F(SettingsTest, SoundSwitchesTheMasterVolumeAtOnce) {
    Settings::SetSound(false);
    EXPECT_EQ(AudioDirector::MasterVolume(), 0.0f);
    EXPECT_EQ(SettingsStore::GetInt("qb.sound", 9), 0);
    Settings::SetSound(true);
    EXPECT_EQ(AudioDirector::MasterVolume(), 1.0f);
}

TEST_F(SettingsTest, LanguageIsSavedAtOnceOtherSettingsOnSave) {
    Settings::SetDifficulty(2);
    // The setter changes only the store in memory, so there is no file yet.
    EXPECT_FALSE(Files::Exists(SettingsStore::FilePath()));
    Settings::SetLanguage("ko");
    ASSERT_TRUE(Files::Exists(SettingsStore::FilePath()));
    // Reading back from disk shows that saving the language wrote the whole store, the earlier
    // difficulty included.
    SettingsStore::Reload();
    EXPECT_EQ(Settings::Language(), "ko");
    EXPECT_EQ(Settings::Difficulty(), 2);
}

TEST_F(SettingsTest, NoAutoSwitchIsASubstringOfTheWholeLine) {
    // Stored as on, so only the command line can make AutoFire answer false.
    SettingsStore::SetInt("qb.autofire3", 1);
    for (const char* word : {"-qbnoauto", "x-qbnoautoy"}) {
        CommandLine::Set(std::vector<std::string>{"quellbrook", "--headless", word});
        EXPECT_FALSE(Settings::AutoFire()) << word;
    }
    // One letter short of the switch, so the stored value decides again.
    CommandLine::Set(std::vector<std::string>{"quellbrook", "-qbnoaut"});
    EXPECT_TRUE(Settings::AutoFire());
}

TEST_F(SettingsTest, LaunchSwitchesAreWholeWords) {
    using V = std::vector<std::string>;
    CommandLine::Set(V{"quellbrook", "-qbclean", "-qbnohud"});
    EXPECT_TRUE(LaunchSwitches::Clean());
    EXPECT_TRUE(LaunchSwitches::NoHud());
    // Unlike the auto-fire switch, a longer word that merely contains the switch does not count.
    CommandLine::Set(V{"quellbrook", "-qbcleanx"});
    EXPECT_FALSE(LaunchSwitches::Clean());
}
