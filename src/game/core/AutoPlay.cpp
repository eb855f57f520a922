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
#include "game/core/Trace.h"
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
    // down with the revive on offer: a moment on the floor, then back up
    if (Game::Flow->Downed()) {
        downT += Time::unscaledDeltaTime;
        if (downT > 0.8f) {
            in->UsePressed = true;
            downT = 0;
        }
        return;
    }
    downT = 0;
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

bool AutoPlay::LineOpen(glm::vec3 me, glm::vec3 at, const EnemyBrain* target) const {
    // what the shot would strike first, from the height it leaves at
    glm::vec3 eye = me + Up * 1.25f;
    glm::vec3 ray = at - eye;
    float len = glm::length(ray);
    if (len < 0.1f) return true;
    RaycastHit hit;
    if (!PhysicsWorld::Of(GetScene())
             .Raycast(eye, ray / len, hit, len + 0.5f, Layers::OperatorShotMask, QueryTriggers::Ignore))
        return true;
    return hit.node && hit.node->GetComponentInParent<EnemyBrain>() == target;
}

bool AutoPlay::NoHostageNear(glm::vec3 p, float reach) const {
    for (const HostageBrain* h : Game::Hostages)
        if (h && h->Alive() && FlatDistance(h->Position(), p) < reach) return false;
    return true;
}

bool AutoPlay::Exposed(glm::vec3 p) const {
    if (!Game::Vision) return false;
    for (const EnemyBrain* e : Game::Enemies) {
        if (!e || !e->Threat() || e->Stunned() || !(e->Engaged() || e->SeenByPlayer)) continue;
        if (FlatDistance(e->Position(), p) > 25) continue;
        if (Game::Vision->LineOfSight(Plan(p), Plan(e->Position()))) return true;
    }
    return false;
}

bool AutoPlay::TakeCover(PlayerController& op, InputHub& in, float dt, const EnemyBrain* target) {
    glm::vec3 me = op.Position();
    if (coverT <= 0) {
        // the latest point walked past, a few metres back, that none of them can see
        bool found = false;
        float walked = 0;
        glm::vec3 last = me;
        for (auto it = trail.rbegin(); it != trail.rend() && walked < 14; ++it) {
            walked += FlatDistance(*it, last);
            last = *it;
            if (FlatDistance(*it, me) < 1.2f || Exposed(*it)) continue;
            coverAt = *it;
            found = true;
            break;
        }
        if (!found) {
            coverAgain = now + 2;
            return false;
        }
        coverT = 6;
        Trace::Event("bot").Add("cover", coverAt).Add("at", me).Add("health", op.Health);
    }
    coverT -= dt;
    if (coverT <= 0) {
        coverAgain = now + 5;
        return false;
    }
    bool there = FlatDistance(coverAt, me) < 0.45f;
    if (!there) {
        Walk(op, in, coverAt, dt);
    } else {
        in.Move = glm::vec2(0);
        if (op.Mag < op.Gun->mag * 7 / 10 && op.Reserve > 0 && !op.Reloading()) in.ReloadPressed = true;
    }
    // the muzzle stays on him; rounds go only when he is square in it
    if (target) {
        glm::vec3 at = target->Position() + Up * 1.1f;
        AimAt(in, me, at);
        float d = FlatDistance(at, me);
        float cone = std::max(glm::degrees(std::atan(0.28f / std::max(d, 0.3f))), 2.5f);
        if (LineOpen(me, at, target) && !HostageNearLine(me, at) &&
            AngleBetween(op.AimDir(), FlatUnit(at - me)) <= cone)
            in.Fire = true;
        // at the corner and he is in the open: the fight goes on from here
        if (there) return false;
    } else {
        // watch the way they will come
        const Sighting* nearest = nullptr;
        float best = 1e9f;
        for (const Sighting& s : lastSeenHostiles)
            if (float d = FlatDistance(s.at, me); d < best) {
                best = d;
                nearest = &s;
            }
        if (nearest) AimAt(in, me, nearest->at);
    }
    return true;
}

void AutoPlay::AimAt(InputHub& in, glm::vec3 from, glm::vec3 to) {
    in.AimActive = true;
    in.Aim = StickFor(FlatUnit(to - from));
    in.AimStrength = 1;
}

// --- the fight -----------------------------------------------------------------------------------

bool AutoPlay::Fight(PlayerController& op, InputHub& in, float dt) {
    glm::vec3 me = op.Position();
    // hit: the damage arc and the muzzle flashes show where it came from
    pain *= std::exp(-dt / 1.5f);
    incomingT = std::max(0.0f, incomingT - dt);
    if (op.Health < lastHealth) {
        incomingT = 1.6f;
        hurtAt = now;
        pain += lastHealth - op.Health;
    }
    lastHealth = op.Health;
    const EnemyBrain* target = nullptr;
    float best = 1e9f;
    for (const EnemyBrain* e : Game::Enemies) {
        if (!e || !e->Threat()) continue;
        if (e == unreachable && now < unreachableUntil) continue;
        float d = FlatDistance(e->Position(), me);
        if (!e->SeenByPlayer) {
            // one shooting from the dark while it is being hit
            if (incomingT <= 0 || !e->Engaged() || d > 14 || !Game::Vision ||
                !Game::Vision->LineOfSight(Plan(me), Plan(e->Position())))
                continue;
            d += 2;
        }
        if (e->Engaged()) d -= 3;   // the one shooting first
        if (d < best) {
            best = d;
            target = e;
        }
    }
    // away from the flashbang just thrown until it has gone off
    if (bangT > 0) {
        bangT -= dt;
        AimAt(in, me, me - flashAt + me);
        in.Move = glm::vec2(0);
        return true;
    }
    // hurt or outnumbered in the open: back round a corner
    if (coverT > 0 || now >= coverAgain) {
        int shooting = 0;
        for (const EnemyBrain* e : Game::Enemies)
            if (e && e->Threat() && e->Engaged() && e->SeenByPlayer) ++shooting;
        bool pressed = now - hurtAt < 1.0f && (shooting >= 2 || op.Health < 55 || pain > 25);
        if ((coverT > 0 || pressed) && TakeCover(op, in, dt, target)) return true;
    }
    if (!target && incomingT > 0) {
        const EnemyBrain* shooter = nullptr;
        float nearest = 1e9f;
        for (const EnemyBrain* e : Game::Enemies) {
            if (!e || !e->Threat() || !e->Engaged()) continue;
            if (Game::Vision && !Game::Vision->LineOfSight(Plan(me), Plan(e->Position()))) continue;
            float d = FlatDistance(e->Position(), me);
            if (d < nearest) {
                nearest = d;
                shooter = e;
            }
        }
        if (shooter) {
            // return fire along the arc when the line is open; otherwise keep moving
            glm::vec3 at = shooter->Position() + Up * 1.1f;
            AimAt(in, me, at);
            if (LineOpen(me, at, shooter)) {
                in.Move = glm::vec2(0);
                if (AngleBetween(op.AimDir(), FlatUnit(at - me)) < 3 && !HostageNearLine(me, at)) in.Fire = true;
                return true;
            }
        }
    }
    if (!target) return false;
    // several of them together a few metres off: a flashbang among them first
    if (op.Left(ThrowKind::Flash) > 0 && op.throwT < 0 && now - lastFlash > 6) {
        glm::vec3 sum{0};
        int n = 0;
        for (const EnemyBrain* e : Game::Enemies) {
            if (!e || !e->Threat() || !e->SeenByPlayer || e->Stunned()) continue;
            float d = FlatDistance(e->Position(), me);
            if (d < 4 || d > 9) continue;
            sum += e->Position();
            ++n;
        }
        glm::vec3 centre = n > 0 ? sum / static_cast<float>(n) : me;
        if (n >= 2 && !HostageNearLine(me, centre) && NoHostageNear(centre, 3.5f)) {
            if (op.Selected != ThrowKind::Flash) {
                in.SelectThrow = static_cast<int>(ThrowKind::Flash);
                in.Move = glm::vec2(0);
                return true;
            }
            // the throw guide shows where it would land: only a throw that gets there
            float d = FlatDistance(centre, me);
            glm::vec2 stick = StickFor(FlatUnit(centre - me));
            float power = std::clamp((d / 1.05f - 3.2f) / 9.3f, 0.0f, 1.0f);
            glm::vec3 landing = op.PredictThrow(stick, power, guide);
            if (FlatDistance(landing, centre) < 2.5f && FlatDistance(landing, me) > 3) {
                in.ThrowPressed = in.ThrowAimed = true;
                in.ThrowAim = stick;
                in.ThrowPower = power;
                lastFlash = now;
                flashAt = centre;
                bangT = 1.9f;
                in.Move = glm::vec2(0);
                return true;
            }
            lastFlash = now - 4;   // try again in a moment
        }
    }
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
    bool blocked = !LineOpen(me, at, target);
    if (blocked) {
        blockedT += dt;
        if (blockedT > 6) {
            // seen but not to be reached (through a window, across the house): not now
            unreachable = target;
            unreachableUntil = now + 10;
            blockedT = 0;
        }
        // muzzle just off him while stepping out, so the automatic fire does not waste rounds
        Walk(op, in, target->Position(), dt);
        AimAt(in, me, me + FromYaw(YawOf(dir) + 12));
        return true;
    }
    blockedT = 0;
    in.Move = glm::vec2(0);
    float cone = std::max(glm::degrees(std::atan(0.28f / std::max(d, 0.3f))), 2.5f);
    if (HostageNearLine(me, at)) {
        // a hostage by the line: side-step for another angle, never shoot past him
        hostageLineT += dt;
        if (hostageLineT > 1) {
            glm::vec3 side{dir.z, 0, -dir.x};
            float sign = std::fmod(hostageLineT, 4.0f) < 2 ? 1.0f : -1.0f;
            in.Move = StickFor(side * sign) * 0.6f;
        }
        return true;
    }
    hostageLineT = 0;
    if (AngleBetween(op.AimDir(), dir) <= cone) in.Fire = true;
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

float AutoPlay::Standoff(const PlayerController& op, float usual) const {
    // Short of the doorway, unless another door's leaf is nearer to the operator than this
    // door: then right up to it, where this one is the door the hands find.
    return op.NearDoor && op.NearDoor != door ? 0.3f : usual;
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
    if (stepT > 8 && step != DoorStep::None) {
        // a door that will not give: leave it and go another way
        GiveUpOn(door);
        door = nullptr;
        next(DoorStep::None);
        return false;
    }
    switch (step) {
    case DoorStep::None: next(DoorStep::Approach); [[fallthrough]];
    case DoorStep::Approach:
        if (op.NearDoor == door && (FlatDistance(me, door->Doorway()) < 1.5f || stepT > 2)) {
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
        in.Move = StickFor(FlatUnit(door->Doorway() - through * Standoff(op, 0.9f) - me)) * 0.7f;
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
        flashedDoors.push_back(door);
        if (FlatDistance(op.PredictThrow(StickFor(through), 0.22f, guide), me) < 2.5f) {
            next(DoorStep::Open);   // it would come back off the frame: in without it
            break;
        }
        in.ThrowPressed = in.ThrowAimed = true;
        in.ThrowAim = StickFor(through);
        in.ThrowPower = 0.22f;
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
        // never through a door not looked under: it may carry a trap
        if (!door->Peeked && op.NearDoor == door && op.CanPeek()) {
            next(DoorStep::Peek);
            break;
        }
        if (op.NearDoor == door && std::fmod(stepT, 0.5f) < dt) in.UsePressed = true;
        if (op.NearDoor != door)
            in.Move = StickFor(FlatUnit(door->Doorway() - through * Standoff(op, 0.8f) - me)) * 0.6f;
        if (stepT > 2) next(DoorStep::Kick);
        break;
    case DoorStep::Kick:
        if (!door->IsClosed() || stepT > 2.5f) {
            GiveUpOn(door);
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
        // every part walked and still not clear: walk its floor points one by one (a corner
        // behind furniture is only seen from close by)
        const RoomInfo& room = map.rooms[static_cast<size_t>(goalRoom)];
        if (!room.samples.empty()) {
            for (size_t k = 0; k < room.samples.size(); ++k) {
                glm::vec2 q = room.samples[(static_cast<size_t>(sampleIndex) + k) % room.samples.size()];
                glm::vec3 p{q.x, 0, q.y};
                if (!walked(p)) {
                    sampleIndex = static_cast<int>((static_cast<size_t>(sampleIndex) + k) % room.samples.size());
                    return p;
                }
            }
        }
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

const MapData& AutoPlay::Floor(glm::vec3 goal) {
    const MapRuntime& map = *Game::Map;
    floor.gridOrigin = map.gridOrigin;
    floor.cellSize = map.cellSize;
    floor.gridW = map.gridW;
    floor.gridH = map.gridH;
    floor.roomGrid = map.roomGrid;
    floor.walkGrid = map.walkGrid;
    auto block = [&](glm::vec3 p) {
        constexpr float Reach = 0.45f;
        if (FlatDistance(p, goal) < 1.0f) return;   // the one it is walking up to
        GridCell lo = floor.CellOf(p - glm::vec3(Reach, 0, Reach)), hi = floor.CellOf(p + glm::vec3(Reach, 0, Reach));
        for (int z = lo.z; z <= hi.z; ++z)
            for (int x = lo.x; x <= hi.x; ++x)
                if (floor.InGrid(x, z) && FlatDistance(floor.CellCenter(x, z), p) < Reach)
                    floor.walkGrid[floor.Index(x, z)] = 1;
    };
    if (wedgedIn != &map) wedged.clear(), wedgedIn = &map;
    for (int i : wedged) floor.walkGrid[static_cast<size_t>(i)] = 1;
    for (const HostageBrain* h : Game::Hostages)
        if (h && h->Alive()) block(h->Position());
    for (const EnemyBrain* e : Game::Enemies)
        if (e && e->Surrendered()) block(e->Position());   // a cuffed one is stepped past
    return floor;
}

void AutoPlay::Wedged(glm::vec3 at, glm::vec3 target) {
    // Only a cell beside the house's own blocked cells, with nobody near who could be what it
    // pushes against, and not the cell it stands on or walks up to.
    const MapRuntime& map = *Game::Map;
    GridCell c = map.CellOf(at);
    if (!map.Walkable(c.x, c.z) || wedged.size() >= 64) return;
    if (FlatDistance(map.CellCenter(c.x, c.z), target) < 0.6f || c == map.CellOf(Game::Player->Position())) return;
    bool beside = false;
    for (int dz = -1; dz <= 1; ++dz)
        for (int dx = -1; dx <= 1; ++dx) beside = beside || !map.Walkable(c.x + dx, c.z + dz);
    if (!beside) return;
    for (const EnemyBrain* e : Game::Enemies)
        if (e && FlatDistance(e->Position(), at) < 1.2f) return;
    for (const HostageBrain* h : Game::Hostages)
        if (h && FlatDistance(h->Position(), at) < 1.2f) return;
    wedged.push_back(static_cast<int>(map.Index(c.x, c.z)));
}

void AutoPlay::Walk(PlayerController& op, InputHub& in, glm::vec3 target, float dt) {
    glm::vec3 me = op.Position();
    repathIn -= dt;
    if (FlatDistance(target, pathGoal) > 0.5f || repathIn <= 0 || pathIndex >= path.size()) {
        pathGoal = target;
        repathIn = 1.0f;
        // round the people who stay put where there is room, else as the house lies
        if (!NavGrid::FindPath(Floor(target), me, target, path) && !NavGrid::FindPath(*Game::Map, me, target, path)) {
            // no way across the floor: make for the near side of a door into the goal's room
            const MapRuntime& map = *Game::Map;
            int room = map.RoomAt(target);
            glm::vec3 best = target;
            float bestD = 1e9f;
            for (const DoorController* d : map.doors) {
                if (!d) continue;
                glm::vec3 w = d->Doorway(), n = FlatUnit(d->ClosedRight());
                glm::vec3 a = w + n * 0.6f, b = w - n * 0.6f;
                glm::vec3 near;
                if (map.RoomAt(a) == room)
                    near = b;
                else if (map.RoomAt(b) == room)
                    near = a;
                else
                    continue;
                std::vector<glm::vec3> probe;
                if (!NavGrid::FindPath(Floor(target), me, near, probe) && !NavGrid::FindPath(map, me, near, probe))
                    continue;
                float dist = FlatDistance(near, me);
                if (dist < bestD) {
                    bestD = dist;
                    best = near;
                    path = probe;
                }
            }
            if (bestD > 1e8f) path = {me, best};
            path.push_back(target);
        }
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
            // round the obstacle: a step back and to one side, the side changing each time
            glm::vec3 ahead = FlatUnit(next - me);
            glm::vec3 side{ahead.z, 0, -ahead.x};
            stuckSide = -stuckSide;
            float back = rng.Range(0.2f, 0.8f);
            jitterDir = FlatUnit(side * stuckSide - ahead * back);
            jitterT = rng.Range(0.6f, 1.4f);
            repathIn = 0;
            if (!op.NearDoor) Wedged(me + ahead * 0.35f, target);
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
    if (coverT <= 0 && (trail.empty() || FlatDistance(trail.back(), me) > 0.6f)) {
        trail.push_back(me);
        if (trail.size() > 64) trail.erase(trail.begin());
    }
    // running actions are left to finish
    if (op.Peeking() || op.Disarming()) {
        // someone in view: up from the knee and into the fight
        bool threat = std::any_of(Game::Enemies.begin(), Game::Enemies.end(),
                                  [](const EnemyBrain* e) { return e && e->Threat() && e->SeenByPlayer; });
        if (threat || op.Health < lastHealth) {
            lastHealth = op.Health;
            if (op.Peeking())
                in.PeekPressed = true;
            else
                in.Move = glm::vec2(0, 1);   // a push beyond half ends the cutting
            return;
        }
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
    glm::vec3 was = goal;
    goal = PickGoal(op, haveGoal);
    if (!haveGoal) return;
    if (FlatDistance(was, goal) > 0.3f) {
        goalT = 0;
        Trace::Event("bot").Add("goal", goal).Add("room", goalRoom).Add("at", me);
    }
    goalT += dt;
    if (goalRoom > 0 && goalT > 20) {
        // a point it cannot reach: counted as walked, so the next one is tried
        visited.push_back(goal);
        goalT = 0;
        return;
    }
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
        // a door that would not give is left alone a while, then tried again: what held it (a
        // nearer door's leaf, someone in the way) may have gone
        std::erase_if(doorsTried, [&](const TriedDoor& t) { return t.until <= now; });
        if (std::any_of(doorsTried.begin(), doorsTried.end(), [&](const TriedDoor& t) { return t.door == d; })) return;
        door = d;
        Trace::Event("bot").Add("door",
                                static_cast<int>(std::find(Game::Map->doors.begin(), Game::Map->doors.end(), d) -
                                                 Game::Map->doors.begin()));
        step = DoorStep::None;
        stepT = 0;
        peekHostiles = 0;
        in.Move = glm::vec2(0);
    }
}
