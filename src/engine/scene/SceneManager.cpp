/*
 * Turns a scene name into build steps, runs them one per call, and swaps the finished scene in.
 * LoadAsync asks the loaders for the steps and sets up an empty scene; each StepLoading then runs
 * one step, and the call after the last one swaps. Load drives the same path in a loop until the
 * operation is done. All of it works on one shared State, so there is at most one pending load.
 */
#include "engine/scene/SceneManager.h"

#include "engine/core/Log.h"

namespace {
struct State {
    std::vector<SceneLoader> loaders;
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> persistent;
    std::unique_ptr<Scene> loading;
    SceneBuild build;
    size_t nextStep = 0;
    LoadOperation op;
    bool pending = false;
};
// Built on first use, so a loader can be registered from another file's static initialiser.
State& S() {
    static State s;
    return s;
}

bool FindBuild(const std::string& name, SceneBuild& build) {
    for (auto& loader : S().loaders) {
        // A loader that declined may have added steps already; the next one must start from none.
        build.steps.clear();
        if (loader(name, build)) return true;
    }
    return false;
}

// The old scene is announced while still whole and destroyed before the new one activates. The
// pending flag and operation are settled before the last callback, so a LoadAsync made from it is
// not overwritten.
void Swap() {
    auto& s = S();
    if (s.active) {
        if (SceneManager::onSceneUnloading) SceneManager::onSceneUnloading(*s.active);
        s.active.reset();
    }
    s.active = std::move(s.loading);
    s.active->Activate();
    s.pending = false;
    s.op.progress = 1;
    s.op.done = true;
    if (SceneManager::onSceneActivated) SceneManager::onSceneActivated(*s.active);
}
}   // namespace

void SceneManager::AddLoader(SceneLoader loader) { S().loaders.push_back(std::move(loader)); }

bool SceneManager::Knows(const std::string& name) {
    SceneBuild build;
    return FindBuild(name, build);
}

const LoadOperation& SceneManager::LoadAsync(const std::string& name) {
    auto& s = S();
    s.op = LoadOperation{name};
    SceneBuild build;
    if (!FindBuild(name, build)) {
        QB_WARN("Scene", "no scene named \"{}\"", name);
        // An unknown name also counts as done, or the loop in Load would not end.
        s.op.done = true;
        s.op.failed = true;
        return s.op;
    }
    s.build = std::move(build);
    s.nextStep = 0;
    s.loading = std::make_unique<Scene>(name, false);
    s.pending = true;
    return s.op;
}

bool SceneManager::Load(const std::string& name) {
    const auto& op = LoadAsync(name);
    while (!op.done) StepLoading();
    return !op.failed;
}

const LoadOperation& SceneManager::Reload() {
    std::string name = ActiveName();
    return LoadAsync(name);
}

bool SceneManager::Loading() { return S().pending; }

void SceneManager::StepLoading() {
    auto& s = S();
    if (!s.pending) return;
    if (s.nextStep < s.build.steps.size()) {
        s.build.steps[s.nextStep++](*s.loading);
        // Four steps report 0.225, 0.45, 0.675 and 0.9; Swap sets 1 on the next call. A build
        // without steps goes straight to Swap, so the division is not reached with zero.
        s.op.progress = 0.9f * static_cast<float>(s.nextStep) / static_cast<float>(s.build.steps.size());
        return;
    }
    Swap();
}

Scene* SceneManager::Active() { return S().active.get(); }

const std::string& SceneManager::ActiveName() {
    static const std::string none;
    return S().active ? S().active->Name() : none;
}

Scene& SceneManager::Persistent() {
    auto& s = S();
    if (!s.persistent) s.persistent = std::make_unique<Scene>("Persistent");
    return *s.persistent;
}

void SceneManager::KeepAcrossLoads(Node* root) {
    if (!root) return;
    QB_ASSERT(!root->Parent(), "only root nodes are kept across loads");
    Persistent().Adopt(root);
}

std::vector<Scene*> SceneManager::Scenes() {
    std::vector<Scene*> scenes;
    CollectScenes(scenes);
    return scenes;
}

void SceneManager::CollectScenes(std::vector<Scene*>& out) {
    if (S().active) out.push_back(S().active.get());
    if (S().persistent) out.push_back(S().persistent.get());
}

void SceneManager::Shutdown(bool forgetLoaders) {
    auto& s = S();
    s.loading.reset();
    // Cleared together with the loading scene, which StepLoading would otherwise dereference.
    s.pending = false;
    s.active.reset();
    s.persistent.reset();
    if (forgetLoaders) s.loaders.clear();
}
