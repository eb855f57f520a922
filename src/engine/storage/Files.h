#pragma once
// Whole-file helpers. WriteAtomic writes a temporary file beside the target, flushes it to
// disk, and renames it over the target, so that at every instant the target is either the
// old file or the new one, whole.
//
// A failure is logged as one warning naming the file and the system's reason, unless the
// caller passes `error`: then the reason goes there, unlogged, for the caller's own warning.
#include <optional>
#include <string>
#include <string_view>

namespace Files {
std::optional<std::string> Read(const std::string& path);
/// false on any failure
bool WriteAtomic(const std::string& path, std::string_view bytes, std::string* error = nullptr);
/// Writes `bytes` to `path` and flushes it to disk, without renaming (the first half of a save).
bool WriteSynced(const std::string& path, std::string_view bytes, std::string* error = nullptr);
/// rename, then flush the folder
bool RenameSynced(const std::string& from, const std::string& to, std::string* error = nullptr);
/// atomic at the destination
bool Copy(const std::string& from, const std::string& to, std::string* error = nullptr);
bool Remove(const std::string& path);   ///< true if gone afterwards
bool Exists(const std::string& path);
bool MakeDirs(const std::string& path, std::string* error = nullptr);
}   // namespace Files
