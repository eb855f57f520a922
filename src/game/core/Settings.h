#pragma once
// Typed front of the stored player settings (the platform's key-value store) and the
// difficulty scales derived from them. Setters write the store; only the language setter
// saves the file at once (the rest are saved when the game goes to the background or quits).
#include <string>

class Settings {
public:
    Settings() = delete;

    // keys
    static constexpr const char* SoundKey = "qb.sound";
    static constexpr const char* DifficultyKey = "qb.difficulty";
    static constexpr const char* HapticsKey = "qb.haptics";
    static constexpr const char* AutoFireKey = "qb.autofire3";
    static constexpr const char* LanguageKey = "qb.lang";
    static constexpr const char* MissionKey = "qb.mission";

    /// Sound on (default). Setting it also sets the master volume to 1 or 0 at once.
    static bool Sound();
    static void SetSound(bool on);
    /// 0, 1 (default) or 2; read and written clamped.
    static int Difficulty();
    static void SetDifficulty(int value);
    /// Vibration on (default).
    static bool Haptics();
    static void SetHaptics(bool on);
    /// Automatic fire (default on); off whenever "-qbnoauto" appears anywhere on the command line.
    static bool AutoFire();
    static void SetAutoFire(bool on);
    /// The chosen language code; empty follows the device. Writing it saves the store at once.
    static std::string Language();
    static void SetLanguage(const std::string& code);
    /// Index of the operation last selected in the lobby; 0 by default.
    static int Mission();
    static void SetMission(int index);

    // difficulty scales: 0 / 1 / 2
    static float EnemyDamageScale();      ///< 0.6 / 1 / 1.4
    static float EnemyAwarenessScale();   ///< 0.7 / 1 / 1.3
    static float EnemySpreadScale();      ///< 1.3 / 1 / 0.8
};

/// The launch switches: whole command-line words, absent by default. "-qbdpi VALUE" is read
/// by Ui::Dpi, "-qblang CODE" and "-qbko" by Loc::Chosen.
namespace LaunchSwitches {
bool Clean();    ///< "-qbclean": no mission card during deployment
bool NoHud();    ///< "-qbnohud": the mission HUD is built but not drawn
bool NoAuto();   ///< "-qbnoauto": a substring test on the whole command line
}   // namespace LaunchSwitches
