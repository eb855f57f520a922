// The operator's actions besides moving and shooting: what is within reach, the throw and its
// selection, the door kick, the shout, cuffing and securing, the breaching charge, the look under
// a door and cutting a trap. Members of PlayerController; movement, aim, weapon and damage live
// in PlayerController.cpp.
#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/CharacterRig.h"
#include "game/actors/EnemyBrain.h"
#include "game/actors/HostageBrain.h"
#include "game/actors/PlayerController.h"
#include "game/core/Game.h"
#include "game/core/GameFlow.h"
#include "game/core/Layers.h"
#include "game/core/Trace.h"
#include "engine/render/LineRenderer.h"
#include "game/presentation/AudioDirector.h"
#include "game/presentation/CameraRig.h"
#include "game/presentation/FxSystem.h"
#include "game/presentation/Hud.h"
#include "game/presentation/InputHub.h"
#include "game/presentation/LaserSight.h"
#include "game/presentation/Ui.h"
#include "game/progression/Loc.h"
#include "game/world/DoorController.h"
#include "game/world/MapRuntime.h"
#include "game/world/VisionSystem.h"

namespace {
constexpr glm::vec3 Up{0, 1, 0};
float Now() { return static_cast<float>(Time::time); }
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
glm::vec2 Plan(glm::vec3 p) { return {p.x, p.z}; }
float FlatDistance(glm::vec3 a, glm::vec3 b) { return glm::length(Plan(a) - Plan(b)); }

/// `distance` from `from` towards `to` (the point itself when they meet).
glm::vec3 Toward(glm::vec3 from, glm::vec3 to, float distance) {
    glm::vec3 d = to - from;
    float len = glm::length(d);
    return len < 1e-6f ? from : from + d / len * distance;
}

// Without a vision system nothing blocks the view, so reach and shout tests then depend on
// distance alone.
bool Sight(glm::vec3 a, glm::vec3 b) { return !Game::Vision || Game::Vision->LineOfSight(Plan(a), Plan(b)); }

template <typename T>
int IndexIn(const std::vector<T*>& list, const T* item) {
    // Linear search by pointer; -1 marks an item that is not in the list, which is also what
    // DoorIndex gives without a map.
    auto it = std::find(list.begin(), list.end(), item);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

int DoorIndex(const DoorController* door) {
    return Game::Map ? IndexIn(Game::Map->doors, door) : -1;
}

const char* KindName(ThrowKind k) {
    switch (k) {
    case ThrowKind::Flash: return "flash";
    case ThrowKind::Frag: return "frag";
    case ThrowKind::Smoke: return "smoke";
    }
    return "?";
}
}   // namespace

// --- what is in reach ---------------------------------------------------------------------------

glm::vec3 PlayerController::FlatDir(glm::vec2 stick) {
    glm::vec3 f = Game::Cam ? Game::Cam->ForwardFlat() : CameraRig::FixedForwardFlat();
    // The right-hand direction is forward turned a quarter on the ground: forward (0, 0, 1) gives
    // right (1, 0, 0).
    glm::vec3 r{f.z, 0, -f.x};
    glm::vec3 d = f * stick.y + r * stick.x;
    float len2 = glm::dot(d, d);
    // The result has length 1 whatever the stick's deflection. A stick shorter than 0.01 has no
    // usable direction and gives +z, which also avoids dividing by zero.
    return len2 > 1e-4f ? d / std::sqrt(len2) : glm::vec3(0, 0, 1);
}

DoorController* PlayerController::FindDoor() const {
    if (!Game::Map) return nullptr;
    glm::vec3 at = Position();
    DoorController* best = nullptr;
    // Starting at the reach limit makes one comparison do both jobs: a door must be within
    // ReachDoor and nearer than the best so far.
    float bestD = ReachDoor;
    for (DoorController* door : Game::Map->doors) {
        if (!door) continue;
        glm::vec3 c = door->Center();
        float d = glm::distance(c, at);
        if (d >= bestD) continue;   // on equal distance the earlier door stays
        // For a closed door the sight line ends 0.2 short of its centre, on the operator's side,
        // so that the door is not hidden by itself. An open door is accepted on distance alone.
        if (door->IsClosed() && !Sight(at, Toward(c, at, 0.2f))) continue;
        best = door;
        bestD = d;
    }
    return best;
}

bool PlayerController::CanBreach() const {
    return charges > 0 && NearDoor && NearDoor->IsClosed() && !(Game::Fx && Game::Fx->Charged(NearDoor));
}

// A peek needs free hands and knees: a running kick or throw holds kickT or throwT at 0 or more
// and rules it out.
bool PlayerController::CanPeek() const {
    return NearDoor && NearDoor->IsClosed() && !Peeking() && !Disarming() && kickT < 0 && throwT < 0;
}

bool PlayerController::CanDisarm() const {
    return NearDoor && NearDoor->IsClosed() && NearDoor->TrapKnown && !Disarming() && !Peeking();
}

bool PlayerController::CanShout() const {
    // This asks for an enemy already seen within straight-line reach. Shout does its own test on
    // ground distance and line of sight, and the shout key does not wait for this answer.
    glm::vec3 at = Position();
    for (const EnemyBrain* e : Game::Enemies)
        if (e && e->Threat() && e->SeenByPlayer && glm::distance(e->Position(), at) <= ShoutReach) return true;
    return false;
}

// peekT counts seconds and must be divided by PeekTime, while disarmT is already a fraction of the
// whole job.
float PlayerController::PeekProgress() const { return Peeking() ? Clamp01(peekT / PeekTime) : 0.0f; }
float PlayerController::DisarmProgress() const { return Disarming() ? Clamp01(disarmT) : 0.0f; }

// --- throwables ---------------------------------------------------------------------------------

int PlayerController::Left(ThrowKind kind) const {
    auto i = static_cast<size_t>(kind);
    return i < throwables.size() ? throwables[i] : 0;
}

void PlayerController::Select(ThrowKind kind) {
    if (Left(kind) > 0) Selected = kind;
}

ThrowKind PlayerController::NextKind(ThrowKind kind, bool frags) const {
    int k = static_cast<int>(kind);
    // The third step comes back to the starting kind: from 1 the order is 2, 0, 1. A kind that is
    // the only one in stock is therefore found again.
    for (int step = 1; step <= 3; ++step) {
        auto next = static_cast<ThrowKind>((k + step) % 3);
        if (next == ThrowKind::Frag && !frags) continue;
        if (Left(next) > 0) return next;
    }
    // With nothing suitable left the selection stays where it is and may name an empty kind, so
    // users of Selected must still check Left.
    return kind;
}

glm::vec3 PlayerController::PredictThrow(glm::vec2 stick, float power, std::vector<glm::vec3>& arc) const {
    arc.clear();
    glm::vec3 dir = FlatDir(stick);
    // The start point matches the one the real throw falls back on when the rig has no left hand:
    // 1.35 up and 0.25 ahead.
    glm::vec3 p = Position() + Up * 1.35f + dir * 0.25f;
    glm::vec3 v = dir * FxSystem::ThrowSpeed(power) + Up * FxSystem::ThrowLift;
    Scene* scene = GetNode().GetScene();
    glm::vec3 gravity = scene ? PhysicsWorld::Of(*scene).Gravity() : glm::vec3(0, -9.81f, 0);
    // At most 120 steps of 0.03 s, so the forecast covers 3.6 s of flight. The arc holds the start
    // of each step; the landing point is only returned, not added to it.
    for (int i = 0; i < 120; ++i) {
        arc.push_back(p);
        // Velocity is updated before position. With gravity at -9.81 each step takes about 0.29
        // off the upward speed.
        v += gravity * 0.03f;
        glm::vec3 step = v * 0.03f;
        // The sweep covers exactly this step's length, so a thin wall between two sample points
        // still stops the arc. A zero step is not cast, as it has no direction.
        float len = glm::length(step);
        RaycastHit hit;
        if (scene && len > 1e-6f &&
            PhysicsWorld::Of(*scene).SphereCast(p, 0.05f, step / len, hit, len, Layers::WorldProbeMask,
                                                QueryTriggers::Ignore))
            return hit.point;
        p += step;
        if (p.y <= 0.02f) return {p.x, 0.02f, p.z};
    }
    return p;
}

// --- the per-frame actions ----------------------------------------------------------------------

void PlayerController::Actions(bool live, float dt) {
    // 1. reach
    NearDoor = FindDoor();
    // Both people in reach are cleared and found anew on each call, so neither pointer outlives
    // its condition. The first match in list order is taken, not the nearest.
    NearHostage = nullptr;
    NearSuspect = nullptr;
    glm::vec3 at = Position();
    for (HostageBrain* h : Game::Hostages)
        if (h && h->Alive() && !h->Secured() && glm::distance(h->Position(), at) < ReachPerson) {
            NearHostage = h;
            break;
        }
    for (EnemyBrain* e : Game::Enemies)
        if (e && e->Surrendered() && glm::distance(e->Position(), at) < ReachPerson) {
            NearSuspect = e;
            break;
        }

    // 2. the kick running
    if (kickT >= 0) {
        // The phase before the step is kept so that the blow lands once, on the frame that crosses
        // 0.42, however long that frame is.
        float before = kickT;
        kickT += dt / KickTime;
        if (motor) motor->KickPhase = kickT;
        if (before < 0.42f && kickT >= 0.42f && kickDoor) {
            // The blow goes to the door remembered at the key press, not to NearDoor, which may
            // have changed while the leg was moving.
            kickDoor->Kick(at);
            kickDoor = nullptr;
            if (Game::Input) Game::Input->Haptic(HapticKind::Heavy);
        }
        if (kickT >= 1) {
            kickT = -1;
            kickDoor = nullptr;
            if (motor) motor->KickPhase = -1;
        }
    }
    // 3. the throw running
    if (throwT >= 0) {
        throwT += dt / ThrowTime;
        if (motor) motor->ThrowPhase = std::min(throwT, 1.0f);
        // The throwable leaves the hand at 46 percent of the motion. The flag keeps later frames
        // of the same throw from releasing another.
        if (throwT >= 0.46f && !throwReleased) {
            throwReleased = true;
            Throws += 1;
            // The left hand's position is read at the moment of release, so the object starts
            // where the animation has brought the hand.
            glm::vec3 from = rig && rig->handL ? rig->handL->Position() : at + Up * 1.35f + throwDir * 0.25f;
            Trace::Event("throw")
                .Add("kind", KindName(throwKind))
                .Add("at", from)
                .Add("dir", throwDir)
                .Add("power", throwPower)
                .Add("left", Left(throwKind));
            if (Game::Fx) Game::Fx->Throw(throwKind, from, throwDir, throwPower);
        }
        if (throwT >= 1) {
            throwT = -1;
            if (motor) motor->ThrowPhase = -1;
        }
    }
    // 4. the peek and the disarm running
    if (Peeking()) StepPeek(dt);
    if (Disarming()) StepDisarm(dt);
    // 5.
    if (!live || !Game::Input) return;
    // Only new commands need live controls. A kick, throw, peek or disarm already begun has been
    // advanced above, so a kick or throw under way can still finish with the controls off.
    InputHub& in = *Game::Input;
    // 6. selection
    if (in.SelectThrow >= 0 && in.SelectThrow < 3 && Left(static_cast<ThrowKind>(in.SelectThrow)) > 0)
        Selected = static_cast<ThrowKind>(in.SelectThrow);
    if (in.NextThrow) Selected = NextKind(Selected, true);
    // 7.
    if (Reloading()) return;
    // 8.
    if (in.KickPressed || in.ThrowPressed || in.BreachPressed || (in.UsePressed && Peeking())) StandUp();
    // 9.
    if (in.PeekPressed) {
        // The peek key is a toggle. Kick, throw, breach and use have already ended a running peek
        // by this point, so their own conditions below are tested on a standing operator.
        if (Peeking())
            StandUp();
        else if (CanPeek())
            Peek();
    }
    // 10.
    if (in.ShoutPressed && Now() >= nextShout) Shout();
    // 11.
    if (in.BreachPressed && CanBreach()) Breach();
    // 12.
    if (in.UsePressed) {
        // One press of use does one thing, in this order: hostage, suspect, known trap, door. Trap
        // before door matters, because otherwise a door known to be trapped would be opened
        // instead of cut.
        if (NearHostage) {
            Trace::Event("action").Add("kind", "secure").Add("hostage", IndexIn(Game::Hostages, NearHostage));
            NearHostage->Secure();
        } else if (NearSuspect) {
            Trace::Event("action").Add("kind", "arrest").Add("hostile", IndexIn(Game::Enemies, NearSuspect));
            NearSuspect->Arrest();
        } else if (CanDisarm()) {
            StartDisarm();
        } else if (!Disarming() && NearDoor) {
            if (NearDoor->IsClosed())
                NearDoor->Open(at, false);
            else if (!NearDoor->Moving)
                NearDoor->Close();
        }
    }
    // 13.
    if (in.KickPressed && NearDoor && NearDoor->IsClosed() && kickT < 0) {
        // The press only starts the phase and remembers the door; the blow follows in step 2 of a
        // later call.
        kickT = 0;
        kickDoor = NearDoor;
        if (motor) motor->KickPhase = 0;
        if (Game::Audio) Game::Audio->Play(SoundId::Effort, at, 0.5f);
    }
    // 14.
    if (in.ThrowPressed && Left(Selected) > 0 && throwT < 0) {
        throwKind = Selected;
        // The stock is charged at the press, not at the release, so the count is already lower
        // while the arm swings. The kind is copied first because Selected may change on the next
        // line.
        throwables[static_cast<size_t>(throwKind)] -= 1;
        // Running out never switches to frags by itself. After the last smoke, with no flashes and
        // two frags left, the selection stays on the empty smoke.
        if (Left(Selected) == 0) Selected = NextKind(Selected, false);
        throwT = 0;
        throwReleased = false;
        if (motor) motor->ThrowPhase = 0;
        if (in.ThrowAimed) {
            // Direction and power are fixed here; moving the stick during the swing does not bend
            // the throw.
            throwDir = FlatDir(in.ThrowAim);
            throwPower = in.ThrowPower;
        } else {
            throwDir = AimDir();
            throwPower = QuickThrow;
        }
    }
}

// --- shout, breach ------------------------------------------------------------------------------

void PlayerController::Shout() {
    // Shouts are at least 1.2 s apart, whether or not somebody heard the last one.
    nextShout = Now() + 1.2f;
    glm::vec3 at = Position();
    if (Game::Audio) Game::Audio->Play(SoundId::Shout, at, 1);
    if (Game::Hud) Game::Hud->Callout(Loc::T("POLICE!  GET DOWN!", "경찰이다!  엎드려!"), Ui::Ink);
    int told = 0;
    for (size_t i = 0; i < Game::Enemies.size(); ++i) {
        EnemyBrain* e = Game::Enemies[i];
        // Only enemies who are still a threat, within reach on the ground plane and in line of
        // sight are told directly. The noise at the end is raised even when nobody was.
        if (!e || !e->Threat() || FlatDistance(e->Position(), at) > ShoutReach || !Sight(at, e->Position())) continue;
        ++told;
        e->Shouted(at);
    }
    Trace::Event("action").Add("kind", "shout").Add("at", at).Add("heard", told);
    Game::Noise(at, ShoutReach, NoiseKind::Voice);
}

void PlayerController::Breach() {
    // The check is repeated so that a direct call cannot take charges below zero or pass a null
    // door on to PlantCharge.
    if (!CanBreach()) return;
    charges -= 1;
    Trace::Event("action").Add("kind", "breach").Add("door", DoorIndex(NearDoor)).Add("charges", charges);
    if (Game::Fx) Game::Fx->PlantCharge(NearDoor, Position());
}

// --- the look under a door ----------------------------------------------------------------------

void PlayerController::Peek() {
    if (!CanPeek()) return;
    // The door is kept apart from NearDoor, which is looked up again on each call of Actions.
    peekDoor = NearDoor;
    peekT = 0;
    peekDoor->Peeked = true;
    // The lists are emptied at the start and not at the end, because EndPeek builds its report
    // from them.
    peekHostiles.clear();
    peekHostages.clear();
    if (motor) motor->Pose = BodyPose::Kneel;
    if (Game::Audio) Game::Audio->Play(SoundId::MagOut, Position(), 0.3f);
    Trace::Event("action").Add("kind", "peek").Add("door", DoorIndex(peekDoor));
}

void PlayerController::StepPeek(float dt) {
    peekT += dt;
    DoorController* door = peekDoor;
    // The dot product is a squared length, so 0.25 means the stick is over half deflection. The
    // first 0.3 s ignore it, so a stick still held from walking up does not end the peek at once.
    bool pushed = peekT > 0.3f && Game::Input && glm::dot(Game::Input->Move, Game::Input->Move) > 0.25f;
    if (pushed || !Alive() || !ControlsEnabled || !door || !door->IsClosed() || peekT >= PeekTime) {
        EndPeek();
        return;
    }
    // The view fades in between 0.35 and 0.6 s and fades out over the last 0.25 s. At 0.475 s the
    // first factor is 0.5, the least at which anything is noticed below.
    float amount = Clamp01((peekT - 0.35f) * 4) * Clamp01((PeekTime - peekT) * 4);
    glm::vec3 dir = door->ClosedRight();
    // ClosedRight may point to either side. A negative dot product means it points back at the
    // operator, so it is turned to look into the far room.
    if (glm::dot(dir, door->Doorway() - Position()) < 0) dir = -dir;   // through the door
    glm::vec3 eye = door->Doorway() + dir * 0.12f;
    if (Game::Vision) Game::Vision->SetPeek(Plan(eye), Plan(dir), amount);
    if (amount < 0.5f) return;
    if (door->Trapped) door->RevealTrap();
    if (!Game::Vision) return;
    for (EnemyBrain* e : Game::Enemies) {
        if (!e || !e->Alive() || !Game::Vision->PeekSees(e->Position() + Up * 0.5f)) continue;
        e->Spot();
        // Spot is repeated on every frame of sight, but the list takes each enemy once, so the
        // reported number counts people and not frames.
        if (std::find(peekHostiles.begin(), peekHostiles.end(), e) == peekHostiles.end()) peekHostiles.push_back(e);
    }
    for (HostageBrain* h : Game::Hostages) {
        if (!h || !h->Alive() || h->Secured() || !Game::Vision->PeekSees(h->Position() + Up * 0.5f)) continue;
        if (std::find(peekHostages.begin(), peekHostages.end(), h) == peekHostages.end()) peekHostages.push_back(h);
    }
}

void PlayerController::EndPeek() {
    // Time and door are copied first because peekT is reset before the report is decided.
    float lasted = peekT;
    DoorController* door = peekDoor;
    peekT = -1;
    if (motor) motor->Pose = BodyPose::Stand;
    // A peek shorter than 0.6 s, the moment the view is fully faded in, ends without a callout or
    // a trace.
    if (lasted >= 0.6f && Alive()) {
        std::string report = PeekReport();
        bool trap = door && door->TrapKnown;
        if (Game::Hud) Game::Hud->Callout(report, trap ? Ui::Danger : Ui::Ink);
        Trace::Event("peek")
            .Add("door", DoorIndex(door))
            .Add("trap", trap)
            .Add("hostiles", static_cast<int>(peekHostiles.size()))
            .Add("hostages", static_cast<int>(peekHostages.size()));
    }
    // Cleared last: PeekReport still reads peekDoor for the trap line.
    peekDoor = nullptr;
}

std::string PlayerController::PeekReport() const {
    std::vector<std::string> parts;
    if (peekDoor && peekDoor->TrapKnown) parts.push_back(Loc::T("TRAP ON THE DOOR", "문에 부비트랩"));
    auto hostiles = static_cast<int>(peekHostiles.size());
    auto hostages = static_cast<int>(peekHostages.size());
    if (hostiles > 0)
        parts.push_back(hostiles == 1 ? Loc::F("{0} HOSTILE", "적 {0}명", hostiles)
                                      : Loc::F("{0} HOSTILES", "적 {0}명", hostiles));
    if (hostages > 0)
        parts.push_back(hostages == 1 ? Loc::F("{0} HOSTAGE", "인질 {0}명", hostages)
                                      : Loc::F("{0} HOSTAGES", "인질 {0}명", hostages));
    if (parts.empty()) return Loc::T("NOTHING IN VIEW", "보이는 것 없음");
    // Parts are joined in a fixed order, trap first, with a separator only between them; one part
    // alone gets none.
    std::string out = parts[0];
    for (size_t i = 1; i < parts.size(); ++i) out += "  ·  " + parts[i];
    return out;
}

// --- cutting a trap -----------------------------------------------------------------------------

void PlayerController::StartDisarm() {
    // There is no check here: the caller must have passed CanDisarm, which guarantees a closed
    // NearDoor with a known trap.
    disarmDoor = NearDoor;
    disarmT = 0;
    if (motor) motor->Pose = BodyPose::Kneel;
    if (Game::Audio) Game::Audio->Play(SoundId::Effort, Position(), 0.3f);
    Trace::Event("action").Add("kind", "disarm").Add("door", DoorIndex(disarmDoor));
}

void PlayerController::StepDisarm(float dt) {
    float before = disarmT;
    disarmT += dt / DisarmTime;
    DoorController* door = disarmDoor;
    // The fraction is turned back into seconds for the same 0.3 s grace that the peek gives a held
    // stick.
    bool pushed = before * DisarmTime > 0.3f && Game::Input && glm::dot(Game::Input->Move, Game::Input->Move) > 0.25f;
    // Abort wins over completion: if the stick is pushed on the frame that reaches 1, the trap
    // stays. A trap that is gone by other means also ends the work.
    bool abort = pushed || !Alive() || !ControlsEnabled || !door || !door->IsClosed() || !door->Trapped;
    if (!abort && disarmT < 1) return;
    if (!abort) {
        door->Disarm();
        if (Game::Audio) Game::Audio->Play(SoundId::PinPull, door->Doorway(), 0.7f);
        if (Game::Flow) Game::Flow->OnTrapDisarmed(door);
    }
    // Finished and aborted work share this cleanup, so the operator stands up either way.
    disarmDoor = nullptr;
    disarmT = -1;
    if (motor) motor->Pose = BodyPose::Stand;
}

void PlayerController::StandUp() {
    if (Peeking()) EndPeek();
    // Partial work on a trap is dropped, not saved; the next attempt starts from 0.
    if (Disarming()) {
        disarmT = -1;
        disarmDoor = nullptr;
        if (motor) motor->Pose = BodyPose::Stand;
    }
}

void PlayerController::ShowLaser(bool on) {
    if (!laser) return;
    // The component, its line and its dot are switched together, as the last two may be missing
    // and do not follow by themselves here.
    laser->SetEnabled(on);
    if (laser->line) laser->line->SetEnabled(on);
    if (laser->dot) laser->dot->SetActive(on);
}
