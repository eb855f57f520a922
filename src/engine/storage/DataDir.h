#pragma once
// The per-application data folder ($XDG_DATA_HOME/<folder name>, or $QB_DATA_DIR) with
// whole-file operations by plain file name ("profile.json"). Names with a path separator or
// ".." are refused, so nothing outside the folder is ever touched.
#include <optional>
#include <string>
#include <string_view>

class DataDir {
public:
    /// The folder's name under the user's data directory; the program sets it at start-up.
    static void SetFolderName(std::string name);
    static std::string Path();
    static std::string PathOf(std::string_view name);   ///< empty for a refused name
    static std::optional<std::string> Read(std::string_view name);
    // A failure is one warning, or its reason in `error` when the caller takes it (Files).
    static bool Write(std::string_view name, std::string_view bytes, std::string* error = nullptr);   ///< atomic
    /// in place, flushed
    static bool WriteSynced(std::string_view name, std::string_view bytes, std::string* error = nullptr);
    static bool Rename(std::string_view from, std::string_view to, std::string* error = nullptr);   ///< atomic replace
    static bool Copy(std::string_view from, std::string_view to, std::string* error = nullptr);
    static bool Delete(std::string_view name);
    static bool Exists(std::string_view name);
};
