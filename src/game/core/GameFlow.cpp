/*
 * Runs a mission from house setup to debrief as a set of flags, clocks and coroutine sequences.
 * Begin prepares the round and either waits at the title or deploys at once; the deploy sequence
 * sets playing, which opens the clocks in Update and most event reports. Reports raise counters,
 * and CheckComplete compares those with the totals. Ending by clearance or by death passes through
 * the ending flag, so the first outcome stands and one EndSequence shows the debrief. Mission
 * clocks use scaled time, while bullet time, hit-stops and end delays use real time.
 */
#include "game/core/GameFlow.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Noise.h"
#include "engine/core/Random.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Time.h"
#include "game/actors/EnemyBrain.h"
#include "game/actors/HostageBrain.h"
#include "game/actors/PlayerController.h"
#include "game/core/Game.h"
#include "game/core/Round.h"
#include "game/core/SceneFlow.h"
#include "game/core/Settings.h"
#include "game/core/Spawner.h"
#include "game/presentation/AndroidHaptics.h"
#include "game/presentation/AudioDirector.h"
#include "game/presentation/CameraRig.h"
#include "game/presentation/Hud.h"
#include "game/presentation/InputHub.h"
#include "game/presentation/Ui.h"
#include "game/progression/Loc.h"
#include "game/progression/MissionCatalog.h"
#include "game/world/DoorController.h"
#include "game/world/MapRuntime.h"
#include "game/world/RoomTracker.h"
#include "game/world/VisionSystem.h"
#include "game/world/WallCutSystem.h"

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

/// The room light texture, shared across missions and replaced at each mission start.
std::unique_ptr<Texture>& RoomLights() {
    static std::unique_ptr<Texture> texture;
    return texture;
}

void PlayUi(SoundId id, float volume) {
    if (Game::Audio) Game::Audio->PlayUi(id, volume);
}
}   // namespace

// ---- begin -----------------------------------------------------------------------------

void GameFlow::Begin() {
    MapRuntime* map = Game::Map;
    QB_ASSERT(map, "the mission flow begins without a map");
    if (!map) return;

    // The flow keeps a pointer to a round it does not own. The leading :: is needed because the
    // accessor GameFlow::Round() hides the class name inside member functions.
    round = &::Round::For(map->mapId);
    round->Fit(*map);
    round->RollLights(*map);
    ApplyRoomLights();

    std::vector<int32_t> traps = round->RollTraps(*map, Settings::Difficulty());
    for (int32_t index : traps)
        if (index >= 0 && static_cast<size_t>(index) < map->doors.size() && map->doors[index]) map->doors[index]->Arm();
    trapsDealt = static_cast<int>(traps.size());
    if (trapsDealt > 0) QB_INFO("Round", "traps on {} doors", trapsDealt);

    Shader::SetGlobalFloat("_QB_Blackout", 0);
    if (round->situation == Situation::Blackout) {
        // A generator seeded from the round with its own offset keeps this draw apart from the
        // reinforcement wave's. A draw of 0.5 puts the cut at 25 + 22.5 = 47.5 s of mission time.
        Rng g(::Round::Offset(round->seed, 31));
        powerCutAt = 25 + 45 * static_cast<float>(g.NextDouble());
    }

    Spawner::SpawnAll(*map, Game::Assets, *round);
    // Counted after spawning, because this is the number CheckComplete waits for; Reinforce later
    // adds its wave to it.
    hostilesTotal = static_cast<int>(Game::Enemies.size());

    if (Game::Rooms) {
        Game::Rooms->RoomCleared.Add(this, &GameFlow::OnRoomCleared);
        Game::Rooms->RoomCompromised.Add(this, &GameFlow::OnRoomCompromised);
    }

    // The title view shows the whole house: everything revealed, walls up, roof on. DeploySequence
    // undoes the last three of these settings, so a change here needs its counterpart there.
    if (map->bakeOnly) map->bakeOnly->SetActive(false);
    if (Game::Vision) Game::Vision->RevealAll = 1;
    if (Game::Walls) Game::Walls->ForceUp = true;
    if (map->roofVisual) map->roofVisual->SetActive(true);

    Node* hudNode = GetScene().CreateNode("Hud");
    Game::Hud = hudNode->AddComponent<::Hud>();
    Game::Hud->Build();

    // Both flags are static and outlive the scene. Clearing the two together makes the skip good
    // for one start, so a later load without a new request shows the title.
    if (quickRestart || SceneFlow::FromLobby) {
        quickRestart = false;
        SceneFlow::FromLobby = false;
        Game::Hud->HideTitle();
        Deploy();
    } else {
        Game::Hud->ShowTitle();
    }
}

std::vector<uint8_t> GameFlow::RoomLightTexels(const MapRuntime& map, const ::Round* r) {
    const int w = map.gridW, h = map.gridH;
    // Two bytes per cell. Clamping at zero keeps a negative product from turning into a huge
    // size_t.
    std::vector<uint8_t> texels(static_cast<size_t>(std::max(0, w * h)) * 2, 0);
    const auto rooms = static_cast<int>(map.rooms.size());
    for (int i = 0; i < w * h; ++i) {
        // A cell beyond the end of roomGrid reads as room 0, which counts as outdoors below. That
        // test also stops a room number past the list from indexing map.rooms.
        int room = static_cast<size_t>(i) < map.roomGrid.size() ? map.roomGrid[i] : 0;
        bool outdoor = room == 0 || room >= rooms || map.rooms[room].outdoor;
        bool lit = true;
        // Without a lit list the rooms all count as lit; with one, a room past its end counts as
        // dark.
        if (r && r->lit) lit = room < static_cast<int>(r->lit->size()) && (*r->lit)[room];
        // The first channel is the light level, the second marks lit indoor cells. Outdoors gives
        // (255, 0) whatever the lit list says, a lit room (255, 255) and a dark room (46, 0).
        texels[2 * i] = outdoor || lit ? 255 : 46;
        texels[2 * i + 1] = !outdoor && lit ? 255 : 0;
    }
    return texels;
}

void GameFlow::ApplyRoomLights() {
    const MapRuntime& map = *Game::Map;
    // Shader globals outlast a mission, so a map without a grid has to switch the effect off
    // explicitly or it would inherit the previous map's lighting.
    if (map.gridW <= 0 || map.gridH <= 0 || map.roomGrid.empty()) {
        Shader::SetGlobalFloat("_QB_RoomLightOn", 0);
        return;
    }
    auto& texture = RoomLights();
    // The assignment frees the previous mission's texture, so the shader global must be pointed at
    // the new one below before anything is drawn.
    texture = std::make_unique<Texture>(map.gridW, map.gridH, TextureFormat::RG8, false, "RoomLights");
    texture->filter = FilterMode::Bilinear;
    texture->wrap = WrapMode::Clamp;
    texture->SetPixelData(RoomLightTexels(map, round));
    texture->Apply();
    Shader::SetGlobalTexture("_QB_RoomLightTex", texture.get());
    float sx = map.gridW * map.cellSize, sz = map.gridH * map.cellSize;
    // Scale in the first two components, offset in the last two, so that world position × scale +
    // offset runs from 0 to 1 across the grid. With 40 cells of 0.25 and an origin of −5, the
    // scale is 0.1 and the offset 0.5: x = −5 maps to 0 and x = 5 to 1. The y of gridOrigin holds
    // the world z.
    Shader::SetGlobalVector("_QB_RoomLightST", {1 / sx, 1 / sz, -map.gridOrigin.x / sx, -map.gridOrigin.y / sz});
    Shader::SetGlobalColor("_QB_RoomFill", {0.19f, 0.175f, 0.15f, 0});
    Shader::SetGlobalFloat("_QB_RoomLightOn", 1);
}

// ---- deploy ----------------------------------------------------------------------------

void GameFlow::Deploy() {
    // Begin may deploy directly and the title button may call this too; the latch keeps a second
    // call from starting another reveal.
    if (deployed) return;
    deployed = true;
    StartSequence(DeploySequence());
}

std::string GameFlow::RoundLines(const ::Round& r, int traps) {
    // An unshuffled round returns before the trap line as well, so traps on it go unmentioned.
    // Otherwise the text opens with one line break and each entry adds its own, which leaves a
    // blank line between the brief and the first entry.
    if (!r.shuffled) return {};
    // Appended piece by piece: "literal" + std::string&& trips a false -Wrestrict in GCC 12 at -O3.
    std::string text = "\n";
    if (r.daily) {
        text += "\n";
        text +=
            Loc::T("TODAY'S OPERATION  /  first clear today pays double", "오늘의 작전  /  오늘 첫 클리어 보상 2배");
    }
    if (r.situation != Situation::Standard) {
        text += "\n";
        text += r.SituationName();
        text += "  /  ";
        text += r.SituationLine();
    }
    if (r.bonus != BonusGoal::None) {
        text += "\n";
        text += Loc::T("BONUS  ", "보너스  ");
        text += r.BonusName(Game::Map);
        text += "  +";
        text += std::to_string(r.BonusCredits());
    }
    if (traps > 0) {
        text += "\n";
        text += Loc::F("BOOBY TRAPS  /  reported on {0} doors, look under them",
                       "부비트랩  /  문 {0}곳 의심, 카메라로 확인", traps);
    }
    return text;
}

Sequence GameFlow::DeploySequence() {
    if (Game::Hud) Game::Hud->HideTitle();
    PlayUi(SoundId::UiConfirm, 1);
    if (Game::Cam) Game::Cam->MenuMode = false;

    MapRuntime* map = Game::Map;
    if (!LaunchSwitches::Clean() && Game::Hud && map) {
        std::string brief;
        if (auto catalog = MissionCatalog::Load())
            if (const MissionInfo* m = catalog->Find(map->mapId)) brief = m->Brief();
        Game::Hud->MissionCard(map->displayName, brief + (round ? RoundLines(*round, trapsDealt) : std::string()));
    }

    float t = 0;
    while (t < 1) {
        // Unscaled time makes the reveal last 1.1 real seconds at any time scale. The smoothstep
        // eases both ends: at t = 0.25, s is 0.1875 − 0.03125 ≈ 0.16, so RevealAll is still about
        // 0.84. Clamping matters on the last frame, where t can pass 1.
        t += Time::unscaledDeltaTime / 1.1f;
        float c = Clamp01(t);
        float s = 3 * c * c - 2 * c * c * c;
        if (Game::Vision) Game::Vision->RevealAll = 1 - s;
        co_await NextFrame();
    }
    if (Game::Vision) Game::Vision->RevealAll = 0;
    if (Game::Walls) Game::Walls->ForceUp = false;
    if (map && map->roofVisual) map->roofVisual->SetActive(false);
    if (Game::Hud) Game::Hud->ShowGameplay();
    if (Game::Player) Game::Player->ControlsEnabled = true;
    // Set last, so shots and room reports during the reveal are ignored and the mission clock
    // starts at the handover of control.
    playing = true;
}

// ---- per frame -------------------------------------------------------------------------

void GameFlow::Update() {
    // Being downed clears playing, so these clocks hold during the revive offer as they do in a
    // pause. The delta is scaled: one real second of bullet time advances them by 0.3 s.
    if (playing && !paused) {
        float dt = Time::deltaTime;
        elapsed += dt;
        if (hostageClock > 0) TickHostageClock(dt);
        TickPower(dt);
        if (reinforceAt > 0 && reinforceAt <= elapsed) {
            // Disarmed before the call so that the wave comes once.
            reinforceAt = -1;
            Reinforce();
        }
        // The event reports check completion too; this poll picks up conditions that became true
        // without a report. Hunt is rarer, about every 2 s at 60 frames per second.
        if (Time::frameCount % 20 == 0) CheckComplete();
        if (Time::frameCount % 120 == 0) Hunt();
    }
    // Stands outside the playing test because the deadline is in unscaled time and can pass during
    // a pause or while downed. In a pause the scale stays at 0 and SetPaused picks the right one
    // on resuming.
    if (bulletUntil > 0 && Time::unscaledTime >= bulletUntil) {
        bulletUntil = -1;
        if (!paused) Time::SetTimeScale(1);
        if (Game::Audio) Game::Audio->slow = false;
    }
    if (Game::Input && Game::Input->PausePressed && playing) SetPaused(!paused);
    // the revive offer's button answers Use too, for keys and pads
    if (downed && Game::Input && Game::Input->UsePressed) Revive();
}

void GameFlow::OnShotsFired() {
    // Shots before play return without setting the latch, so the first shot in play still starts
    // the situation. Later shots can't restart the clock or postpone the wave.
    if (shotsFired || !playing) return;
    shotsFired = true;
    if (!round) return;
    if (round->situation == Situation::HostageClock) hostageClock = ::Round::ClockSeconds();
    if (round->situation == Situation::Reinforcements) reinforceAt = elapsed + ::Round::ReinforceDelay();
}

void GameFlow::TickHostageClock(float dt) {
    bool waiting = false, threat = false;
    for (HostageBrain* h : Game::Hostages)
        if (h && h->Alive() && !h->Secured()) waiting = true;
    for (EnemyBrain* e : Game::Enemies)
        if (e && e->Threat()) threat = true;
    // The clock can't be restarted after this, because OnShotsFired is latched by the shot that
    // started it.
    if (!waiting || !threat) {
        hostageClock = -1;   // for good: nothing waits, or nothing threatens
        return;
    }
    hostageClock -= dt;
    if (hostageClock > 0) return;
    // Cleared before the executions, which call back into this object while the loop is running.
    hostageClock = -1;
    // Executing reports each loss back here; the list is only appended to, so read it by index.
    for (size_t i = 0; i < Game::Hostages.size(); ++i) {
        HostageBrain* h = Game::Hostages[i];
        if (h && h->Alive() && !h->Secured()) h->Execute();
    }
}

void GameFlow::TickPower(float dt) {
    // powerBackAt doubles as the "power is out" state: it is set at the cut and cleared at the
    // return, and the target darkness follows it. A cut at 30 s reaches full darkness at about
    // 31.1 s and ends at 70 s.
    if (powerCutAt > 0 && powerCutAt <= elapsed) {
        powerCutAt = -1;
        powerBackAt = elapsed + 40;
        PlayUi(SoundId::Stinger, 0.9f);
        Banner(Loc::T("POWER CUT", "정전"), Loc::T("Weapon light only.", "무기 라이트만 남았다."), 2);
        QB_INFO("Flow", "power cut at {:.1f}s", elapsed);
    } else if (powerBackAt > 0 && elapsed >= powerBackAt) {
        powerBackAt = -1;
        Banner(Loc::T("POWER BACK", "전력 복구"), "", 1.4f);
    }
    float target = powerBackAt > 0 ? 1.0f : 0.0f;
    // Exact: the move below lands on the target, and a level left a hair short of full
    // darkness would keep the lights flickering for the whole blackout.
    if (dark == target) return;
    dark = target > dark ? std::min(target, dark + dt / 1.1f) : std::max(target, dark - dt / 1.1f);
    float value = dark;
    // Partway through a fade, noise peaks invert the level sent to the shader, so 0.8 shows
    // briefly as 0.2. The stored level is untouched, which keeps PowerOut and Visibility from
    // flickering along.
    if (dark > 0 && dark < 1 && Noise::Perlin(static_cast<float>(Time::time) * 19, 0.37f) > 0.58f) value = 1 - dark;
    Shader::SetGlobalFloat("_QB_Blackout", value);
}

// ---- reinforcements --------------------------------------------------------------------

void GameFlow::Reinforce() {
    MapRuntime* map = Game::Map;
    if (!map || map->reinforce.empty() || !Game::Player || !round) return;
    int n = ::Round::ReinforceCount();
    // The whole wave is counted before its first member appears. Arrivals are 2.5 s apart, and
    // counting them one by one would let CheckComplete end the mission between two of them.
    hostilesTotal += n;
    StartSequence(ReinforcementWave(n));
    QB_INFO("Flow", "reinforcements x{} at {:.1f}s", n, elapsed);
    PlayUi(SoundId::Stinger, 0.8f);
    Banner(Loc::T("REINFORCEMENTS", "증원 도착"), Loc::T("More hostiles are coming in.", "적이 더 들어오고 있다."),
           2.4f);
}

Sequence GameFlow::ReinforcementWave(int count) {
    Rng g(::Round::Offset(round->seed, 7919));
    for (int i = 0; i < count; ++i) {
        if (!playing || !Game::Player || !Game::Map) co_return;
        const MapRuntime& map = *Game::Map;
        // The draws sit in separate statements to fix their order. Reordering them, or adding one
        // in between, changes the wave a given seed produces.
        auto u1 = static_cast<float>(g.NextDouble());
        auto u2 = static_cast<float>(g.NextDouble());
        // Entries are used in turn: with three of them, the fourth arrival uses the first again.
        // The modulo needs a non-empty list, which Reinforce checks before starting the sequence.
        glm::vec3 entry = map.reinforce[static_cast<size_t>(i) % map.reinforce.size()];
        glm::vec3 at = Open(map, entry);
        // Aims near the operator, up to about 2 units off on each axis; a draw of 0.75 gives +1.
        glm::vec3 toward = Game::Player->Position() + glm::vec3(4 * u1 - 2, 0, 4 * u2 - 2);
        double u3 = g.NextDouble();
        EnemySpawn spawn;
        spawn.pos = at;
        // With x as the first argument, yaw is 0 along +z and 90 along +x.
        spawn.yaw = glm::degrees(std::atan2(toward.x - at.x, toward.z - at.z));
        // One draw picks the weapon: half rifles, three tenths shotguns, the rest pistols. A draw
        // of 0.6 gives a shotgun.
        spawn.kind = u3 < 0.5 ? EnemyKind::Rifle : u3 < 0.8 ? EnemyKind::Shotgun : EnemyKind::Pistol;
        spawn.post = EnemyPost::Stand;
        spawn.look = g.Next(5);
        Spawner::SpawnReinforcement(spawn, Game::Assets, toward);
        co_await Seconds(2.5f);
    }
}

glm::vec3 GameFlow::Open(const MapRuntime& map, glm::vec3 p) {
    MapRuntime::Cell c = map.CellOf(p);
    for (int k = 0; k <= 8; ++k)
        for (int dz = -k; dz <= k; ++dz)
            for (int dx = -k; dx <= k; ++dx) {
                // Skips the inside of the square, which smaller rings have already tried: at k =
                // 2, 16 of the 25 cells remain. Distance is by ring, so within one ring a corner
                // can win over a straight neighbour that is closer.
                if (std::max(std::abs(dx), std::abs(dz)) != k) continue;
                if (map.Walkable(c.x + dx, c.z + dz)) return map.CellCenter(c.x + dx, c.z + dz);
            }
    return p;
}

// ---- completion ------------------------------------------------------------------------

void GameFlow::CheckComplete() {
    if (ending || !playing || hostilesDown < hostilesTotal) return;
    if (!Game::Rooms || Game::Rooms->ClearedCount() < Game::Rooms->IndoorCount()) return;
    // A lost hostage counts as resolved, so the mission can still end as Cleared with losses.
    if (hostagesSafe + hostagesLost < static_cast<int>(Game::Hostages.size())) return;
    // Both flags change before anything else happens, so further reports can't complete the
    // mission twice and OnPlayerDown can't replace the result during the closing delay.
    playing = false;
    ending = true;
    result = MissionResult::Cleared;
    if (Game::Player) Game::Player->ControlsEnabled = false;
    PlayUi(SoundId::RadioHouseClear, 1);
    Banner(Loc::T("HOUSE CLEAR", "소탕 완료"), "", 2.6f);
    StartSequence(EndSequence(2.4f));
}

void GameFlow::Hunt() {
    if (!Game::Player || hostilesDown >= hostilesTotal || !Game::Rooms) return;
    // Once the indoor rooms are all cleared and hostiles remain, those not yet engaged are sent to
    // where the operator stands now. Repeated calls refresh that position, so the player needn't
    // search for stragglers.
    if (Game::Rooms->ClearedCount() < Game::Rooms->IndoorCount()) return;
    glm::vec3 target = Game::Player->Position();
    for (size_t i = 0; i < Game::Enemies.size(); ++i) {
        EnemyBrain* e = Game::Enemies[i];
        if (e && e->Threat() && !e->Engaged()) e->Reinforce(target);
    }
}

// ---- event reports ---------------------------------------------------------------------

void GameFlow::Haptic(int ms, int amplitude) const {
    if (Settings::Haptics()) AndroidHaptics::Play(ms, amplitude);
}

void GameFlow::Banner(const std::string& head, const std::string& sub, float seconds) const {
    if (Game::Hud) Game::Hud->Banner(head, sub, seconds);
}

void GameFlow::OnRoomCleared(int room) {
    if (!playing) return;
    PlayUi(SoundId::RadioClear, 0.8f);
    if (Game::Hud && Game::Map && room >= 0 && static_cast<size_t>(room) < Game::Map->rooms.size())
        Game::Hud->RoomCallout(Loc::Room(Game::Map->rooms[room]), true);
    CheckComplete();
}

void GameFlow::OnRoomCompromised(int room) {
    if (!playing) return;
    if (Game::Hud && Game::Map && room >= 0 && static_cast<size_t>(room) < Game::Map->rooms.size())
        Game::Hud->RoomCallout(Loc::Room(Game::Map->rooms[room]), false);
}

void GameFlow::OnEnemyDown(EnemyBrain* /*enemy*/) {
    ++hostilesDown;
    Haptic(18, 110);
    if (Game::Hud) Game::Hud->HostileDown();
    // The counter is raised first so that the last kill sees itself: 5 of 5 gets the long beat at
    // 0.2 speed, 4 of 5 the short one. A wave not yet announced isn't in the total, so the kill
    // before it can get the long beat too.
    if (hostilesDown >= hostilesTotal)
        StartSequence(TimeBeat(0.2f, 0.75f));
    else
        StartSequence(TimeBeat(0.45f, 0.09f));
    CheckComplete();
}

void GameFlow::OnEnemySurrendered(EnemyBrain* /*enemy*/) {
    // Surrender changes no counter; the suspect keeps the mission open until an arrest or a kill
    // is reported.
    if (Game::Hud)
        Game::Hud->Callout(Loc::T("SUSPECT SURRENDERING  ·  CUFF HIM", "용의자 투항  ·  체포하세요"), Ui::Clear);
}

void GameFlow::OnEnemyArrested(EnemyBrain* /*enemy*/) {
    // An arrest counts as a hostile down for completion and is also tallied separately. Unlike a
    // kill, it starts no slow-motion beat.
    ++hostilesDown;
    ++arrests;
    Haptic(18, 110);
    Banner(Loc::T("SUSPECT ARRESTED", "용의자 체포"), "", 1.6f);
    CheckComplete();
}

void GameFlow::OnExcessiveForce(EnemyBrain* /*enemy*/) {
    ++excessiveForce;
    Banner(Loc::T("EXCESSIVE FORCE", "과잉 진압"), Loc::T("He had already surrendered.", "이미 투항한 용의자였습니다."),
           2.2f);
}

void GameFlow::OnHostageSecured(HostageBrain* /*hostage*/) {
    ++hostagesSafe;
    Banner(Loc::T("HOSTAGE SECURED", "인질 확보"), "", 1.8f);
    CheckComplete();
}

void GameFlow::OnHostageLost(HostageBrain* /*hostage*/, bool byPlayer, bool clock) {
    ++hostagesLost;
    std::string sub = byPlayer ? Loc::T("Check your fire.", "오인 사격에 주의하세요.")
                      : clock  ? Loc::T("The clock ran out.", "시간이 다 됐다.")
                               : std::string();
    Banner(Loc::T("HOSTAGE KILLED", "인질 사망"), sub, 2.4f);
    CheckComplete();
}

void GameFlow::OnTrapDisarmed(DoorController* /*door*/) {
    ++trapsDisarmed;
    Haptic(18, 110);
    if (Game::Hud) Game::Hud->Callout(Loc::T("TRAP DISARMED", "부비트랩 해체"), Ui::Clear);
}

void GameFlow::OnTrapSprung(DoorController* /*door*/) { ++trapsSprung; }

// ---- time ------------------------------------------------------------------------------

bool GameFlow::BulletTime() const { return Time::unscaledTime < bulletUntil; }

float GameFlow::Visibility() const {
    // Losing power takes a quarter off the room's light: 0.4 becomes 0.3. It applies once the fade
    // passes half, roughly 0.55 s after the cut. Without a room tracker the light of room 0 is
    // used.
    float factor = PowerOut() ? 0.75f : 1.0f;
    if (!round) return factor;
    return round->LightAt(Game::Rooms ? Game::Rooms->PlayerRoom() : 0) * factor;
}

Sequence GameFlow::TimeBeat(float scale, float seconds) {
    if (paused) co_return;
    // The minimum keeps a hit-stop from speeding up bullet time: a 0.45 beat runs at 0.3 there,
    // while a 0.2 beat stays at 0.2.
    Time::SetTimeScale(std::min(scale, BaseScale()));
    co_await RealSeconds(seconds);
    // The base scale is read again because bullet time may have begun or ended during the wait. A
    // pause opened meanwhile keeps its scale of 0.
    if (!paused) Time::SetTimeScale(BaseScale());
}

void GameFlow::StartBulletTime(float seconds) {
    if (paused || !playing) return;
    // A repeated call replaces the deadline and doesn't add to it: 3 s started at 100 and again at
    // 102 ends at 105. The sound below plays on entry, not on such an extension.
    bulletUntil = Time::unscaledTime + seconds;
    Time::SetTimeScale(BulletScale);
    if (Game::Audio) {
        if (!Game::Audio->slow) Game::Audio->PlayUi(SoundId::Effort, 0.9f);
        Game::Audio->slow = true;
    }
}

void GameFlow::SetPaused(bool value) {
    if (value) {
        if (downed) return;
        paused = true;
        Time::SetTimeScale(0);
    } else {
        paused = false;
        // The fixed step follows the scale: a bullet time that ran out during the pause
        // would otherwise leave physics stepping at 0.006 s.
        Time::SetTimeScale(BulletTime() ? BulletScale : 1.0f);
    }
    AudioDirector::SetPaused(value);
    if (Game::Hud) Game::Hud->ShowPause(value);
}

void GameFlow::OnApplicationPause(bool goingBack) {
    // Returning to the foreground does not resume; the player has to leave the pause.
    if (goingBack && playing && !paused) SetPaused(true);
}

// ---- down, revive, end -----------------------------------------------------------------

void GameFlow::OnOperatorDowned() {
    playing = false;
    downed = true;
    // Spent when the offer is made, not when it is accepted, so OffersRevive stays false
    // afterwards even if the player gives up.
    reviveSpent = true;
    if (Game::Audio) Game::Audio->deafen = std::max(Game::Audio->deafen, 1.0f);
    Haptic(60, 230);
    if (Game::Hud) Game::Hud->ShowRevive();
}

void GameFlow::Revive() {
    if (!downed) return;
    downed = false;
    playing = true;
    PlayerController* op = Game::Player;
    if (op) {
        op->Revive(50);
        glm::vec3 at = op->Position();
        for (size_t i = 0; i < Game::Enemies.size(); ++i) {
            EnemyBrain* e = Game::Enemies[i];
            // Gives the revived operator breathing space: threats within 6 units and in line of
            // sight are stunned for 2.5 s. Without a vision system the sight test is skipped and
            // distance alone decides.
            if (!e || !e->Threat() || glm::distance(e->Position(), at) > 6) continue;
            glm::vec3 p = e->Position();
            if (Game::Vision && !Game::Vision->LineOfSight({at.x, at.z}, {p.x, p.z})) continue;
            e->Stun(2.5f, at);
        }
    }
    if (Game::Hud) {
        Game::Hud->HideRevive();
        Game::Hud->ShowGameplay();
    }
    Banner(Loc::T("BACK IN THE FIGHT", "다시 일어섰다"), "", 1.6f);
}

void GameFlow::GiveUp() {
    if (!downed) return;
    downed = false;
    playing = true;
    if (Game::Hud) Game::Hud->HideRevive();
    if (Game::Player) Game::Player->FinishDown();
}

void GameFlow::OnPlayerDown() {
    // After a clearance the operator's death no longer counts, even during the 2.4 s before the
    // debrief.
    if (ending) return;
    ending = true;
    playing = false;
    result = MissionResult::OperatorDown;
    StartSequence(EndSequence(1.8f));
}

Sequence GameFlow::EndSequence(float delay) {
    QB_INFO("Flow", "mission {} in {:.1f}s", MissionResultName(result), elapsed);
    // Waits in real time, so a hit-stop or bullet time from the final moment doesn't stretch the
    // delay. The scale is restored before the debrief opens.
    co_await RealSeconds(delay);
    Time::SetTimeScale(1);
    if (Game::Hud) Game::Hud->ShowDebrief();
}

void GameFlow::Restart() {
    // The reload replaces this component, so the request travels in a static flag that the next
    // Begin reads and clears.
    quickRestart = true;
    // The fixed step goes back with the scale: a restart from a paused bullet time would
    // otherwise leave physics stepping at 0.006 s for the whole next mission.
    Time::SetTimeScale(1);
    AudioDirector::SetPaused(false);
    AudioDirector::SetMasterVolume(1);
    SceneManager::Reload();
}

void GameFlow::ToLobby() {
    paused = false;
    if (Game::Hud) Game::Hud->ShowPause(false);
    SceneFlow::ToLobby();
}
