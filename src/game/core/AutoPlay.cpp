#include "game/core/AutoPlay.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "game/actors/EnemyBrain.h"
#include "game/actors/HostageBrain.h"
#include "game/actors/NavGrid.h"
#include "game/actors/PlayerController.h"
#include "game/core/Game.h"
#include "game/core/GameFlow.h"
#include "game/core/Layers.h"
#include "game/core/Round.h"
#include "game/presentation/CameraRig.h"
#include "game/presentation/InputHub.h"
#include "game/world/DoorController.h"
#include "game/world/MapRuntime.h"
#include "game/world/RoomTracker.h"
#include "game/world/VisionSystem.h"

namespace {
constexpr glm::vec3 Up{0, 1, 0};
glm::vec2 Plan(glm::vec3 p) { return {p.x, p.z}; }
float FlatDistance(glm::vec3 a, glm::vec3 b) { return glm::length(Plan(a) - Plan(b)); }
glm::vec3 FlatUnit(glm::vec3 v) {
    v.y = 0;
    float len = glm::length(v);
    return len > 1e-5f ? v / len : glm::vec3(0, 0, 1);
}
float YawOf(glm::vec3 v) { return glm::degrees(std::atan2(v.x, v.z)); }
glm::vec3 FromYaw(float yaw) {
    float r = glm::radians(yaw);
    return {std::sin(r), 0, std::cos(r)};
}
float AngleBetween(glm::vec3 a, glm::vec3 b) {
    float d = std::fmod(YawOf(b) - YawOf(a) + 540.0f, 360.0f) - 180.0f;
    return std::fabs(d);
}
/// Distance from p to the segment a–b on the plan.
float SegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    glm::vec2 ab = b - a;
    float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t));
}

/// The side of the door away from `from`: its closed right axis flipped to point through it.
glm::vec3 Through(const DoorController& door, glm::vec3 from) {
    glm::vec3 n = door.ClosedRight();
    if (glm::dot(n, door.Doorway() - from) < 0) n = -n;
    return FlatUnit(n);
}
}   // namespace

AutoPlay* AutoPlay::InstallIfAsked(Node& node) {
    if (!CommandLine::Has("--autoplay")) return nullptr;
    QB_INFO("Autoplay", "the bot plays this mission");
    return node.AddComponent<AutoPlay>();
}

glm::vec2 AutoPlay::StickFor(glm::vec3 worldDir) {
    glm::vec3 f = Game::Cam ? Game::Cam->ForwardFlat() : CameraRig::FixedForwardFlat();
    glm::vec3 r{f.z, 0, -f.x};
    glm::vec2 s{glm::dot(worldDir, r), glm::dot(worldDir, f)};
    float len = glm::length(s);
    return len > 1e-5f ? s / len : glm::vec2(0, 1);
}

void AutoPlay::Update() {
    InputHub* in = Game::Input;
    PlayerController* op = Game::Player;
    if (!in || !op || !Game::Flow || !Game::Map) return;
    if (!Game::Flow->Playing() || !op->ControlsEnabled || op->Downed) return;
    if (!seeded) {
        seeded = true;
        rng.Seed(Game::Flow->Round() ? Game::Flow->Round()->seed ^ 0x5107 : 0x5107);
    }
    now = static_cast<float>(Time::time);
    Think(*op, *in, Time::deltaTime);
}

// --- what it sees --------------------------------------------------------------------------------

void AutoPlay::Look(PlayerController& op) {
    for (const HostageBrain* h : Game::Hostages) {
        if (!h) continue;
        auto it =
            std::find_if(hostagesSeen.begin(), hostagesSeen.end(), [h](const Memory& m) { return m.hostage == h; });
        if (!h->Alive() || h->Secured()) {
            if (it != hostagesSeen.end()) hostagesSeen.erase(it);
            continue;
        }
        bool inView = Game::Vision && Game::Vision->CanSee(h->Position() + Up * 0.8f, false, 2.3f);
        bool peeked = std::find(op.peekHostages.begin(), op.peekHostages.end(), h) != op.peekHostages.end();
        if (!inView && !peeked) continue;
        if (it == hostagesSeen.end())
            hostagesSeen.push_back({h, h->Position()});
        else
            it->at = h->Position();
    }
    for (const EnemyBrain* e : Game::Enemies) {
        if (!e) continue;
        auto it = std::find_if(lastSeenHostiles.begin(), lastSeenHostiles.end(),
                               [e](const Sighting& s) { return s.hostile == e; });
        if (!e->Threat()) {
            if (it != lastSeenHostiles.end()) lastSeenHostiles.erase(it);
            continue;
        }
        bool marked = e->SpottedUntil > now;
        if (!e->SeenByPlayer && !marked) continue;
        glm::vec3 at = marked && !e->SeenByPlayer ? e->SpottedAt : e->Position();
        if (it == lastSeenHostiles.end())
            lastSeenHostiles.push_back({e, at});
        else
            it->at = at;
    }
    // a place looked at and found empty is forgotten
    glm::vec3 me = op.Position();
    std::erase_if(lastSeenHostiles,
                  [&](const Sighting& s) { return FlatDistance(s.at, me) < 1.5f && !s.hostile->SeenByPlayer; });
}

bool AutoPlay::HostageNearLine(glm::vec3 from, glm::vec3 to) const {
    float reach = FlatDistance(from, to);
    for (const HostageBrain* h : Game::Hostages) {
        if (!h || !h->Alive()) continue;
        if (FlatDistance(from, h->Position()) > reach + 1.5f) continue;
        if (SegmentDistance(Plan(h->Position()), Plan(from), Plan(to)) < 0.75f) return true;
    }
    return false;
}

void AutoPlay::AimAt(InputHub& in, glm::vec3 from, glm::vec3 to) {
    in.AimActive = true;
    in.Aim = StickFor(FlatUnit(to - from));
    in.AimStrength = 1;
}

// --- the fight -----------------------------------------------------------------------------------

bool AutoPlay::Fight(PlayerController& op, InputHub& in, float dt) {
    glm::vec3 me = op.Position();
    const EnemyBrain* target = nullptr;
    float best = 1e9f;
    for (const EnemyBrain* e : Game::Enemies) {
        if (!e || !e->Threat() || !e->SeenByPlayer) continue;
        float d = FlatDistance(e->Position(), me);
        if (e->Engaged()) d -= 3;   // the one shooting first
        if (d < best) {
            best = d;
            target = e;
        }
    }
    if (!target) return false;
    glm::vec3 at = target->Position() + Up * 1.1f;
    float d = FlatDistance(at, me);
    int shouts = static_cast<int>(std::count(shoutedAt.begin(), shoutedAt.end(), target));
    // A hostile that is not yet shooting, or is dazed, is told to give up first.
    bool likely = !target->Engaged() || target->Stunned();
    if (likely && d <= 8.5f && op.CanShout() && now - lastShout > 1.3f && shouts < (target->Stunned() ? 2 : 1)) {
        in.ShoutPressed = true;
        shoutedAt.push_back(target);
        lastShout = now;
        holdFireUntil = now + 0.75f;
    }
    bool hold = now < holdFireUntil && !target->Engaged();
    glm::vec3 dir = FlatUnit(at - me);
    if (hold) {
        // covering him, the muzzle just beside him, so the automatic fire keeps quiet
        AimAt(in, me, me + FromYaw(YawOf(dir) + 14));
        in.Move = glm::vec2(0);
        return true;
    }
    AimAt(in, me, at);
    // a wall corner between the muzzle and him: step out until the line is clear
    glm::vec3 eye = me + Up * 1.25f;
    glm::vec3 ray = at - eye;
    float len = glm::length(ray);
    RaycastHit hit;
    bool blocked =
        len > 0.1f && PhysicsWorld::Of(GetScene())
                          .Raycast(eye, ray / len, hit, len - 0.3f, Layers::WorldProbeMask, QueryTriggers::Ignore);
    if (blocked) {
        Walk(op, in, target->Position(), dt);
        AimAt(in, me, at);
        return true;
    }
    in.Move = glm::vec2(0);
    float cone = std::max(glm::degrees(std::atan(0.28f / std::max(d, 0.3f))), 2.5f);
    if (AngleBetween(op.AimDir(), dir) <= cone && !HostageNearLine(me, at)) in.Fire = true;
    return true;
}

// --- doors ---------------------------------------------------------------------------------------

DoorController* AutoPlay::DoorAhead(PlayerController& op) const {
    glm::vec3 me = op.Position();
    for (DoorController* d : Game::Map->doors) {
        if (!d || !d->IsClosed()) continue;
        glm::vec3 w = d->Doorway();
        if (FlatDistance(w, me) > 2.2f) continue;
        size_t end = std::min(path.size(), pathIndex + 8);
        for (size_t i = pathIndex; i < end; ++i)
            if (FlatDistance(path[i], w) < 0.8f) return d;
        if (haveGoal && FlatDistance(goal, w) < 1.0f) return d;
    }
    return nullptr;
}

bool AutoPlay::HandleDoor(PlayerController& op, InputHub& in, float dt) {
    if (!door) return false;
    stepT += dt;
    glm::vec3 me = op.Position();
    glm::vec3 through = Through(*door, me);
    auto next = [&](DoorStep s) {
        step = s;
        stepT = 0;
    };
    auto afterLook = [&]() {
        if (door->TrapKnown && door->Trapped)
            next(DoorStep::Disarm);
        else if (peekHostiles >= 2 && op.Left(ThrowKind::Flash) > 0 &&
                 std::find(flashedDoors.begin(), flashedDoors.end(), door) == flashedDoors.end())
            next(DoorStep::Flash);
        else
            next(DoorStep::Open);
    };
    switch (step) {
    case DoorStep::None: next(DoorStep::Approach); [[fallthrough]];
    case DoorStep::Approach:
        if (op.NearDoor == door && FlatDistance(me, door->Doorway()) < 1.5f) {
            if (!door->Peeked && op.CanPeek())
                next(DoorStep::Peek);
            else
                afterLook();
            break;
        }
        if (stepT > 4) {
            afterLook();
            break;
        }
        in.Move = StickFor(FlatUnit(door->Doorway() - through * 0.9f - me)) * 0.7f;
        AimAt(in, me, door->Doorway());
        break;
    case DoorStep::Peek:
        if (op.Peeking()) break;
        if (stepT < 0.05f) {
            if (op.CanPeek()) in.PeekPressed = true;
            break;
        }
        if (stepT < 0.2f) break;   // the press is seen next frame
        peekHostiles = static_cast<int>(op.peekHostiles.size());
        afterLook();
        break;
    case DoorStep::Disarm:
        if (!door->Trapped) {
            afterLook();
            break;
        }
        if (op.Disarming()) break;
        if (op.CanDisarm()) in.UsePressed = true;
        if (stepT > 6) next(DoorStep::Open);
        break;
    case DoorStep::Flash:
        if (door->IsClosed()) {
            if (stepT < 0.05f && op.NearDoor == door) in.UsePressed = true;
            if (stepT > 1.5f) next(DoorStep::Open);
            break;
        }
        if (door->OpenAmount() < 0.7f) break;
        if (op.Selected != ThrowKind::Flash) {
            in.SelectThrow = static_cast<int>(ThrowKind::Flash);
            break;
        }
        in.ThrowPressed = in.ThrowAimed = true;
        in.ThrowAim = StickFor(through);
        in.ThrowPower = 0.22f;
        flashedDoors.push_back(door);
        next(DoorStep::WaitBang);
        break;
    case DoorStep::WaitBang:
        // back to the bang until it has gone off
        AimAt(in, me, me - through);
        if (stepT > 2.1f) {
            door = nullptr;
            next(DoorStep::None);
        }
        break;
    case DoorStep::Open:
        if (!door->IsClosed()) {
            door = nullptr;
            next(DoorStep::None);
            break;
        }
        if (op.NearDoor == door && std::fmod(stepT, 0.5f) < dt) in.UsePressed = true;
        if (op.NearDoor != door) in.Move = StickFor(FlatUnit(door->Doorway() - through * 0.8f - me)) * 0.6f;
        if (stepT > 2) next(DoorStep::Kick);
        break;
    case DoorStep::Kick:
        if (!door->IsClosed() || stepT > 2.5f) {
            doorsTried.push_back(door);
            door = nullptr;
            next(DoorStep::None);
            break;
        }
        if (op.NearDoor == door && op.kickT < 0 && std::fmod(stepT, 0.8f) < dt) in.KickPressed = true;
        break;
    }
    return door != nullptr;
}

// --- where to go ---------------------------------------------------------------------------------

glm::vec3 AutoPlay::PickGoal(PlayerController& op, bool& have) {
    glm::vec3 me = op.Position();
    have = true;
    // a suspect with his hands up
    const EnemyBrain* suspect = nullptr;
    float best = 1e9f;
    for (const EnemyBrain* e : Game::Enemies)
        if (e && e->Surrendered()) {
            float d = FlatDistance(e->Position(), me);
            if (d < best) {
                best = d;
                suspect = e;
            }
        }
    if (suspect) {
        goalRoom = -1;
        return suspect->Position();
    }
    // a hostage seen and not yet secured
    const Memory* hostage = nullptr;
    best = 1e9f;
    for (const Memory& m : hostagesSeen) {
        float d = FlatDistance(m.at, me);
        if (d < best) {
            best = d;
            hostage = &m;
        }
    }
    if (hostage && lastSeenHostiles.empty()) {
        goalRoom = -1;
        return hostage->at;
    }
    // a place a hostile was seen
    const Sighting* sighting = nullptr;
    best = 1e9f;
    for (const Sighting& s : lastSeenHostiles) {
        float d = FlatDistance(s.at, me);
        if (d < best && d < 14) {
            best = d;
            sighting = &s;
        }
    }
    if (sighting) {
        goalRoom = -1;
        return sighting->at;
    }
    if (hostage) {
        goalRoom = -1;
        return hostage->at;
    }
    // a room not yet clear: the nearest of its parts not yet walked to
    const MapRuntime& map = *Game::Map;
    const std::vector<RoomState>* states = Game::Rooms ? &Game::Rooms->States() : nullptr;
    auto cleared = [&](int r) {
        return states && r < static_cast<int>(states->size()) &&
               (*states)[static_cast<size_t>(r)] == RoomState::Cleared;
    };
    auto walked = [&](glm::vec3 p) {
        return std::any_of(visited.begin(), visited.end(), [&](glm::vec3 v) { return FlatDistance(v, p) < 1.0f; });
    };
    auto pointsOf = [&](int r) {
        std::vector<glm::vec3> pts;
        const RoomInfo& room = map.rooms[static_cast<size_t>(r)];
        for (const PlanRect& rect : room.rects) {
            pts.push_back({rect.x + rect.width * 0.5f, 0, rect.z + rect.height * 0.5f});
        }
        if (pts.empty()) pts.push_back({room.center.x, 0, room.center.y});
        return pts;
    };
    // stay with the room being cleared
    if (goalRoom > 0 && !cleared(goalRoom)) {
        for (glm::vec3 p : pointsOf(goalRoom))
            if (!walked(p)) return p;
        // every part walked and still not clear: look round again from its centre
        const RoomInfo& room = map.rooms[static_cast<size_t>(goalRoom)];
        visited.clear();
        return {room.center.x, 0, room.center.y};
    }
    int bestRoom = -1;
    glm::vec3 bestPoint{0};
    best = 1e9f;
    for (int r = 1; r < static_cast<int>(map.rooms.size()); ++r) {
        if (map.rooms[static_cast<size_t>(r)].outdoor || cleared(r)) continue;
        for (glm::vec3 p : pointsOf(r)) {
            float d = FlatDistance(p, me);
            if (walked(p)) d += 40;
            if (d < best) {
                best = d;
                bestRoom = r;
                bestPoint = p;
            }
        }
    }
    if (bestRoom > 0) {
        goalRoom = bestRoom;
        return bestPoint;
    }
    // everything clear and someone still out there: walk the house round until they come
    goalRoom = -1;
    std::vector<glm::vec3> centres;
    for (size_t r = 1; r < map.rooms.size(); ++r)
        if (!map.rooms[r].outdoor) centres.push_back({map.rooms[r].center.x, 0, map.rooms[r].center.y});
    if (centres.empty()) {
        have = false;
        return me;
    }
    glm::vec3 p = centres[static_cast<size_t>(visitIndex) % centres.size()];
    if (FlatDistance(p, me) < 1.2f) visitIndex += 1;
    return centres[static_cast<size_t>(visitIndex) % centres.size()];
}

void AutoPlay::Walk(PlayerController& op, InputHub& in, glm::vec3 target, float dt) {
    glm::vec3 me = op.Position();
    repathIn -= dt;
    if (FlatDistance(target, pathGoal) > 0.5f || repathIn <= 0 || pathIndex >= path.size()) {
        pathGoal = target;
        repathIn = 1.0f;
        if (!NavGrid::FindPath(*Game::Map, me, target, path)) path = {me, target};
        pathIndex = path.size() > 1 ? 1 : 0;
    }
    while (pathIndex + 1 < path.size() && FlatDistance(path[pathIndex], me) < 0.4f) ++pathIndex;
    glm::vec3 next = pathIndex < path.size() ? path[pathIndex] : target;
    float left = FlatDistance(target, me);
    // stuck against something: step aside a moment, then find the way again
    if (jitterT > 0) {
        jitterT -= dt;
        in.Move = StickFor(jitterDir) * 0.8f;
        return;
    }
    stuckT += dt;
    if (stuckT > 1.5f) {
        if (FlatDistance(stuckFrom, me) < 0.3f && left > 0.8f) {
            float a = rng.Range(0.0f, 6.2832f);
            jitterDir = {std::sin(a), 0, std::cos(a)};
            jitterT = 0.6f;
            repathIn = 0;
            if (op.NearDoor && op.NearDoor->IsClosed()) in.UsePressed = true;
        }
        stuckT = 0;
        stuckFrom = me;
    }
    glm::vec3 dir = FlatUnit(next - me);
    in.Move = StickFor(dir) * (left > 1.5f ? 1.0f : 0.7f);
    // look where it goes, a little ahead along the path
    glm::vec3 look = next;
    if (pathIndex + 1 < path.size()) look = path[pathIndex + 1];
    AimAt(in, me, look + dir * 0.01f);
}

// --- one frame -----------------------------------------------------------------------------------

void AutoPlay::Think(PlayerController& op, InputHub& in, float dt) {
    Look(op);
    glm::vec3 me = op.Position();
    // running actions are left to finish
    if (op.Peeking() || op.Disarming()) {
        HandleDoor(op, in, dt);
        return;
    }
    if (Fight(op, in, dt)) return;
    // cuff or secure whoever is in reach
    if ((op.NearSuspect || op.NearHostage) && std::fmod(now, 0.4f) < dt) {
        in.UsePressed = true;
        return;
    }
    if (op.Mag < op.Gun->mag / 2 && op.Reserve > 0 && !op.Reloading()) in.ReloadPressed = true;
    if (door) {
        HandleDoor(op, in, dt);
        return;
    }
    // looking round where it arrived
    if (scanT > 0) {
        scanT -= dt;
        sweepYaw += 200 * dt;
        AimAt(in, me, me + FromYaw(sweepYaw));
        return;
    }
    goal = PickGoal(op, haveGoal);
    if (!haveGoal) return;
    if (FlatDistance(goal, me) < 0.6f) {
        if (goalRoom > 0) {
            visited.push_back(goal);
            scanT = 1.8f;
            sweepYaw = op.AimYaw();
        }
        return;
    }
    Walk(op, in, goal, dt);
    if (DoorController* d = DoorAhead(op)) {
        if (std::find(doorsTried.begin(), doorsTried.end(), d) != doorsTried.end()) return;
        door = d;
        step = DoorStep::None;
        stepT = 0;
        peekHostiles = 0;
        in.Move = glm::vec2(0);
    }
}
