/*
 * Reads and writes the player's preferences straight through SettingsStore, with no cached copy,
 * so a change shows at the next read. The enemy scales are derived from the stored difficulty on
 * each call, and launch switches are looked up on the command line.
 */
#include "game/core/Settings.h"

#include <algorithm>

#include "engine/core/CommandLine.h"
#include "engine/storage/SettingsStore.h"
#include "game/presentation/AudioDirector.h"

namespace {
// A key that was never stored reads as on.
bool Flag(const char* key) { return SettingsStore::GetInt(key, 1) != 0; }
float ByDifficulty(float easy, float normal, float hard) {
    int d = Settings::Difficulty();
    return d == 0 ? easy : d == 2 ? hard : normal;
}
}   // namespace

bool Settings::Sound() { return Flag(SoundKey); }
void Settings::SetSound(bool on) {
    SettingsStore::SetInt(SoundKey, on ? 1 : 0);
    // Storing the flag doesn't alter the volume, so it is applied here as well.
    AudioDirector::SetMasterVolume(on ? 1.0f : 0.0f);
}

int Settings::Difficulty() { return std::clamp(SettingsStore::GetInt(DifficultyKey, 1), 0, 2); }
void Settings::SetDifficulty(int value) { SettingsStore::SetInt(DifficultyKey, std::clamp(value, 0, 2)); }

bool Settings::Haptics() { return Flag(HapticsKey); }
void Settings::SetHaptics(bool on) { SettingsStore::SetInt(HapticsKey, on ? 1 : 0); }

// The switch overrides the stored preference without changing it.
bool Settings::AutoFire() { return !LaunchSwitches::NoAuto() && Flag(AutoFireKey); }
void Settings::SetAutoFire(bool on) { SettingsStore::SetInt(AutoFireKey, on ? 1 : 0); }

std::string Settings::Language() { return SettingsStore::GetString(LanguageKey, ""); }
void Settings::SetLanguage(const std::string& code) {
    SettingsStore::SetString(LanguageKey, code);
    // Language is the one setter here that asks for an immediate save.
    SettingsStore::Save();
}

int Settings::Mission() { return SettingsStore::GetInt(MissionKey, 0); }
void Settings::SetMission(int index) { SettingsStore::SetInt(MissionKey, index); }

float Settings::EnemyDamageScale() { return ByDifficulty(0.6f, 1.0f, 1.4f); }
float Settings::EnemyAwarenessScale() { return ByDifficulty(0.7f, 1.0f, 1.3f); }
// Spread runs opposite to the other scales: easy widens hostile fire to 1.3, hard tightens it to
// 0.8.
float Settings::EnemySpreadScale() { return ByDifficulty(1.3f, 1.0f, 0.8f); }

namespace LaunchSwitches {
bool Clean() { return CommandLine::Has("-qbclean"); }
bool NoHud() { return CommandLine::Has("-qbnohud"); }
bool NoAuto() { return CommandLine::Contains("-qbnoauto"); }
}   // namespace LaunchSwitches
