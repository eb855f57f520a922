/*
 * Resolves a shot in one call: ray query, tracer, then a miss, a hit or an impact, each leaving
 * one trace event. The ray from the eye decides the outcome, while the muzzle serves as the start
 * of the tracer and of a miss's trace. Effects are skipped when Game::Fx is null, and damage and
 * tracing work without them.
 */
#include "game/actors/Ballistics.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "game/actors/HitInfo.h"
#include "game/actors/SurfaceTag.h"
#include "game/core/Game.h"
#include "game/core/Layers.h"
#include "game/core/Trace.h"
#include "game/presentation/FxSystem.h"

namespace {
const char* KindName(SurfaceKind kind) {
    switch (kind) {
    case SurfaceKind::Wood: return "Wood";
    case SurfaceKind::Tile: return "Tile";
    case SurfaceKind::Metal: return "Metal";
    case SurfaceKind::Fabric: return "Fabric";
    case SurfaceKind::Concrete: return "Concrete";
    default: return "Plaster";
    }
}
std::string_view NameOf(const Node* node) { return node ? std::string_view(node->Name()) : std::string_view(); }
}   // namespace

glm::vec3 Ballistics::Spread(glm::vec3 dir, float degrees) {
    // Leaves before drawing any numbers, so an exact shot does not advance the shared generator.
    if (degrees == 0) return dir;
    Rng& rng = Rng::Shared();
    float a = rng.Range(-degrees, degrees);
    float u = rng.Value();
    // The product of the two draws gathers around zero: with 4 degrees, a = −3 and u = 0.5 turn
    // the shot by −1.5.
    return glm::angleAxis(glm::radians(a * u), glm::vec3(0, 1, 0)) * dir;
}

IDamageable* Ballistics::TargetOf(const Collider* collider) {
    if (!collider || !collider->NodePtr()) return nullptr;
    return collider->GetNode().GetComponentInParent<IDamageable>();
}

bool Ballistics::Fire(Scene& scene, glm::vec3 eye, glm::vec3 muzzle, glm::vec3 dir, float damage, bool fromPlayer,
                      RaycastHit& hit) {
    // Cleared first so that a miss does not leave the caller's previous result in place.
    hit = RaycastHit{};
    uint32_t mask = fromPlayer ? Layers::OperatorShotMask : Layers::HostileShotMask;
    bool struck = PhysicsWorld::Of(scene).Raycast(eye, dir, hit, Range, mask, QueryTriggers::Ignore);
    glm::vec3 end = struck ? hit.point : eye + dir * Range;
    if (Game::Fx) Game::Fx->Tracer(muzzle, end, fromPlayer);
    const char* by = fromPlayer ? "operator" : "hostile";
    if (!struck) {
        Trace::Event("miss").Add("by", by).Add("from", muzzle).Add("to", end);
        return false;
    }

    // A target that is already dead falls through to the impact below, and the shot then returns
    // false.
    if (IDamageable* target = TargetOf(hit.collider); target && target->Alive()) {
        HitInfo info;
        info.point = hit.point;
        info.normal = hit.normal;
        info.direction = dir;
        info.damage = damage;
        info.fromPlayer = fromPlayer;
        target->TakeHit(info);
        // Alive() is asked again after TakeHit, so the trace tells whether this shot was the last
        // one.
        Trace::Event("hit")
            .Add("by", by)
            .Add("target", NameOf(hit.node))
            .Add("damage", damage)
            .Add("at", hit.point)
            .Add("alive", target->Alive());
        return true;
    }

    // a wall, a door, furniture, or a target that can no longer be hurt
    const SurfaceTag* tag = hit.node ? hit.node->GetComponent<SurfaceTag>() : nullptr;
    // The tag is looked up on the struck node alone, whereas the damage receiver may sit on a
    // parent. Untagged surfaces count as plaster.
    SurfaceKind kind = tag ? tag->kind : SurfaceKind::Plaster;
    if (Game::Fx) Game::Fx->Impact(hit.point, hit.normal, kind, hit.node);
    Trace::Event("impact")
        .Add("by", by)
        .Add("surface", KindName(kind))
        .Add("node", NameOf(hit.node))
        .Add("at", hit.point);
    return false;
}
