#pragma once
// The mission's referee. Created by the bootstrap, it sets the house up for the round being
// played (lights, traps, timed situations, spawns), shows the title, runs the deployment
// reveal, counts what happens during play, drives the blackout, the hostage clock and the
// reinforcements, owns game time (pause, bullet time, hit-stops), handles the operator going
// down and being revived, decides when the mission is over and hands the counts to the
// debrief. Other systems report to it through the On… methods; the HUD reads its properties.
//
//   Title → Deploying (reveal) → Playing → Ending → Debrief
//                                Playing → Downed → Playing (one revive) or Ending
#include <cstdint>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "game/core/MissionResult.h"

class Round;
class MapRuntime;
class EnemyBrain;
class HostageBrain;
class DoorController;

class GameFlow final : public Component {
public:
    static constexpr float BulletScale = 0.3f;   ///< time scale in bullet time

    void Update() override;
    void OnApplicationPause(bool paused) override;   ///< going to the background pauses

    // from the bootstrap
    void Begin();
    // from the HUD
    void Deploy();   ///< the title's deploy button; once per scene
    void SetPaused(bool value);
    void Revive();    ///< only while Downed
    void GiveUp();    ///< only while Downed
    void Restart();   ///< the same round again, skipping the title
    void ToLobby();
    // event reports
    void OnShotsFired();   ///< the first gunshot or explosion starts the timed situations
    void OnRoomCleared(int room);
    void OnRoomCompromised(int room);
    void OnEnemyDown(EnemyBrain* enemy);
    void OnEnemySurrendered(EnemyBrain* enemy);
    void OnEnemyArrested(EnemyBrain* enemy);
    void OnExcessiveForce(EnemyBrain* enemy);
    void OnHostageSecured(HostageBrain* hostage);
    void OnHostageLost(HostageBrain* hostage, bool byPlayer, bool clock);
    void OnTrapDisarmed(DoorController* door);
    void OnTrapSprung(DoorController* door);
    void OnOperatorDowned();
    void OnPlayerDown();
    // time control
    void StartBulletTime(float seconds);   ///< refused while paused or not playing
    /// Brings a reinforcements round's wave forward to now (benchmarks); nothing in other
    /// rounds, before play or once the wave has come.
    void ReinforceNow();
    /// Completion: every hostile down, every indoor room cleared, every hostage resolved.
    void CheckComplete();

    /// The nearest walkable cell centre around p's cell, in square rings of radius 0 to 8
    /// (rows outer, columns inner, border cells only); p itself when none is walkable.
    static glm::vec3 Open(const MapRuntime& map, glm::vec3 p);
    /// The round's extra lines on the mission card; empty for an unshuffled round.
    static std::string RoundLines(const ::Round& round, int trapsDealt);
    /// The two 8-bit channels of the room light texture, cell by cell (x + z × gridW).
    static std::vector<uint8_t> RoomLightTexels(const MapRuntime& map, const ::Round* round);

    // read properties
    bool Playing() const { return playing; }
    bool Deployed() const { return deployed; }
    bool Paused() const { return paused; }
    float Elapsed() const { return elapsed; }   ///< s of mission time
    MissionResult Result() const { return result; }
    int HostilesTotal() const { return hostilesTotal; }   ///< spawned plus reinforcements announced
    int HostilesDown() const { return hostilesDown; }     ///< killed or arrested
    int HostagesSafe() const { return hostagesSafe; }
    int HostagesLost() const { return hostagesLost; }
    int Arrests() const { return arrests; }
    int ExcessiveForce() const { return excessiveForce; }
    int TrapsDisarmed() const { return trapsDisarmed; }
    int TrapsSprung() const { return trapsSprung; }
    bool Downed() const { return downed; }
    const ::Round* Round() const { return round; }
    float HostageClock() const { return hostageClock; }   ///< s left; −1 when no clock runs
    // derived
    bool OffersRevive() const { return playing && !ending && !reviveSpent; }
    float ReinforceIn() const { return reinforceAt > 0 ? reinforceAt - elapsed : -1; }
    bool PowerOut() const { return dark > 0.5f; }
    float Visibility() const;   ///< how well hostiles see the operator: room light × blackout
    bool BulletTime() const;
    float BaseScale() const { return BulletTime() ? BulletScale : 1.0f; }
    float Dark() const { return dark; }               ///< the blackout level, 0..1
    float PowerCutAt() const { return powerCutAt; }   ///< s of mission time; −1 none
    int TrapsDealt() const { return trapsDealt; }

    /// Survives a scene reload: the next mission start skips the title.
    static inline bool quickRestart = false;

private:
    Sequence DeploySequence();
    Sequence ReinforcementWave(int count);
    Sequence TimeBeat(float scale, float seconds);
    Sequence EndSequence(float delay);
    void ApplyRoomLights();
    void TickHostageClock(float dt);
    void TickPower(float dt);
    void Reinforce();
    void Hunt();
    void Haptic(int ms, int amplitude) const;
    void Banner(const std::string& head, const std::string& sub, float seconds) const;

    // state
    bool playing = false, deployed = false, paused = false, downed = false;
    float elapsed = 0;
    MissionResult result = MissionResult::None;
    int hostilesTotal = 0, hostilesDown = 0, hostagesSafe = 0, hostagesLost = 0;
    int arrests = 0, excessiveForce = 0, trapsDisarmed = 0, trapsSprung = 0;
    ::Round* round = nullptr;
    float hostageClock = -1;
    // private
    bool reviveSpent = false, ending = false, shotsFired = false, reinforced = false;
    int trapsDealt = 0;
    float reinforceAt = -1, powerCutAt = -1, powerBackAt = -1;   ///< s of Elapsed; −1 none
    float dark = 0;
    double bulletUntil = -1;   ///< unscaled s; −1 none
};
