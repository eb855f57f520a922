#pragma once
// A component that writes each hook it hears into a shared journal ("a.Update"), and runs
// an optional action from its Update, for the scene tests.
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"

using Journal = std::vector<std::string>;

class Probe : public Component {
public:
    Probe(std::string name, Journal* journal, int order = 0, int lateOrder = 0)
        : name(std::move(name)), journal(journal), order(order), lateOrder(lateOrder) {}
    int ExecutionOrder() const override { return order; }
    int LateExecutionOrder() const override { return lateOrder; }

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override {
        Note("OnDestroy");
        if (onDestroy) onDestroy(*this);
    }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }

    void Note(const std::string& what) {
        if (journal) journal->push_back(name + "." + what);
    }

    std::string name;
    Journal* journal;
    int order, lateOrder;
    std::function<void(Probe&)> onUpdate, onDestroy;
};

/// The entries of `journal` that end with `hook` ("Update"), in order.
inline Journal Only(const Journal& journal, const std::string& hook) {
    Journal out;
    for (auto& e : journal)
        if (e.size() > hook.size() && e.compare(e.size() - hook.size(), hook.size(), hook) == 0 &&
            e[e.size() - hook.size() - 1] == '.')
            out.push_back(e);
    return out;
}
