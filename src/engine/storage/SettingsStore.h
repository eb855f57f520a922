#pragma once
// The key-value settings store: integers and strings under fixed keys, kept in memory and
// written as one JSON file ($XDG_CONFIG_HOME/<folder name>/settings.json, or $QB_CONFIG_DIR)
// by Save() — which the application also calls when it goes to the background and at exit.
// A file that cannot be read as settings is logged, set aside as settings.json.bad and
// replaced by defaults; reading never fails.
#include <string>

class SettingsStore {
public:
    static int GetInt(const std::string& key, int fallback = 0);
    static std::string GetString(const std::string& key, const std::string& fallback = {});
    static bool HasKey(const std::string& key);
    static void SetInt(const std::string& key, int value);
    static void SetString(const std::string& key, const std::string& value);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    static bool Save();            ///< writes the file if anything changed; false on failure (logged)
    static void Reload();          ///< forgets the memory copy; the file is read again on next use
    static std::string Folder();   ///< where the file lives
    /// The folder's name under the user's config directory; the program sets it at start-up.
    static void SetFolderName(std::string name);
    static std::string FilePath();
};
