#pragma once
// A scene owns its root nodes and runs their components. Destruction is deferred to the end
// of the frame. A scene that is still loading holds back Awake and OnEnable until it is
// activated, then calls them in creation order.
//
// Scene services are per-scene singletons of the runtime (the physics world, the render
// list): `scene.Service<PhysicsWorld>()` creates one on first use and the scene keeps it
// until it is unloaded. They hear the fixed step and the end of the frame.
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

class Scene;

class SceneService {
public:
    virtual ~SceneService() = default;
    virtual void FixedStep(float /*dt*/) {}   ///< once per fixed step, before the per-frame pass
    virtual void AfterLateUpdate() {}         ///< once per frame, after the after-update pass
    virtual void EndOfFrame() {}              ///< after deferred destroys
    Scene* scene = nullptr;
};

class Scene {
public:
    explicit Scene(std::string name, bool live = true);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    bool Live() const { return live_; }

    Node* CreateNode(std::string name, Node* parent = nullptr);
    /// Marks a node (and its subtree) or a component for destruction at the end of the frame.
    void Destroy(Node* node);
    void Destroy(Component* component);
    size_t RootCount() const { return roots_.size(); }
    Node* Root(size_t i) const { return roots_[i].get(); }
    Node* FindNode(std::string_view path) const;   ///< "Root/Child/…", from a root's name

    /// The first live component of a kind (enabled or not, active node or not), null if none.
    template <typename T>
    T* FindComponent() const {
        for (auto* c : all_)
            if (c && !c->Destroying())
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> FindComponents() const {
        std::vector<T*> out;
        for (auto* c : all_)
            if (c && !c->Destroying())
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }

    template <typename T>
    T& Service() {
        auto key = std::type_index(typeid(T));
        auto it = services_.find(key);
        if (it == services_.end()) {
            auto s = std::make_unique<T>();
            s->scene = this;
            it = services_.emplace(key, std::move(s)).first;
            serviceOrder_.push_back(it->second.get());
        }
        return static_cast<T&>(*it->second);
    }
    template <typename T>
    T* FindService() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // The frame's passes, called by the frame loop in this order.
    void FixedStep(float dt);
    void RunUpdate();
    void RunSequences();
    void RunLateUpdate();
    void RunAfterLateUpdate();
    void FlushDestroyed();
    void SendApplicationPause(bool paused);

    /// Makes a loading scene live: Awake and OnEnable run for everything built so far.
    void Activate();
    /// Moves a root node (and its subtree) into this scene.
    void Adopt(Node* root);
    /// Destroys everything now (scene unload): OnDisable and OnDestroy run, sequences end.
    void Clear();

    // For nodes and components.
    void Register(Component* component);
    void Unregister(Component* component);
    Component::SequenceId StartSequence(Component* owner, Sequence sequence);
    void StopSequence(Component* owner, Component::SequenceId id);
    void StopSequences(Component* owner);
    bool SequenceRunning(Component::SequenceId id) const;
    void WakeNode(Node* node);   // Awake/OnEnable for components of an activated subtree
    /// The one activation step: Awake once (unless it is being destroyed), then OnEnable or
    /// OnDisable as its effective state now says.
    static void Wake(Component* component);
    std::unique_ptr<Node> TakeRoot(Node* node);
    void AddRoot(std::unique_ptr<Node> node);
    int RootIndex(const Node* node) const;
    void MoveRoot(Node* node, int index);

private:
    void MergePending();
    bool Running(Component::SequenceId id) const;
    void DestroyNow(Node* node);
    void DestroyComponentNow(Component* component);
    void DestroyNodeComponents(Node* node);

    struct RunningSequence {
        Component* owner;
        Component::SequenceId id;
        Sequence sequence;
        bool stopped = false;
    };

    std::string name_;
    bool live_;
    std::vector<std::unique_ptr<Node>> roots_;
    std::vector<Component*> all_;       // creation order
    std::vector<Component*> update_;    // by (order, serial)
    std::vector<Component*> late_;      // by (lateOrder, serial)
    std::vector<Component*> pending_;   // created since the last pass
    bool listsDirty_ = false;
    std::vector<Node*> destroyNodes_;
    std::vector<Component*> destroyComponents_;
    std::vector<Node*> flushNodes_;   // scratch of FlushDestroyed, swapped with the queue
    std::vector<Component*> flushComponents_;
    bool flushing_ = false;
    std::vector<std::unique_ptr<RunningSequence>> sequences_;
    std::vector<Component::SequenceId> running_;   // sequences whose code is on the stack now
    std::unordered_map<std::type_index, std::unique_ptr<SceneService>> services_;
    std::vector<SceneService*> serviceOrder_;
};
