#pragma once
// Behaviour attached to one node. Hooks, in the order they can happen:
//   Awake        once, when the component first exists in a live scene under an active node
//   OnEnable     each time it becomes enabled and active (right after Awake the first time)
//   Start        once, before its first Update
//   Update       every frame, per-frame pass, by ExecutionOrder()
//   LateUpdate   every frame, after-update pass, by LateExecutionOrder()
//   OnDisable    each time it stops being enabled and active (also before OnDestroy)
//   OnDestroy    once, when it is destroyed (at the end of the frame Destroy was called in)
//   OnApplicationPause(paused)   when the application loses or regains the foreground
// Lower execution orders run first; equal orders run in creation order.
#include <cstdint>
#include <glm/vec3.hpp>

#include "engine/scene/Node.h"
#include "engine/scene/Sequence.h"
#include "engine/scene/Weak.h"

class Scene;

class Component : public Lifetime {
public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    virtual int ExecutionOrder() const { return 0; }       ///< per-frame pass
    virtual int LateExecutionOrder() const { return 0; }   ///< after-update pass

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnLayerChanged() {}   ///< its node's layer was set

    Node& GetNode() const { return *node_; }
    Node* NodePtr() const { return node_; }
    Scene& GetScene() const { return *node_->GetScene(); }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool ActiveAndEnabled() const { return enabled_ && node_ && node_->ActiveInHierarchy() && !destroying_; }
    bool Destroying() const { return destroying_; }

    // sequences
    using SequenceId = uint64_t;
    /// Runs `sequence` now up to its first wait; it then resumes each frame until it ends.
    SequenceId StartSequence(Sequence sequence);
    void StopSequence(SequenceId id);
    void StopAllSequences();
    bool SequenceRunning(SequenceId id) const;

    // shortcuts to the node
    glm::vec3 Position() const { return node_->Position(); }
    template <typename T>
    T* GetComponent() const {
        return node_->GetComponent<T>();
    }

private:
    friend class Node;
    friend class Scene;
    void RefreshEnabled();   // calls OnEnable/OnDisable when the effective state changed

    Node* node_ = nullptr;
    uint64_t serial_ = 0;   // creation order within the process
    int order_ = 0, lateOrder_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool wasActive_ = false;   // OnEnable has been called without a matching OnDisable
    bool destroying_ = false;
    int timeLabel_ = -1;   // the system its Update and LateUpdate are timed under (SystemTimes)
};
