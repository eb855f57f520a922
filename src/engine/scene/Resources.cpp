/*
 * Finds text files under one content folder and hands out objects built by registered factories,
 * kept in a map by name. A text request passes the path check, then a list of candidate spellings
 * on disk, and is read from the file again on each call. An object request runs its factory on
 * first use; later ones get the same pointer until the object is unloaded or its name registered
 * again. The folder, its search list and the map are process-wide statics.
 */
#include "engine/scene/Resources.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

#ifndef QB_DEFAULT_CONTENT_DIR
#define QB_DEFAULT_CONTENT_DIR "content"
#endif

namespace {
// The object is held as void, so the stored type is what makes the cast in Load valid.
struct Entry {
    std::type_index type = std::type_index(typeid(void));
    std::function<std::shared_ptr<void>()> factory;
    std::shared_ptr<void> object;
};
std::map<std::string, Entry>& Registry() {
    static std::map<std::string, Entry> entries;
    return entries;
}
std::string& ContentDirStore() {
    static std::string dir;
    return dir;
}

std::vector<std::string>& ContentSearch() {
    static std::vector<std::string> search = {"content"};
    return search;
}

std::string FindContentDir() {
    // The variable is taken as it stands, with no check that the folder exists; set but empty
    // counts as unset.
    if (const char* env = std::getenv("QB_CONTENT_DIR"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (const std::string& relative : ContentSearch()) {
            fs::path candidate = exe.parent_path() / relative;
            // For /opt/app/bin/game, a search entry of "../content" gives /opt/app/content.
            if (fs::is_directory(candidate, ec)) return candidate.lexically_normal().string();
        }
    }
    return QB_DEFAULT_CONTENT_DIR;
}

// Resource names are ours, but never let one climb out of the content folder.
bool SafeRelative(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    fs::path p{std::string(path)};
    for (auto& part : p)
        if (part == "..") return false;
    return true;
}

// An empty file yields an empty string; nullopt means it could not be opened.
std::optional<std::string> ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
}   // namespace

const std::string& Resources::ContentDir() {
    auto& dir = ContentDirStore();
    // Empty means not looked up yet, so setting an empty folder also brings the search back.
    if (dir.empty()) dir = FindContentDir();
    return dir;
}

void Resources::SetContentDir(std::string dir) { ContentDirStore() = std::move(dir); }

void Resources::SetContentSearch(std::vector<std::string> relativeToExecutable) {
    ContentSearch() = std::move(relativeToExecutable);
    ContentDirStore().clear();   // found again on next use
}

std::string Resources::PathOf(std::string_view name) {
    if (!SafeRelative(name)) return {};
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // "Loc/zh-Hans" is content/loc/zh-Hans.txt: folders are lower case, a file keeps its case
    std::string folderLower = lower.substr(0, lower.rfind('/') + 1) + std::string(name.substr(name.rfind('/') + 1));
    std::error_code ec;
    // "Missions" is tried as Missions, Missions.json, Missions.txt, then missions and
    // missions.json; the first regular file wins.
    for (const std::string& base : {std::string(name), lower, folderLower})
        for (const char* ext : {"", ".json", ".txt"}) {
            fs::path p = fs::path(ContentDir()) / (base + ext);
            if (fs::is_regular_file(p, ec)) return p.string();
        }
    return {};
}

std::optional<std::string> Resources::LoadText(std::string_view name) {
    std::string path = PathOf(name);
    if (path.empty()) return std::nullopt;
    return ReadWhole(path);
}

std::optional<std::string> Resources::ReadContentFile(std::string_view relativePath) {
    if (!SafeRelative(relativePath)) return std::nullopt;
    return ReadWhole(fs::path(ContentDir()) / std::string(relativePath));
}

void Resources::RegisterErased(const std::string& name, std::type_index type,
                               std::function<std::shared_ptr<void>()> factory) {
    // Registering a name again replaces its factory and drops the built object, so pointers from
    // earlier Loads go stale.
    auto& e = Registry()[name];
    e.type = type;
    e.factory = std::move(factory);
    e.object.reset();
}

void* Resources::LoadErased(const std::string& name, std::type_index type) {
    auto it = Registry().find(name);
    if (it == Registry().end()) {
        QB_WARN("Resources", "no resource named \"{}\"", name);
        return nullptr;
    }
    auto& e = it->second;
    // Types must match exactly: loading through a base class of the registered type gives null.
    if (e.type != type) {
        QB_WARN("Resources", "resource \"{}\" is of another type", name);
        return nullptr;
    }
    // A factory that returned null is called again on the next Load.
    if (!e.object && e.factory) e.object = e.factory();
    return e.object.get();
}

void Resources::Unload(const std::string& name) {
    auto it = Registry().find(name);
    if (it != Registry().end()) it->second.object.reset();
}
