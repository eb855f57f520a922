#pragma once
// Named resources. Text resources come from the content folder: "Missions" reads
// content/missions.json, "Loc/ko" content/loc/ko.txt (the name as given, then lower-cased,
// each with no extension, ".json" or ".txt"). Objects built in code (the asset record) are
// registered with a factory, built on first Load and kept for the process.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

class Resources {
public:
    /// The content folder: $QB_CONTENT_DIR, else content/ beside the executable, else the source tree's.
    static const std::string& ContentDir();
    static void SetContentDir(std::string dir);
    /// Where to look for the content folder, relative to the executable, in order (the program
    /// sets it at start-up; "content" beside the executable by default). $QB_CONTENT_DIR wins.
    static void SetContentSearch(std::vector<std::string> relativeToExecutable);

    /// The file behind a text resource, or empty when there is none.
    static std::string PathOf(std::string_view name);
    static std::optional<std::string> LoadText(std::string_view name);
    /// A file under the content folder by relative path ("shaders/world.frag").
    static std::optional<std::string> ReadContentFile(std::string_view relativePath);

    template <typename T>
    static void Register(const std::string& name, std::function<std::unique_ptr<T>()> factory) {
        RegisterErased(name, std::type_index(typeid(T)),
                       [f = std::move(factory)]() -> std::shared_ptr<void> { return std::shared_ptr<T>(f()); });
    }
    /// The object registered under `name` with type T, built on first use; null if none.
    template <typename T>
    static T* Load(const std::string& name) {
        return static_cast<T*>(LoadErased(name, std::type_index(typeid(T))));
    }
    static void Unload(const std::string& name);   ///< drops a built object (tests)

private:
    static void RegisterErased(const std::string& name, std::type_index type,
                               std::function<std::shared_ptr<void>()> factory);
    static void* LoadErased(const std::string& name, std::type_index type);
};
