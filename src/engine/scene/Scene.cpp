/*
 * Owns the node tree, drives components through the frame's passes and steps their sequences. A
 * component enters through Register, gets Awake from Wake, joins the sorted pass lists at the next
 * RunUpdate and has Start before its first Update. Destroy only marks and queues; FlushDestroyed
 * runs the callbacks and frees. Callbacks can create, destroy or stop things in mid-pass, so the
 * component passes loop by index, unregistered components leave a null in their slot, and finished
 * sequences are swept only when none is on the stack.
 */
#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SystemTimes.h"
#include "engine/scene/Time.h"

Scene::Scene(std::string name, bool live) : name_(std::move(name)), live_(live) {
    // Room for a frame's worth of destroyed nodes in both the queue and its scratch (they swap).
    for (auto* list : {&destroyNodes_, &flushNodes_}) list->reserve(64);
    for (auto* list : {&destroyComponents_, &flushComponents_}) list->reserve(64);
}

Scene::~Scene() { Clear(); }

Node* Scene::CreateNode(std::string name, Node* parent) {
    QB_ASSERT(!parent || parent->GetScene() == this, "parent belongs to another scene");
    if (parent && parent->GetScene() != this) parent = nullptr;
    auto node = std::unique_ptr<Node>(new Node(this, std::move(name)));
    Node* raw = node.get();
    if (parent) {
        raw->parent_ = parent;
        raw->activeInHierarchy_ = parent->activeInHierarchy_;
        // A child made under a dying parent is marked too, so Destroy ignores it and it goes with
        // the parent.
        raw->destroying_ = parent->destroying_;
        raw->layer_ = parent->layer_;
        parent->children_.push_back(std::move(node));
    } else {
        roots_.push_back(std::move(node));
    }
    return raw;
}

Node* Scene::FindNode(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (auto& root : roots_) {
        if (root->Name() != head) continue;
        if (slash == std::string_view::npos) return root.get();
        // Roots may share a name: when the rest of the path fails under one, the next is tried.
        if (Node* n = root->Find(path.substr(slash + 1))) return n;
    }
    return nullptr;
}

std::unique_ptr<Node> Scene::TakeRoot(Node* node) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [node](auto& n) { return n.get() == node; });
    if (it == roots_.end()) return nullptr;
    auto owned = std::move(*it);
    roots_.erase(it);
    return owned;
}

void Scene::AddRoot(std::unique_ptr<Node> node) { roots_.push_back(std::move(node)); }

int Scene::RootIndex(const Node* node) const {
    for (size_t i = 0; i < roots_.size(); ++i)
        if (roots_[i].get() == node) return static_cast<int>(i);
    return -1;
}

void Scene::MoveRoot(Node* node, int index) {
    int from = RootIndex(node);
    if (from < 0) return;
    // The index is the final position: with roots A B C D, moving A to 2 gives B C A D.
    index = std::clamp(index, 0, static_cast<int>(roots_.size()) - 1);
    auto owned = std::move(roots_[from]);
    roots_.erase(roots_.begin() + from);
    roots_.insert(roots_.begin() + index, std::move(owned));
}

void Scene::Adopt(Node* root) {
    QB_ASSERT(root && !root->Parent(), "only a root node moves between scenes");
    if (!root || root->Parent() || root->GetScene() == this) return;
    Scene* from = root->GetScene();
    auto owned = from->TakeRoot(root);
    if (!owned) return;
    // Its running sequences come along. The empty slots left behind are swept by the old scene
    // once no sequence of its runs: one of them may be moving itself right now.
    for (auto& s : from->sequences_)
        if (s && !s->stopped && s->owner->NodePtr()->IsChildOf(root)) sequences_.push_back(std::move(s));
    root->SetSceneRecursive(this);
    roots_.push_back(std::move(owned));
    if (live_ && root->ActiveInHierarchy()) WakeNode(root);
}

// New components wait in pending_ so that a pass under way keeps its list and order.
void Scene::Register(Component* component) {
    all_.push_back(component);
    pending_.push_back(component);
}

// Slots are nulled, not erased, because a pass may be indexing these lists; FlushDestroyed closes
// the gaps.
void Scene::Unregister(Component* component) {
    for (auto* list : {&all_, &update_, &late_, &pending_})
        for (auto*& c : *list)
            if (c == component) c = nullptr;
    listsDirty_ = true;
}

void Scene::Wake(Component* c) {
    if (!c->awoken_ && !c->destroying_) {
        // Set before the call, so a Wake reached from inside Awake does not run it again.
        c->awoken_ = true;
        c->Awake();
    }
    c->RefreshEnabled();
}

void Scene::WakeNode(Node* node) {
    if (!live_ || !node->ActiveInHierarchy() || node->Destroying()) return;
    // Awake may add components and move the vector's storage, so the loop indexes and rereads the
    // size.
    for (size_t i = 0; i < node->components_.size(); ++i) Wake(node->components_[i].get());
}

void Scene::Activate() {
    if (live_) return;
    live_ = true;
    // Creation order; components created by these Awakes wake themselves.
    for (size_t i = 0; i < all_.size(); ++i) {
        Component* c = all_[i];
        if (!c || c->awoken_ || c->destroying_ || !c->node_->ActiveInHierarchy()) continue;
        Wake(c);
    }
}

void Scene::MergePending() {
    if (pending_.empty()) return;
    for (auto* c : pending_) {
        if (!c) continue;
        update_.push_back(c);
        late_.push_back(c);
    }
    pending_.clear();
    auto byOrder = [](Component* a, Component* b) {
        if (!a || !b) return a && !b;
        // Order -5 runs before 0; equal orders fall back to the serial, so ties have a fixed
        // result.
        return a->order_ != b->order_ ? a->order_ < b->order_ : a->serial_ < b->serial_;
    };
    auto byLate = [](Component* a, Component* b) {
        if (!a || !b) return a && !b;
        return a->lateOrder_ != b->lateOrder_ ? a->lateOrder_ < b->lateOrder_ : a->serial_ < b->serial_;
    };
    std::stable_sort(update_.begin(), update_.end(), byOrder);
    std::stable_sort(late_.begin(), late_.end(), byLate);
}

void Scene::FixedStep(float dt) {
    for (auto* s : serviceOrder_) s->FixedStep(dt);
}

void Scene::RunUpdate() {
    if (!live_) return;
    MergePending();
    // Only MergePending adds to update_, so components created during this pass start at the next
    // RunUpdate at the earliest.
    size_t count = update_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = update_[i];
        // Starts have a loop of their own, so an Update can use what other components set up in
        // Start during the same pass. A component enabled too late for this loop still has
        // started_ false and is skipped by the Update loop as well.
        if (c && !c->started_ && c->awoken_ && c->ActiveAndEnabled()) {
            c->started_ = true;
            c->Start();
        }
    }
    for (size_t i = 0; i < count; ++i) {
        Component* c = update_[i];
        if (c && c->started_ && c->ActiveAndEnabled()) {
            QB_TIME_SCOPE(c->timeLabel_);
            c->Update();
        }
    }
}

void Scene::RunLateUpdate() {
    if (!live_) return;
    // No merge here: a component created since RunUpdate's merge is not yet in late_, and one
    // whose Start has not run is skipped.
    size_t count = late_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = late_[i];
        if (c && c->started_ && c->ActiveAndEnabled()) {
            QB_TIME_SCOPE(c->timeLabel_);
            c->LateUpdate();
        }
    }
}

void Scene::RunAfterLateUpdate() {
    for (auto* s : serviceOrder_) s->AfterLateUpdate();
}

namespace {
bool WaitOver(const SequenceWait& w) {
    // A wait lasts into a later frame: with w.frame at 10, nothing ends before frameCount 11, even
    // a predicate that is already true.
    if (Time::frameCount <= w.frame) return false;
    switch (w.kind) {
    case WaitKind::None:
    case WaitKind::Frame: return true;
    case WaitKind::GameTime: return Time::time >= w.until;
    case WaitKind::RealTime: return Time::unscaledTime >= w.until;
    case WaitKind::Predicate: return !w.predicate || w.predicate();
    }
    return true;
}
}   // namespace

// Runs the sequence's first stretch before returning. The result is 0 when it was invalid, its
// owner was inactive or it finished in that stretch; real ids start at 1.
Component::SequenceId Scene::StartSequence(Component* owner, Sequence sequence) {
    if (!sequence.Valid()) return 0;
    if (!owner->ActiveAndEnabled()) {
        QB_WARN("Scene", "sequence not started: {} is inactive", owner->GetNode().Name());
        return 0;
    }
    // Shared by all scenes, so an id stays unique when Adopt moves its sequence.
    static Component::SequenceId lastId = 0;
    auto entry = std::make_unique<RunningSequence>(RunningSequence{owner, ++lastId, std::move(sequence)});
    // Resume may start further sequences and grow the vector; the heap object stays put, so this
    // pointer holds.
    RunningSequence* raw = entry.get();
    sequences_.push_back(std::move(entry));
    running_.push_back(raw->id);
    raw->sequence.Resume();
    running_.pop_back();
    if (raw->stopped) raw->sequence.Reset();
    return raw->sequence.Done() ? 0 : raw->id;
}

void Scene::RunSequences() {
    // Sequences started during this pass have had their first stretch already and wait for the
    // next pass.
    size_t count = sequences_.size();
    for (size_t i = 0; i < count; ++i) {
        RunningSequence* s = sequences_[i].get();
        if (!s || s->stopped || s->sequence.Done() || !WaitOver(s->sequence.Wait())) continue;
        if (s->owner->Destroying()) continue;   // ends with its owner at the end of the frame
        running_.push_back(s->id);
        s->sequence.Resume();
        running_.pop_back();
        if (s->stopped) s->sequence.Reset();
    }
    // A call from inside a running sequence leaves the sweep to the outer pass, whose index and
    // count must stay valid.
    if (running_.empty()) std::erase_if(sequences_, [](auto& s) { return !s || s->stopped || s->sequence.Done(); });
}

bool Scene::Running(Component::SequenceId id) const {
    return std::find(running_.begin(), running_.end(), id) != running_.end();
}

void Scene::StopSequence(Component* owner, Component::SequenceId id) {
    for (auto& s : sequences_) {
        if (!s || s->id != id || s->owner != owner || s->stopped) continue;
        s->stopped = true;
        // A sequence cannot free its own frame while it runs; that happens when it yields.
        if (!Running(s->id)) s->sequence.Reset();
    }
}

void Scene::StopSequences(Component* owner) {
    for (auto& s : sequences_) {
        if (!s || s->owner != owner || s->stopped) continue;
        s->stopped = true;
        if (!Running(s->id)) s->sequence.Reset();
    }
}

bool Scene::SequenceRunning(Component::SequenceId id) const {
    for (auto& s : sequences_)
        if (s && s->id == id) return !s->stopped && !s->sequence.Done();
    return false;
}

void Scene::Destroy(Node* node) {
    // A child queued before its parent is freed first; destroying the parent first marks the
    // child, so a later call for it returns here.
    if (!node || node->destroying_) return;
    QB_ASSERT(node->GetScene() == this, "node belongs to another scene");
    struct Mark {
        static void Run(Node* n) {
            n->destroying_ = true;
            for (auto& c : n->components_) c->destroying_ = true;
            for (auto& child : n->children_) Run(child.get());
        }
    };
    Mark::Run(node);
    destroyNodes_.push_back(node);
}

void Scene::Destroy(Component* component) {
    if (!component || component->destroying_) return;
    component->destroying_ = true;
    destroyComponents_.push_back(component);
}

// Sequences end first, then OnDisable for a component that was active, then OnDestroy for one that
// had Awake. The list slots are cleared last, while the pointer is still valid.
void Scene::DestroyComponentNow(Component* c) {
    StopSequences(c);
    if (c->wasActive_) {
        c->wasActive_ = false;
        c->OnDisable();
    }
    if (c->awoken_) c->OnDestroy();
    Unregister(c);
}

// A node's components go before its children's, and the subtree's callbacks run before DestroyNow
// frees the node.
void Scene::DestroyNodeComponents(Node* node) {
    for (size_t i = 0; i < node->components_.size(); ++i) DestroyComponentNow(node->components_[i].get());
    for (size_t i = 0; i < node->children_.size(); ++i) DestroyNodeComponents(node->children_[i].get());
}

void Scene::DestroyNow(Node* node) {
    // Clear comes here without going through Destroy, so the mark is set now.
    node->destroying_ = true;
    DestroyNodeComponents(node);
    if (Node* parent = node->parent_) {
        auto& siblings = parent->children_;
        std::erase_if(siblings, [node](auto& n) { return n.get() == node; });
    } else {
        TakeRoot(node);   // freed here
    }
}

void Scene::FlushDestroyed() {
    // OnDestroy may destroy more; keep going until nothing is left.
    // The queues swap with scratch lists that keep their room, so destroying in play does not
    // allocate. A flush asked for from inside one is left to the outer loop's next round.
    if (flushing_) return;
    flushing_ = true;
    // At most 64 rounds, so an OnDestroy that keeps destroying new things cannot hang the frame;
    // the rest stays queued for the next flush.
    for (int round = 0; round < 64 && (!destroyNodes_.empty() || !destroyComponents_.empty()); ++round) {
        flushComponents_.swap(destroyComponents_);
        for (Component* c : flushComponents_) {
            if (c->node_->destroying_) continue;   // goes with its node
            DestroyComponentNow(c);
            auto& list = c->node_->components_;
            std::erase_if(list, [c](auto& owned) { return owned.get() == c; });
        }
        flushComponents_.clear();
        // Swapped after the components are done, so nodes their callbacks destroyed go in this
        // same round.
        flushNodes_.swap(destroyNodes_);
        for (Node* n : flushNodes_) DestroyNow(n);
        flushNodes_.clear();
    }
    flushing_ = false;
    if (running_.empty()) std::erase_if(sequences_, [](auto& s) { return !s || s->stopped || s->sequence.Done(); });
    if (listsDirty_) {
        for (auto* list : {&all_, &update_, &late_, &pending_}) std::erase(*list, static_cast<Component*>(nullptr));
        listsDirty_ = false;
    }
    for (auto* s : serviceOrder_) s->EndOfFrame();
}

void Scene::SendApplicationPause(bool paused) {
    for (size_t i = 0; i < all_.size(); ++i)
        if (Component* c = all_[i]; c && c->ActiveAndEnabled()) c->OnApplicationPause(paused);
}

void Scene::Clear() {
    // Queued nodes and components are still owned by the tree, which the loop below destroys
    // whole.
    destroyNodes_.clear();
    destroyComponents_.clear();
    while (!roots_.empty()) DestroyNow(roots_.back().get());
    // Whatever OnDestroy marked on the way is gone already.
    destroyNodes_.clear();
    destroyComponents_.clear();
    for (auto& s : sequences_)
        if (s) s->sequence.Reset();
    sequences_.clear();
    all_.clear();
    update_.clear();
    late_.clear();
    pending_.clear();
    // Services go last, newest first: components may use them in OnDestroy.
    while (!serviceOrder_.empty()) {
        SceneService* s = serviceOrder_.back();
        serviceOrder_.pop_back();
        for (auto it = services_.begin(); it != services_.end(); ++it)
            if (it->second.get() == s) {
                // Erasing the entry runs the service's destructor, after its pointer has left
                // serviceOrder_.
                services_.erase(it);
                break;
            }
    }
}
