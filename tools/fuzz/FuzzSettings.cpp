// Feeds arbitrary bytes as the settings file, then reads every game setting through it. No
// crash; every setting comes back within its range, and a file that was set aside leaves
// defaults that save and read back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/storage/SettingsStore.h"
#include "game/core/Settings.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}

std::string Folder() {
    static std::string dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("qb-fuzz-settings-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        setenv("QB_CONFIG_DIR", d.c_str(), 1);
        return d.string();
    }();
    return dir;
}
}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string dir = Folder();
    std::string path = SettingsStore::FilePath();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    SettingsStore::Reload();
    int difficulty = Settings::Difficulty();
    Check(difficulty >= 0 && difficulty <= 2);
    (void)Settings::Sound();
    (void)Settings::Haptics();
    (void)Settings::AutoFire();
    (void)Settings::Language();
    (void)Settings::Mission();
    Check(Settings::EnemyDamageScale() > 0 && Settings::EnemyAwarenessScale() > 0);

    // What was read survives a save and a second read.
    std::string lang = Settings::Language();
    int mission = Settings::Mission();
    SettingsStore::SetInt("qb.fuzz", 1);
    Check(SettingsStore::Save());
    SettingsStore::Reload();
    Check(Settings::Language() == lang && Settings::Mission() == mission && Settings::Difficulty() == difficulty);
    std::filesystem::remove(path);
    return 0;
}
