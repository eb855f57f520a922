/*
 * Implements the scene tree: ownership, active state and transforms. A parent owns its children
 * and the scene owns the roots, so reparenting moves a unique_ptr between those lists. Local
 * position, rotation and scale are the stored truth; setters mark the whole subtree dirty, and
 * LocalToWorld rebuilds a matrix when it is next asked for. Active state is cached per node and
 * pushed downwards by RefreshActive, which also triggers the components' hooks.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/SystemTimes.h"
#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"

namespace {
uint64_t NextSerial() {
    // The first serial handed out is 1, so 0 remains the mark of a component not yet attached.
    static uint64_t serial = 0;
    return ++serial;
}
}   // namespace

Node::Node(Scene* scene, std::string name) : name_(std::move(name)), scene_(scene) {}

Node::~Node() = default;

void Node::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    // The node is set before the virtual order calls, so an override may use it. Both orders are
    // read here once and stored, and all fields are filled before the scene sees the component.
    c->node_ = this;
    c->serial_ = NextSerial();
    c->order_ = c->ExecutionOrder();
    c->lateOrder_ = c->LateExecutionOrder();
    c->timeLabel_ = SystemTimes::LabelOf(std::type_index(typeid(*c)));
    c->destroying_ = destroying_;
    components_.push_back(std::move(component));
    scene_->Register(c);
    if (scene_->Live() && activeInHierarchy_ && !destroying_) Scene::Wake(c);
}

void Node::SetActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void Node::RefreshActive(bool parentActive) {
    bool now = parentActive && active_;
    // If this node's effective state is unchanged, nothing below it can change either, so the walk
    // stops here.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (now && scene_->Live()) {
        scene_->WakeNode(this);
    } else {
        // Indexed loops are used because a hook may add components or children, which would
        // invalidate iterators.
        for (size_t i = 0; i < components_.size(); ++i) components_[i]->RefreshEnabled();
    }
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActive(now);
}

void Node::SetLayer(int layer) {
    QB_ASSERT(layer >= 0 && layer < 32, "layer out of range");
    layer = std::clamp(layer, 0, 31);
    if (layer == layer_) return;
    layer_ = layer;
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->OnLayerChanged();
}

void Node::SetLayerRecursive(int layer) {
    SetLayer(layer);
    for (auto& child : children_) child->SetLayerRecursive(layer);
}

bool Node::IsChildOf(const Node* ancestor) const {
    for (const Node* n = this; n; n = n->parent_)
        if (n == ancestor) return true;
    return false;
}

void Node::SetSceneRecursive(Scene* scene) {
    for (auto& c : components_) {
        // Each component leaves the old scene through scene_, so the pointer may only be replaced
        // after this loop.
        scene_->Unregister(c.get());
        scene->Register(c.get());
    }
    scene_ = scene;
    for (auto& child : children_) child->SetSceneRecursive(scene);
}

void Node::SetParent(Node* parent, bool keepWorld) {
    if (parent == parent_) return;
    QB_ASSERT(!parent || !parent->IsChildOf(this), "a node cannot become a child of its own subtree");
    // IsChildOf counts the node itself, so this also refuses a node as its own parent. A cycle
    // would cut the subtree off from the scene that owns it.
    if (parent && parent->IsChildOf(this)) return;
    QB_ASSERT(!parent || parent->scene_ == scene_, "reparenting across scenes goes through Scene::Adopt");
    if (parent && parent->scene_ != scene_) return;

    // World values must be read before parent_ changes, as they are derived through the old
    // parent.
    glm::vec3 worldPos = Position();
    glm::quat worldRot = Rotation();
    glm::vec3 worldScale = LossyScale();

    std::unique_ptr<Node> self;
    if (parent_) {
        auto& siblings = parent_->children_;
        auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& n) { return n.get() == this; });
        // Ownership is held locally during the move; erasing the entry while it still owned the
        // node would destroy it.
        self = std::move(*it);
        siblings.erase(it);
    } else {
        self = scene_->TakeRoot(this);
    }
    parent_ = parent;
    if (parent)
        parent->children_.push_back(std::move(self));
    else
        scene_->AddRoot(std::move(self));

    if (keepWorld) {
        glm::quat parentRot = parent ? parent->Rotation() : glm::quat(1, 0, 0, 0);
        glm::vec3 parentScale = parent ? parent->LossyScale() : glm::vec3(1);
        localRotation_ = glm::normalize(glm::inverse(parentRot) * worldRot);
        localPosition_ = parent ? glm::vec3(parent->WorldToLocal() * glm::vec4(worldPos, 1)) : worldPos;
        for (int i = 0; i < 3; ++i)
            localScale_[i] = std::abs(parentScale[i]) > 1e-6f ? worldScale[i] / parentScale[i] : worldScale[i];
    }
    // Needed even when the local values were left alone, because the cached world matrix was built
    // from the old parent.
    MarkDirty();
    RefreshActive(parent ? parent->activeInHierarchy_ : true);
}

// Walks one level of direct children per path part, taking the first match: "Arm/Hand" looks for
// Arm here, then Hand below it. A missing part ends the walk with null, and an empty path also
// gives null instead of this node.
Node* Node::Find(std::string_view path) const {
    const Node* node = this;
    while (!path.empty() && node) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Node* next = nullptr;
        for (auto& child : node->children_)
            if (child->name_ == part) {
                next = child.get();
                break;
            }
        node = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Node*>(node == this ? nullptr : node);
}

// Depth first and starting with this node, so a match deep in an earlier child wins over a direct
// child that comes later.
Node* Node::FindDeep(std::string_view name) {
    if (name_ == name) return this;
    for (auto& child : children_)
        if (Node* n = child->FindDeep(name)) return n;
    return nullptr;
}

int Node::SiblingIndex() const {
    if (!parent_) return scene_->RootIndex(this);
    auto& siblings = parent_->children_;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return static_cast<int>(i);
    return -1;
}

void Node::SetSiblingIndex(int index) {
    if (!parent_) {
        scene_->MoveRoot(this, index);
        return;
    }
    auto& siblings = parent_->children_;
    int from = SiblingIndex();
    // The index is the final position after removal: moving A to 2 in [A, B, C] gives [B, C, A].
    // Values out of range go to the nearest end.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    if (from == index) return;
    auto self = std::move(siblings[from]);
    siblings.erase(siblings.begin() + from);
    siblings.insert(siblings.begin() + index, std::move(self));
}

// Does not stop at nodes that are already dirty, since their versions must still rise with every
// change above them.
void Node::MarkDirty() {
    worldDirty_ = true;
    ++transformVersion_;
    for (auto& child : children_) child->MarkDirty();
}

void Node::SetLocalPosition(glm::vec3 p) {
    localPosition_ = p;
    MarkDirty();
}

void Node::SetLocalRotation(glm::quat r) {
    localRotation_ = r;
    MarkDirty();
}

void Node::SetLocalScale(glm::vec3 s) {
    localScale_ = s;
    MarkDirty();
}

void Node::SetLocalEuler(glm::vec3 d) {
    glm::vec3 r = glm::radians(d);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // Applied to a vector this turns about z first, then x, then y. LocalEuler undoes exactly this
    // order, so the two must change together.
    SetLocalRotation(qy * qx * qz);
}

glm::vec3 Node::LocalEuler() const {
    glm::mat3 m = glm::mat3_cast(localRotation_);
    // R = Ry·Rx·Rz; m[col][row].
    float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Within about 0.8 degrees of straight up or down, y and z turn about nearly the same axis
        // and cannot be told apart. All of that turn is given to y, and z is set to 0.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    glm::vec3 deg = glm::degrees(glm::vec3(x, y, z));
    for (int i = 0; i < 3; ++i)
        if (deg[i] < 0) deg[i] += 360.0f;
    return deg;
}

const glm::mat4& Node::LocalToWorld() const {
    if (worldDirty_) {
        glm::mat4 local = glm::translate(glm::mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                          glm::scale(glm::mat4(1), localScale_);
        // The recursion refreshes stale ancestors first. Since MarkDirty reaches all descendants,
        // a clean flag here means that the whole chain above is current.
        world_ = parent_ ? parent_->LocalToWorld() * local : local;
        worldDirty_ = false;
    }
    return world_;
}

glm::mat4 Node::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

glm::vec3 Node::Position() const { return glm::vec3(LocalToWorld()[3]); }

// Composed from quaternions instead of being taken from the world matrix, so scale cannot distort
// it. It is not cached and walks up to the root on each call.
glm::quat Node::Rotation() const { return parent_ ? parent_->Rotation() * localRotation_ : localRotation_; }

glm::vec3 Node::LossyScale() const {
    const glm::mat4& m = LocalToWorld();
    // Column lengths carry no sign, so a mirrored axis with scale -2 reads as 2.
    return {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
}

void Node::SetPosition(glm::vec3 p) {
    SetLocalPosition(parent_ ? glm::vec3(parent_->WorldToLocal() * glm::vec4(p, 1)) : p);
}

void Node::SetRotation(glm::quat r) {
    // Removes the parent's rotation, so that multiplying by it again in Rotation() gives r.
    // Normalizing keeps rounding errors from building up.
    SetLocalRotation(parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * r) : r);
}

void Node::SetPositionAndRotation(glm::vec3 p, glm::quat r) {
    SetPosition(p);
    SetRotation(r);
}

glm::vec3 Node::Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Node::Right() const { return Rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Node::Up() const { return Rotation() * glm::vec3(0, 1, 0); }

glm::vec3 Node::TransformPoint(glm::vec3 local) const { return glm::vec3(LocalToWorld() * glm::vec4(local, 1)); }
// Uses rotation alone, so a direction keeps its length under scaled nodes; TransformPoint applies
// scale and position too.
glm::vec3 Node::TransformDirection(glm::vec3 local) const { return Rotation() * local; }
glm::vec3 Node::InverseTransformPoint(glm::vec3 world) const { return glm::vec3(WorldToLocal() * glm::vec4(world, 1)); }
glm::vec3 Node::InverseTransformDirection(glm::vec3 world) const { return glm::inverse(Rotation()) * world; }

void Node::LookAt(glm::vec3 target, glm::vec3 up) {
    glm::vec3 dir = target - Position();
    // A target at the node's own position gives no direction, so the rotation is left as it was.
    if (glm::length(dir) < 1e-6f) return;
    dir = glm::normalize(dir);
    // An up vector parallel to the view direction leaves the roll undefined. Looking straight up
    // with y as up gives a dot product of 1, and +z takes its place.
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = {0, 0, 1};
    // quatLookAt looks down -z; the node's forward is +z.
    SetRotation(glm::quatLookAtLH(dir, up));
}
