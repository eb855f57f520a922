/*
 * Maps plain file names to paths in the application's data folder and hands the work to Files.
 * Every operation passes its names through PathOf first, where an empty result means the name was
 * refused, and stops there without touching the disk. The folder is worked out anew on each call,
 * so a changed folder name or environment takes effect at once.
 */
#include "engine/storage/DataDir.h"

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/storage/Files.h"

namespace {
std::string& FolderName() {
    static std::string name = "app";
    return name;
}
}   // namespace

void DataDir::SetFolderName(std::string name) {
    // An empty name is ignored and the previous one stays.
    if (!name.empty()) FolderName() = std::move(name);
}

std::string DataDir::Path() {
    const std::string& name = FolderName();
    // The first variable that is set and not empty wins. QB_DATA_DIR is used as it stands, without
    // the folder name; with only HOME=/home/u and the name "app" the result is
    // /home/u/.local/share/app.
    if (const char* dir = std::getenv("QB_DATA_DIR"); dir && *dir) return dir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/" + name;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/" + name;
    return "." + name + "-data";
}

std::string DataDir::PathOf(std::string_view name) {
    // The null character is refused too: a C call would cut the path short there and reach a
    // different file.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) {
        QB_WARN("Storage", "refused data file name \"{}\"", name);
        return {};
    }
    return Path() + "/" + std::string(name);
}

std::optional<std::string> DataDir::Read(std::string_view name) {
    std::string p = PathOf(name);
    if (p.empty()) return std::nullopt;
    return Files::Read(p);
}

namespace {
bool Refused(std::string* error) {
    if (error) *error = "refused file name";
    return false;
}
}   // namespace

bool DataDir::Write(std::string_view name, std::string_view bytes, std::string* error) {
    std::string p = PathOf(name);
    if (p.empty()) return Refused(error);
    return Files::MakeDirs(Path(), error) && Files::WriteAtomic(p, bytes, error);
}

bool DataDir::WriteSynced(std::string_view name, std::string_view bytes, std::string* error) {
    std::string p = PathOf(name);
    if (p.empty()) return Refused(error);
    return Files::MakeDirs(Path(), error) && Files::WriteSynced(p, bytes, error);
}

bool DataDir::Rename(std::string_view from, std::string_view to, std::string* error) {
    std::string a = PathOf(from), b = PathOf(to);
    if (a.empty() || b.empty()) return Refused(error);
    // No MakeDirs is needed, since the source must already be in this same folder.
    return Files::RenameSynced(a, b, error);
}

bool DataDir::Copy(std::string_view from, std::string_view to, std::string* error) {
    std::string a = PathOf(from), b = PathOf(to);
    if (a.empty() || b.empty()) return Refused(error);
    return Files::MakeDirs(Path(), error) && Files::Copy(a, b, error);
}

bool DataDir::Delete(std::string_view name) {
    std::string p = PathOf(name);
    // Deleting a file that does not exist succeeds; a refused name gives false.
    return !p.empty() && Files::Remove(p);
}

bool DataDir::Exists(std::string_view name) {
    std::string p = PathOf(name);
    return !p.empty() && Files::Exists(p);
}
