#pragma once
// Loads scenes by name. A scene is data (a baked house, the lobby stage, a sample scene) that
// a registered loader turns into build steps; loading runs one step per frame, reporting its
// progress, then swaps the new scene in: the old one is unloaded (OnDisable, OnDestroy), the
// new one is activated (Awake, OnEnable in creation order). Nodes kept across loads live in a
// persistent scene that is never unloaded.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"

/// What a loader fills in: the steps that build the scene, run in order, one a frame.
struct SceneBuild {
    std::vector<std::function<void(Scene&)>> steps;
    void Step(std::function<void(Scene&)> step) { steps.push_back(std::move(step)); }
};

/// Returns false when it does not know the name.
using SceneLoader = std::function<bool(const std::string& name, SceneBuild& build)>;

struct LoadOperation {
    std::string scene;
    float progress = 0;   ///< 0..1; 1 once the scene is active
    bool done = false;
    bool failed = false;   ///< no loader knew the name (logged); the active scene stays
};

class SceneManager {
public:
    static void AddLoader(SceneLoader loader);
    static bool Knows(const std::string& name);

    /// Starts loading; the returned operation stays valid until the next LoadAsync.
    static const LoadOperation& LoadAsync(const std::string& name);
    /// Loads and activates at once (start-up, tests).
    static bool Load(const std::string& name);
    static const LoadOperation& Reload();   ///< the active scene again
    static bool Loading();

    static Scene* Active();
    static const std::string& ActiveName();
    static Scene& Persistent();
    /// Moves a root node into the persistent scene.
    static void KeepAcrossLoads(Node* root);

    /// Runs the next build step of a pending load (the frame loop calls this first thing).
    static void StepLoading();
    /// Every scene that takes part in the frame: the active one, then the persistent one.
    static std::vector<Scene*> Scenes();
    /// The same scenes appended to `out` (no allocation once `out` has room for them).
    static void CollectScenes(std::vector<Scene*>& out);
    /// Unloads everything (and forgets the loaders when `forgetLoaders`).
    static void Shutdown(bool forgetLoaders = false);

    /// Called after a new scene became active, before its first frame.
    static inline std::function<void(Scene&)> onSceneActivated;
    /// Called before the old scene is unloaded.
    static inline std::function<void(Scene&)> onSceneUnloading;
};
