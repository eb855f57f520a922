#pragma once
// Whole-file helpers. WriteAtomic writes a temporary file beside the target, flushes it to
// disk, and renames it over the target, so that at every instant the target is either the
// old file or the new one, whole.
#include <optional>
#include <string>
#include <string_view>

namespace Files {
std::optional<std::string> Read(const std::string& path);
bool WriteAtomic(const std::string& path, std::string_view bytes);   ///< false on any failure (logged)
/// Writes `bytes` to `path` and flushes it to disk, without renaming (the first half of a save).
bool WriteSynced(const std::string& path, std::string_view bytes);
bool RenameSynced(const std::string& from, const std::string& to);   ///< rename, then flush the folder
bool Copy(const std::string& from, const std::string& to);           ///< atomic at the destination
bool Remove(const std::string& path);                                ///< true if gone afterwards
bool Exists(const std::string& path);
bool MakeDirs(const std::string& path);
}   // namespace Files
