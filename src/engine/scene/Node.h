#pragma once
// A node of the scene graph: name, active flag, layer, a local transform and a parent.
// World transforms are derived and cached. A node owns its children and its components;
// its scene owns the root nodes.
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/scene/Weak.h"

class Component;
class Scene;

class Node : public Lifetime {
public:
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // identity
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Scene* GetScene() const { return scene_; }
    bool Destroying() const { return destroying_; }   ///< Destroy was called; gone at the frame's end

    // activity
    bool ActiveSelf() const { return active_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // layer 0–31 (physics and camera culling)
    int Layer() const { return layer_; }
    void SetLayer(int layer);
    void SetLayerRecursive(int layer);

    // hierarchy
    Node* Parent() const { return parent_; }
    /// Moves this node under `parent` (null: a root of its scene), keeping its world pose
    /// unless `keepWorld` is false.
    void SetParent(Node* parent, bool keepWorld = true);
    size_t ChildCount() const { return children_.size(); }
    Node* Child(size_t i) const { return children_[i].get(); }
    /// A descendant by name, or by a path of names ("Rig/Hips/Spine"); null if absent.
    Node* Find(std::string_view path) const;
    /// The first node of this subtree (this one included) with the name, depth first.
    Node* FindDeep(std::string_view name);
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    bool IsChildOf(const Node* ancestor) const;   ///< true for itself too

    // local transform
    glm::vec3 LocalPosition() const { return localPosition_; }
    glm::quat LocalRotation() const { return localRotation_; }
    glm::vec3 LocalScale() const { return localScale_; }
    void SetLocalPosition(glm::vec3 p);
    void SetLocalRotation(glm::quat r);
    void SetLocalScale(glm::vec3 s);
    void SetLocalEuler(glm::vec3 degrees);   ///< Z, then X, then Y (yaw last), in degrees
    glm::vec3 LocalEuler() const;

    // world transform
    const glm::mat4& LocalToWorld() const;
    glm::mat4 WorldToLocal() const;
    glm::vec3 Position() const;
    glm::quat Rotation() const;
    glm::vec3 LossyScale() const;
    void SetPosition(glm::vec3 p);
    void SetRotation(glm::quat r);
    void SetPositionAndRotation(glm::vec3 p, glm::quat r);
    glm::vec3 Forward() const;   ///< world +z of the node
    glm::vec3 Right() const;     ///< world +x
    glm::vec3 Up() const;        ///< world +y
    glm::vec3 TransformPoint(glm::vec3 local) const;
    glm::vec3 TransformDirection(glm::vec3 local) const;   ///< rotation only
    glm::vec3 InverseTransformPoint(glm::vec3 world) const;
    glm::vec3 InverseTransformDirection(glm::vec3 world) const;
    void LookAt(glm::vec3 target, glm::vec3 up = {0, 1, 0});
    /// Bumped whenever this node's world transform may have changed (its own or a parent's move).
    uint64_t TransformVersion() const { return transformVersion_; }

    // components
    template <typename T, typename... A>
    T* AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <typename T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    /// On this node or the nearest ancestor that has one.
    template <typename T>
    T* GetComponentInParent() const {
        for (const Node* n = this; n; n = n->parent_)
            if (auto* t = n->GetComponent<T>()) return t;
        return nullptr;
    }
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = true) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& child : children_) child->GetComponentsInChildren(out, includeInactive);
    }
    template <typename T>
    T* GetComponentInChildren() const {
        if (auto* t = GetComponent<T>()) return t;
        for (auto& child : children_)
            if (auto* t = child->GetComponentInChildren<T>()) return t;
        return nullptr;
    }
    size_t ComponentCount() const { return components_.size(); }
    Component* ComponentAt(size_t i) const { return components_[i].get(); }

private:
    friend class Scene;
    Node(Scene* scene, std::string name);
    void Attach(std::unique_ptr<Component> component);
    void RefreshActive(bool parentActive);
    void MarkDirty();
    void SetSceneRecursive(Scene* scene);

    std::string name_;
    Scene* scene_ = nullptr;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;

    glm::vec3 localPosition_{0};
    glm::quat localRotation_{1, 0, 0, 0};
    glm::vec3 localScale_{1};
    mutable glm::mat4 world_{1};
    mutable bool worldDirty_ = true;
    uint64_t transformVersion_ = 1;

    int layer_ = 0;
    bool active_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
};
