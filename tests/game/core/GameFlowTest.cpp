/*
 * Starts whole missions in a small test house, steps them frame by frame and checks how the
 * mission flow reacts: start-up, deployment, timed situations, completion, time scaling, pause,
 * revive, lights, noise, walls and post effects. Mission tests choose the round first where they
 * need one, then call Start, or Play to reach operator control, and then feed in noises, hits or
 * key events. The systems are reached through the static pointers of Game, so state left there
 * carries over until it is reset. Many reports arrive inside the call that causes them, while
 * timers and fades need stepped frames. A few plain tests call static helpers directly and set up
 * what they need themselves.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MissionFixture.h"
#include "engine/core/Device.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Graphics.h"
#include "engine/render/PostProfile.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/scene/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "game/core/Layers.h"
#include "game/core/QualityGovernor.h"
#include "game/core/Settings.h"
#include "game/presentation/AudioDirector.h"
#include "game/presentation/CameraRig.h"
#include "game/presentation/FxSystem.h"
#include "game/presentation/InputHub.h"
#include "game/presentation/PostFx.h"
#include "game/world/RoomTracker.h"
#include "game/world/VisionSystem.h"
#include "game/world/WallCutSystem.h"

namespace {
using Mission = MissionFixture;

// Gives the position of the first component that is a T or derives from it, or -1 if there is
// none. Components keep a fixed position on their node, so comparing two results tells which was
// added first.
template <typename T>
int IndexOn(const Node& node) {
    for (size_t i = 0; i < node.ComponentCount(); ++i)
        if (dynamic_cast<T*>(node.ComponentAt(i))) return static_cast<int>(i);
    return -1;
}
}   // namespace

// ---- start-up ---------------------------------------------------------------------------

TEST_F(Mission, BootstrapCreatesEverySystemInOrderAndPublishesEach) {
    // Emptied first, so the non-null check further down can pass only if start-up fills it again.
    Game::Assets = nullptr;
    Start();
    Node& boot = *scene.FindNode("Bootstrap");
    std::vector<int> order = {
        IndexOn<InputHub>(boot),     IndexOn<AudioDirector>(boot), IndexOn<FxSystem>(boot),
        IndexOn<VisionSystem>(boot), IndexOn<RoomTracker>(boot),   IndexOn<WallCutSystem>(boot),
        IndexOn<PostFx>(boot),       IndexOn<GameFlow>(boot),      IndexOn<QualityGovernor>(boot)};
    for (size_t i = 0; i < order.size(); ++i) {
        // Index 0 belongs to the GameBootstrap, which is added to the node before anything it
        // creates. The bound of 1 also catches the -1 of a missing system.
        EXPECT_GE(order[i], 1) << i;
        if (i > 0) {
            EXPECT_GT(order[i], order[i - 1]) << i;
        }
    }
    EXPECT_EQ(Game::Map, map);
    EXPECT_NE(Game::Assets, nullptr);
    EXPECT_EQ(Game::Input, boot.GetComponent<InputHub>());
    EXPECT_EQ(Game::Audio, boot.GetComponent<AudioDirector>());
    EXPECT_EQ(Game::Fx, boot.GetComponent<FxSystem>());
    EXPECT_EQ(Game::Vision, boot.GetComponent<VisionSystem>());
    EXPECT_EQ(Game::Rooms, boot.GetComponent<RoomTracker>());
    EXPECT_EQ(Game::Walls, boot.GetComponent<WallCutSystem>());
    EXPECT_EQ(Game::Cam, scene.FindNode("Main Camera")->GetComponent<CameraRig>());
    EXPECT_EQ(Game::Cam->Cam(), scene.FindComponent<Camera>());
    EXPECT_EQ(Game::Post, boot.GetComponent<PostFx>());
    EXPECT_EQ(Game::Flow, boot.GetComponent<GameFlow>());
    // What Begin could only do with the earlier systems in place.
    ASSERT_NE(Game::Player, nullptr);
    EXPECT_EQ(Game::Player->GetNode().Name(), "Operator");
    // Eye is a ground-plane point, so its y is compared with the spawn's z. The 0.22 is an offset
    // along x from the spawn.
    EXPECT_LT(glm::distance(Game::Vision->Eye, glm::vec2(map->playerSpawn.x + 0.22f, map->playerSpawn.z)), 1e-4f);
    EXPECT_EQ(Game::Rooms->RoomCleared.Count(), 1u);
    EXPECT_EQ(Game::Rooms->RoomCompromised.Count(), 1u);
    EXPECT_EQ(Game::Vision->RevealAll, 1.0f);
    EXPECT_TRUE(Game::Walls->ForceUp);
    ASSERT_NE(Game::Hud, nullptr);
    EXPECT_EQ(Game::Hud->GetNode().Name(), "Hud");
    EXPECT_TRUE(Game::Hud->Built());
    ASSERT_EQ(Game::Enemies.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(Game::Enemies[i]->GetNode().Name(), "Hostile" + std::to_string(i));
    ASSERT_EQ(Game::Hostages.size(), 1u);
    // Bodies: layers and capsules.
    auto* opCapsule = Game::Player->GetComponent<CharacterController>();
    ASSERT_NE(opCapsule, nullptr);
    EXPECT_EQ(Game::Player->GetNode().Layer(), Layers::Operator);
    EXPECT_FLOAT_EQ(opCapsule->Radius(), 0.27f);
    EXPECT_FLOAT_EQ(opCapsule->Height(), 1.8f);
    EXPECT_EQ(Game::Player->Position(), map->playerSpawn);
    EXPECT_EQ(Game::Enemies[0]->GetNode().Layer(), Layers::Actors);
    EXPECT_FLOAT_EQ(Game::Enemies[0]->GetComponent<CharacterController>()->Radius(), 0.3f);
    EXPECT_EQ(Game::Enemies[0]->Position(), map->enemies[0].pos);
    EXPECT_EQ(Game::Hostages[0]->GetNode().Layer(), Layers::Actors);
    EXPECT_EQ(Game::Hostages[0]->GetComponent<CharacterController>(), nullptr);
    EXPECT_NE(Game::Hostages[0]->GetComponent<CapsuleCollider>(), nullptr);
    EXPECT_EQ(flow().HostilesTotal(), 4);
    EXPECT_EQ(Shader::GetGlobalFloat("_QB_RoomLightOn"), 1.0f);
    EXPECT_EQ(Shader::GetGlobalFloat("_QB_Blackout"), 0.0f);
    const Texture* lights = Shader::GetGlobalTexture("_QB_RoomLightTex");
    ASSERT_NE(lights, nullptr);
    EXPECT_EQ(lights->Width(), map->gridW);
    EXPECT_EQ(lights->Format(), TextureFormat::RG8);
    // Scale in xy and offset in zw, turning a world position into a texture coordinate: x = 5
    // gives 5 / 20 = 0.25 and z = 6 gives 6 / 12 = 0.5.
    EXPECT_EQ(Shader::GetGlobalVector("_QB_RoomLightST"), glm::vec4(1.0f / 20, 1.0f / 12, 0, 0));
    EXPECT_EQ(Device::targetFrameRate, 60);
    EXPECT_EQ(Device::vSyncCount, 0);
    EXPECT_TRUE(Screen::neverSleep);
    // Debris and moving doors must pass through both kinds of character, which makes four pairs.
    // Operator and actors still block each other, as checked after the loop.
    for (int a : {Layers::Debris, Layers::DoorMoving})
        for (int b : {Layers::Operator, Layers::Actors})
            EXPECT_TRUE(Physics::GetIgnoreLayerCollision(a, b)) << a << "/" << b;
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(Layers::Operator, Layers::Actors));
}

// The second house is built while the first scene still exists and without a Game::Reset between
// them, so the static lists have to be renewed by the start itself. Because the first actors are
// still alive, no new actor can share an address with an old one and blur the pointer comparison.
TEST_F(Mission, AnotherMissionStartsWithOnlyItsOwnActorsAndKeepsTheAssetRecord) {
    Start();
    GameAssets* assets = Game::Assets;
    std::vector<EnemyBrain*> first = Game::Enemies;
    Scene second{"Second"};
    fixture::BuildHouse(second);
    AddBootstrap(second);
    EXPECT_EQ(Game::Assets, assets);
    ASSERT_EQ(Game::Enemies.size(), 4u);
    for (EnemyBrain* e : Game::Enemies) {
        EXPECT_EQ(e->NodePtr()->GetScene(), &second);
        EXPECT_EQ(std::count(first.begin(), first.end(), e), 0);
    }
    second.Clear();
}

TEST_F(Mission, SoundSettingSetsTheVolumeTheBootstrapStartsWith) {
    Settings::SetSound(false);
    EXPECT_EQ(AudioDirector::MasterVolume(), 0.0f);   // at once
    // Back to full volume, so that the 0 found after Start can come only from the stored setting
    // being applied again.
    AudioDirector::SetMasterVolume(1);                // as a restart leaves it
    Start();
    EXPECT_EQ(AudioDirector::MasterVolume(), 0.0f);
    Settings::SetSound(true);
    // The scene goes first, then the statics, as in the fixture's destructor, and only then is a
    // new house built. The fixture's map is not reassigned here, so the rest of this test must not
    // use it.
    scene.Clear();
    Game::Reset();
    fixture::BuildHouse(scene);
    Start();
    EXPECT_EQ(AudioDirector::MasterVolume(), 1.0f);
}

// ---- title, deployment, restart -----------------------------------------------------------

TEST_F(Mission, TitleWaitsForDeployThenTheRevealHandsOverControl) {
    Start();
    EXPECT_TRUE(hud().TitleVisible());
    EXPECT_FALSE(flow().Deployed());
    // Three seconds on the title leave the mission time at 0: waiting there is not counted.
    StepFor(3);
    EXPECT_FALSE(flow().Playing());
    EXPECT_EQ(flow().Elapsed(), 0.0f);
    flow().Deploy();
    EXPECT_FALSE(hud().TitleVisible());
    EXPECT_EQ(hud().cardTitle->Text(), "FIXTURE");
    EXPECT_FALSE(Game::Cam->MenuMode);
    StepFor(0.55f);   // half way: smoothstep(0.5) = 0.5
    // The tolerance leaves room for frame rounding. Around the middle the curve rises by 1.5 per
    // unit, so one 1/60 s frame of the 1.1 s reveal moves the value by about 0.023.
    EXPECT_NEAR(Game::Vision->RevealAll, 0.5f, 0.05f);
    EXPECT_FALSE(Game::Player->ControlsEnabled);
    // Brings the total to 1.15 s, just past the 1.1 s reveal, after which control is handed over.
    StepFor(0.6f);
    EXPECT_TRUE(flow().Playing());
    EXPECT_EQ(Game::Vision->RevealAll, 0.0f);
    EXPECT_FALSE(Game::Walls->ForceUp);
    EXPECT_TRUE(hud().GameplayVisible());
    EXPECT_TRUE(Game::Player->ControlsEnabled);
    // A repeated call must not start the reveal again, which would take play away from the
    // operator.
    flow().Deploy();   // once per scene
    EXPECT_TRUE(flow().Playing());
}

TEST_F(Mission, QuickRestartAndArrivalFromTheLobbySkipTheTitle) {
    // Both ways must give the same result, so each pass starts from a fresh scene and sets just
    // one of the two flags.
    for (int way = 0; way < 2; ++way) {
        scene.Clear();
        Game::Reset();
        fixture::BuildHouse(scene);
        (way == 0 ? GameFlow::quickRestart : SceneFlow::FromLobby) = true;
        Start();
        EXPECT_FALSE(hud().TitleVisible()) << way;
        EXPECT_TRUE(flow().Deployed()) << way;
        // Start-up uses the flags up. If one stayed set, the next mission would skip its title as
        // well.
        EXPECT_FALSE(GameFlow::quickRestart);
        EXPECT_FALSE(SceneFlow::FromLobby);
        // Deploy is not called here: the start has already done it, and only the reveal has to run
        // out.
        StepFor(1.2f);
        EXPECT_TRUE(flow().Playing()) << way;
    }
}

TEST_F(Mission, CleanSwitchLeavesOutTheMissionCard) {
    // Has to be set before Play, since deploying is what puts the card up. A cardT of -1 means no
    // card is running, the same value it returns to when a card ends.
    CommandLine::Set(std::vector<std::string>{"quellbrook", "-qbclean"});
    Play();
    EXPECT_EQ(hud().cardT, -1.0f);
    EXPECT_TRUE(hud().cardTitle->Text().empty());
}

TEST(MissionCard, RoundLinesListDailySituationBonusAndTraps) {
    // No fixture constructor runs for this plain test, so the language and the stored settings are
    // put into a known state here.
    Loc::Use("en");
    SettingsStore::DeleteAll();
    Round r;
    r.map = "fixture";
    EXPECT_EQ(GameFlow::RoundLines(r, 2), "");   // unshuffled: nothing
    r.shuffled = true;
    // A shuffled round with nothing to report still gives one line break. Each part then brings
    // its own leading break, which is why the full text below starts with two. With a count of 0
    // the trap line is left out.
    EXPECT_EQ(GameFlow::RoundLines(r, 0), "\n");
    r.daily = true;
    r.situation = Situation::HostageClock;
    r.bonus = BonusGoal::NoDamage;
    EXPECT_EQ(GameFlow::RoundLines(r, 3),
              "\n\nTODAY'S OPERATION  /  first clear today pays double"
              "\nHOSTAGE CLOCK  /  The first shot starts the clock: 135 s to reach the hostage."
              "\nBONUS  NO DAMAGE  +150"
              "\nBOOBY TRAPS  /  reported on 3 doors, look under them");
}

// ---- shots fired and the timed situations ---------------------------------------------------

TEST_F(Mission, OnlyGunshotsAndExplosionsStartTheHostageClockAndOnlyOnce) {
    UseRound(Situation::HostageClock);
    Start();
    // Must be ignored. Had it started the clock, the check for -1 further down would fail, since
    // 135 s would not have run out by then.
    Game::Noise({7, 0, 6}, 16, NoiseKind::Gunshot);   // title up: not playing yet
    flow().Deploy();
    StepFor(1.2f);
    Hush();   // a hostile's own shot would start the clock too
    for (NoiseKind k : {NoiseKind::Door, NoiseKind::Glass, NoiseKind::Voice, NoiseKind::Footstep})
        Game::Noise({7, 0, 6}, 16, k);
    // Coarse 0.05 s frames keep long waits cheap: 600 frames here.
    StepFor(30, 0.05f);
    EXPECT_EQ(flow().HostageClock(), -1.0f);   // waiting never starts it
    Game::Noise({7, 0, 6}, 30, NoiseKind::Explosion);
    // Compared exactly because the clock starts inside the Noise call, before any frame has taken
    // time off it.
    EXPECT_EQ(flow().HostageClock(), Round::ClockSeconds());
    StepFor(10, 0.05f);
    Game::Noise({7, 0, 6}, 16, NoiseKind::Gunshot);
    // Ten seconds have gone and the second shot has not refilled the clock. The tolerance is just
    // over one 0.05 s frame.
    EXPECT_NEAR(flow().HostageClock(), Round::ClockSeconds() - 10, 0.06f);
}

TEST_F(Mission, HostageClockRunsOutAndExecutesTheWaitingHostage) {
    UseRound(Situation::HostageClock);
    Play();
    Game::Noise({7, 0, 6}, 16, NoiseKind::Gunshot);
    // Stops one second short of the limit; the next 1.2 s cross it. The hostage's state is checked
    // on both sides, so an early or a late execution fails.
    StepFor(Round::ClockSeconds() - 1, 0.05f);
    EXPECT_TRUE(Game::Hostages[0]->Alive());
    StepFor(1.2f, 0.05f);
    EXPECT_FALSE(Game::Hostages[0]->Alive());
    EXPECT_TRUE(Game::Hostages[0]->executed);
    EXPECT_EQ(flow().HostageClock(), -1.0f);
    EXPECT_EQ(flow().HostagesLost(), 1);
    EXPECT_EQ(hud().bannerTitle->Text(), "HOSTAGE KILLED");
    EXPECT_EQ(hud().bannerSub->Text(), "The clock ran out.");
}

TEST_F(Mission, HostageClockIsRemovedForGoodOnceNothingThreatensOrWaits) {
    // The first pass removes the threat and the second removes the waiting hostage. Either one
    // alone must end the clock.
    for (int way = 0; way < 2; ++way) {
        scene.Clear();
        Game::Reset();
        // Reassigned because the old house went with scene.Clear, and helpers such as OpenDoors
        // read this pointer.
        map = fixture::BuildHouse(scene);
        UseRound(Situation::HostageClock);
        Play();
        Game::Noise({7, 0, 6}, 16, NoiseKind::Gunshot);
        StepFor(1);
        if (way == 0)
            KillAll();
        else
            Game::Hostages[0]->Secure();
        Settle();
        EXPECT_EQ(flow().HostageClock(), -1.0f) << way;
        // A fresh shot after the clock was removed: it must stay at -1 rather than start a new
        // countdown.
        Game::Noise({7, 0, 6}, 16, NoiseKind::Gunshot);
        StepFor(1);
        EXPECT_EQ(flow().HostageClock(), -1.0f) << way;
    }
}

TEST_F(Mission, BlackoutCutsThePowerAtTheSeededTimeAndFadesTheLights) {
    const int32_t seed = 977;
    UseRound(Situation::Blackout, seed);
    LogCapture log;
    Play();
    // Repeats the flow's own draw: same seed, same offset, first double. The cut falls between 25
    // and 70 s; a draw of 0.5 gives 25 + 22.5 = 47.5 s. Another draw ahead of this one in the flow
    // would break the match.
    Rng g(Round::Offset(seed, 31));
    float cut = 25 + 45 * static_cast<float>(g.NextDouble());
    EXPECT_FLOAT_EQ(flow().PowerCutAt(), cut);
    // Taken while the lights are on, as the reference for the 0.75 factor checked in full
    // darkness.
    float base = flow().Visibility();
    while (flow().Elapsed() < cut - 0.1f) Step();
    EXPECT_EQ(flow().Dark(), 0.0f);
    StepFor(0.2f);
    EXPECT_EQ(hud().bannerTitle->Text(), "POWER CUT");
    EXPECT_EQ(hud().bannerSub->Text(), "Weapon light only.");
    // The log holds the time of the frame that noticed the cut, which can be up to one frame late.
    // A cut at 47.24 s may therefore print as 47.2, or as 47.3 when the frame comes at 47.257.
    EXPECT_TRUE(log.Contains(fmt::format("[Flow] power cut at {:.1f}s", cut)) ||
                log.Contains(fmt::format("[Flow] power cut at {:.1f}s", cut + 1.0f / 60)));
    float before = flow().Dark();
    StepFor(0.4f);
    EXPECT_GT(flow().Dark(), before);   // fading, not jumping
    EXPECT_LT(flow().Dark(), 0.6f);
    // While the level fades the lights flicker: the shader value is the level or its inverse.
    int plain = 0, flicker = 0;
    while (flow().Dark() < 1) {
        Step();
        float value = Shader::GetGlobalFloat("_QB_Blackout"), dark = flow().Dark();
        // The frame that reaches full darkness is left out of the count, since flickering ends
        // there and the value is checked on its own after the loop.
        if (dark >= 1) break;
        plain += value == dark;
        // At a level of 0.7 the shader gets 0.7 or 0.3. At exactly 0.5 both are the same number,
        // so the second condition keeps such a frame out of the flicker count.
        flicker += value == 1 - dark && value != dark;
        EXPECT_TRUE(value == dark || value == 1 - dark) << value << " at " << dark;
    }
    EXPECT_GT(plain, 0);
    EXPECT_GT(flicker, 0);
    EXPECT_EQ(flow().Dark(), 1.0f);
    EXPECT_EQ(Shader::GetGlobalFloat("_QB_Blackout"), 1.0f);
    EXPECT_TRUE(flow().PowerOut());
    EXPECT_FLOAT_EQ(flow().Visibility(), base * 0.75f);
    StepFor(39, 0.05f);
    EXPECT_EQ(hud().bannerTitle->Text(), "POWER BACK");
    EXPECT_TRUE(hud().bannerSub->Text().empty());
    // Gives the lights time to fade back up; the level has to reach exactly 0 before the power no
    // longer counts as out.
    StepFor(1.2f);
    EXPECT_EQ(flow().Dark(), 0.0f);
    EXPECT_FALSE(flow().PowerOut());
}

TEST_F(Mission, FirstShotArmsReinforcementsThatRaiseTheTotalAtOnceAndArriveFromTheSeededWave) {
    const int32_t seed = 4242;
    UseRound(Situation::Reinforcements, seed);
    LogCapture log;
    Play();
    EXPECT_EQ(flow().ReinforceIn(), -1.0f);
    Game::Noise({7, 0, 6}, 30, NoiseKind::Explosion);
    float delay = Round::ReinforceDelay();
    EXPECT_FLOAT_EQ(flow().ReinforceIn(), delay);
    StepFor(5, 0.05f);
    Game::Noise({7, 0, 6}, 16, NoiseKind::Gunshot);   // does not re-arm
    EXPECT_NEAR(flow().ReinforceIn(), delay - 5, 0.06f);
    while (flow().ReinforceIn() > 0) Step();
    const int n = Round::ReinforceCount();
    // The total already includes the whole wave, while only its first member stands in the enemy
    // list.
    EXPECT_EQ(flow().HostilesTotal(), 4 + n);
    EXPECT_EQ(hud().bannerTitle->Text(), "REINFORCEMENTS");
    EXPECT_TRUE(log.Contains(fmt::format("[Flow] reinforcements x{} at", n)));
    ASSERT_EQ(Game::Enemies.size(), 5u);   // the first at once, the next 2.5 s of game time later

    // One generator serves the whole wave, in the flow's order: two values for the aim, one for
    // the kind, one for the look. An added or swapped draw changes every value after it.
    Rng g(Round::Offset(seed, 7919));
    glm::vec3 op = Game::Player->Position();
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            // Stops short of the 2.5 s gap, so nobody new may be there yet; the 0.15 s that follow
            // carry the time past it.
            StepFor(2.4f);
            EXPECT_EQ(Game::Enemies.size(), static_cast<size_t>(4 + i));
            StepFor(0.15f);
        }
        ASSERT_EQ(Game::Enemies.size(), static_cast<size_t>(5 + i));
        // Two declarators in one declaration are evaluated left to right, so u1 is surely drawn
        // before u2. As arguments of a single call their order would not be fixed.
        auto u1 = static_cast<float>(g.NextDouble()), u2 = static_cast<float>(g.NextDouble());
        double u3 = g.NextDouble();
        int look = g.Next(5);
        EnemyBrain* e = Game::Enemies.back();
        // Entry points are used in turn and start over when the wave is longer than the list: with
        // two points, the third arrival uses the first again. Open then moves the point to a
        // walkable cell.
        glm::vec3 at = GameFlow::Open(*map, map->reinforce[i % map->reinforce.size()]);
        // The newcomer faces a spot within 2 m of the operator on each axis, not the operator
        // himself. A draw of 0.75 gives 4 × 0.75 - 2 = 1 m to the side.
        glm::vec3 toward = op + glm::vec3(4 * u1 - 2, 0, 4 * u2 - 2);
        EXPECT_EQ(e->GetNode().Name(), "Hostile" + std::to_string(4 + i));
        EXPECT_EQ(e->spawn.pos, at);   // spawned there; it sets off towards the operator at once
        // The arguments are x, then z, so a yaw of 0 faces +z and 90 degrees faces +x.
        EXPECT_NEAR(e->spawn.yaw, glm::degrees(std::atan2(toward.x - at.x, toward.z - at.z)), 1e-3f);
        // Half rifles, three tenths shotguns and the rest pistols: a draw of 0.65 gives a shotgun.
        EXPECT_EQ(e->spawn.kind, u3 < 0.5 ? EnemyKind::Rifle : u3 < 0.8 ? EnemyKind::Shotgun : EnemyKind::Pistol);
        EXPECT_EQ(e->spawn.look, look);
    }
}

TEST_F(Mission, ReinforcementsKeepTheirGapInGameTimeThroughBulletTime) {
    UseRound(Situation::Reinforcements, 4242);
    Play();
    Game::Noise({7, 0, 6}, 30, NoiseKind::Explosion);
    while (flow().ReinforceIn() > 0) Step();
    ASSERT_EQ(Game::Enemies.size(), 5u);
    flow().StartBulletTime(30);   // 0.3 × real time: 2.5 s of game time take 8.3 s
    // Only 4 × 0.3 = 1.2 s of game time, so the second arrival must wait. The next 4.6 s bring it
    // to 8.6 × 0.3 = 2.58 s, past the gap.
    StepFor(4);
    EXPECT_EQ(Game::Enemies.size(), 5u);
    StepFor(4.6f);
    EXPECT_EQ(Game::Enemies.size(), 6u);
}

TEST(MissionOpen, FindsTheNearestWalkableCellRingByRing) {
    // The three cases are the point's own cell, a neighbour found by searching, and no cell found.
    // The last one returns the input unchanged, so a caller cannot take the result as walkable
    // without checking.
    Scene scene{"Open"};
    MapRuntime* map = fixture::BuildHouse(scene);
    // A walkable cell answers with its own centre.
    EXPECT_EQ(GameFlow::Open(*map, {7.1f, 0, 6.1f}), map->CellCenter(28, 24));
    // Cell (0, 0) is a wall; the first walkable cell of ring 1, rows first, is (1, 1).
    EXPECT_EQ(GameFlow::Open(*map, {0.05f, 0, 0.05f}), map->CellCenter(1, 1));
    // Far outside the grid nothing is within 8 cells: the point itself.
    EXPECT_EQ(GameFlow::Open(*map, {-10, 0, -10}), glm::vec3(-10, 0, -10));
}

// ---- completion ---------------------------------------------------------------------------------

TEST_F(Mission, HouseClearsWhenHostilesAreDownRoomsClearAndHostagesResolved) {
    LogCapture log;
    Play();
    OpenDoors();
    KillAll();
    Settle();
    EXPECT_EQ(Game::Rooms->ClearedCount(), Game::Rooms->IndoorCount());
    EXPECT_EQ(flow().Result(), MissionResult::None);   // the hostage still waits
    EXPECT_TRUE(flow().Playing());
    // The last open condition. The result is set inside this call, so no frame is stepped before
    // the checks.
    Game::Hostages[0]->Secure();
    EXPECT_EQ(flow().Result(), MissionResult::Cleared);
    EXPECT_FALSE(flow().Playing());
    EXPECT_FALSE(Game::Player->ControlsEnabled);
    EXPECT_EQ(hud().bannerTitle->Text(), "HOUSE CLEAR");
    EXPECT_TRUE(log.Contains(fmt::format("[Flow] mission Cleared in {:.1f}s", flow().Elapsed())));
    // The two waits bracket the debrief's delay: it appears later than 2.3 s and by about 2.5 s
    // after the end.
    StepFor(2.3f);
    EXPECT_FALSE(hud().DebriefVisible());
    StepFor(0.2f);
    EXPECT_TRUE(hud().DebriefVisible());
    EXPECT_EQ(Time::timeScale, 1.0f);
    flow().OnPlayerDown();   // a second end is ignored
    EXPECT_EQ(flow().Result(), MissionResult::Cleared);
}

TEST_F(Mission, HouseNeverClearsWhileARoomCannotBeCleared) {
    // Without sample points the room cannot be counted as cleared. Changed before Play so that the
    // mission starts with it; every other condition is then met, which leaves this room as the
    // only thing holding up the result.
    map->rooms[5].samples.clear();   // the study: nothing to see there
    Play();
    OpenDoors();
    KillAll();
    Game::Hostages[0]->Secure();
    StepFor(2);
    EXPECT_EQ(Game::Rooms->ClearedCount(), Game::Rooms->IndoorCount() - 1);
    EXPECT_EQ(flow().Result(), MissionResult::None);
}

// Losing a hostage does not fail the mission by itself: once the clock has killed him, downing the
// hostiles is enough for a Cleared result.
TEST_F(Mission, HostageLostToTheClockCountsAsResolved) {
    UseRound(Situation::HostageClock);
    Play();
    OpenDoors();
    Game::Noise({7, 0, 6}, 16, NoiseKind::Gunshot);
    StepFor(Round::ClockSeconds() + 0.5f, 0.05f);
    ASSERT_EQ(flow().HostagesLost(), 1);
    KillAll();
    Settle();
    EXPECT_EQ(flow().Result(), MissionResult::Cleared);
}

// ---- event reports, hit-stops, bullet time, pause -----------------------------------------------

TEST_F(Mission, HitStopIsShortWhileOthersRemainAndLongForTheLast) {
    Play();
    Kill(Game::Enemies[0]);
    Kill(Game::Enemies[1]);
    // Lets the earlier hit-stops end, so the third kill starts from normal speed.
    Settle();
    EXPECT_EQ(Time::timeScale, 1.0f);
    // Drops the pulses of the first two kills, so the comparison below sees only the third.
    pulses.clear();
    Kill(Game::Enemies[2]);   // two were left
    EXPECT_FLOAT_EQ(Time::timeScale, 0.45f);
    // The physics step shrinks with the time scale, here to 0.009 s, so the number of physics
    // steps per real second stays the same.
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime, 0.02f * 0.45f);
    EXPECT_EQ(pulses, (std::vector<std::pair<int, int>>{{18, 110}}));
    // Together the two waits place the end of the short stop between 0.08 and 0.11 real seconds.
    // The long one is bracketed the same way below, between 0.7 and 0.8.
    StepFor(0.08f);
    EXPECT_FLOAT_EQ(Time::timeScale, 0.45f);
    StepFor(0.03f);
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime, 0.02f);
    Kill(Game::Enemies[3]);   // the last
    EXPECT_FLOAT_EQ(Time::timeScale, 0.2f);
    StepFor(0.7f);
    EXPECT_FLOAT_EQ(Time::timeScale, 0.2f);
    StepFor(0.1f);
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_EQ(flow().HostilesDown(), 4);
}

TEST_F(Mission, EventReportsCountAndAnnounce) {
    Play();
    Game::Enemies[0]->Surrender();
    EXPECT_EQ(hud().calloutText->Text(), "SUSPECT SURRENDERING  ·  CUFF HIM");
    HitInfo hit;
    // Small enough to leave him alive after two hits, since he has to be arrested afterwards.
    hit.damage = 5;
    hit.fromPlayer = true;
    Game::Enemies[0]->TakeHit(hit);
    Game::Enemies[0]->TakeHit(hit);   // reported once per hostile
    EXPECT_EQ(flow().ExcessiveForce(), 1);
    EXPECT_EQ(hud().bannerTitle->Text(), "EXCESSIVE FORCE");
    EXPECT_EQ(hud().bannerSub->Text(), "He had already surrendered.");
    Game::Enemies[0]->Arrest();
    EXPECT_EQ(flow().Arrests(), 1);
    // An arrest counts as a hostile down, just as a kill does.
    EXPECT_EQ(flow().HostilesDown(), 1);
    EXPECT_EQ(hud().bannerTitle->Text(), "SUSPECT ARRESTED");
    // The handlers are called directly, because an unshuffled round sets no traps on the doors.
    flow().OnTrapDisarmed(map->doors[1]);
    flow().OnTrapSprung(map->doors[2]);
    EXPECT_EQ(flow().TrapsDisarmed(), 1);
    EXPECT_EQ(flow().TrapsSprung(), 1);
    // Still the text of the disarming: the sprung trap, reported after it, leaves the callout
    // alone.
    EXPECT_EQ(hud().calloutText->Text(), "TRAP DISARMED");
    hit.damage = 1000;
    Game::Hostages[0]->TakeHit(hit);
    EXPECT_EQ(flow().HostagesLost(), 1);
    EXPECT_EQ(hud().bannerSub->Text(), "Check your fire.");
    EXPECT_EQ(pulses.size(), 2u);   // the arrest and the disarm
    Settings::SetHaptics(false);
    Kill(Game::Enemies[1]);
    EXPECT_EQ(pulses.size(), 2u);
}

TEST_F(Mission, BulletTimeIsRefusedWhilePausedAndComesBackAfterAPause) {
    Play();
    flow().SetPaused(true);
    EXPECT_EQ(Time::timeScale, 0.0f);
    EXPECT_TRUE(AudioDirector::Paused());
    EXPECT_TRUE(hud().PauseVisible());
    // Must have no effect, or time would start moving behind the pause screen.
    flow().StartBulletTime(2);
    EXPECT_FALSE(flow().BulletTime());
    flow().SetPaused(false);
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_FALSE(AudioDirector::Paused());

    flow().StartBulletTime(2);
    EXPECT_FLOAT_EQ(Time::timeScale, GameFlow::BulletScale);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime, 0.006f);
    EXPECT_TRUE(Game::Audio->slow);
    StepFor(0.5f);
    flow().SetPaused(true);
    EXPECT_EQ(Time::timeScale, 0.0f);
    flow().SetPaused(false);
    EXPECT_FLOAT_EQ(Time::timeScale, GameFlow::BulletScale);
    // A hit-stop inside bullet time returns to 0.3, not 1.
    Kill(Game::Enemies[0]);
    EXPECT_FLOAT_EQ(Time::timeScale, 0.3f);   // min(0.45, 0.3)
    StepFor(0.2f);
    EXPECT_FLOAT_EQ(Time::timeScale, GameFlow::BulletScale);
    // With the 0.5 s and 0.2 s already stepped this makes 2.1 real seconds, just past the 2 s
    // asked for. The pause in between took no frames and so used none of it.
    StepFor(1.4f);
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime, 0.02f);
    EXPECT_FALSE(Game::Audio->slow);

    // Bullet time that runs out during a pause: resuming gives full speed and the full step.
    flow().StartBulletTime(0.5f);
    flow().SetPaused(true);
    // The time scale is 0 here, yet the 0.5 s still run out, because bullet time is counted in
    // real time.
    StepFor(1);
    EXPECT_FALSE(flow().BulletTime());
    flow().SetPaused(false);
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime, 0.02f);
}

TEST_F(Mission, PauseButtonTogglesOnlyWhilePlayingAndGoingToTheBackgroundPauses) {
    Start();
    Input::Push(InputEvent::KeyEvent(Key::Escape, true));
    Step();
    EXPECT_FALSE(flow().Paused());   // the title is up
    // The key has to come up before it can count as a new press. Each toggle below is likewise a
    // press, a frame and a release.
    Input::Push(InputEvent::KeyEvent(Key::Escape, false));
    flow().Deploy();
    StepFor(1.2f);
    Input::Push(InputEvent::KeyEvent(Key::Escape, true));
    Step();
    EXPECT_TRUE(flow().Paused());
    Input::Push(InputEvent::KeyEvent(Key::Escape, false));
    Step();
    float elapsed = flow().Elapsed();
    StepFor(1);
    EXPECT_EQ(flow().Elapsed(), elapsed);   // mission time stands still
    Input::Push(InputEvent::KeyEvent(Key::Escape, true));
    Step();
    EXPECT_FALSE(flow().Paused());
    // Stands for the app going to the background. Coming back must not resume the game by itself.
    scene.SendApplicationPause(true);
    EXPECT_TRUE(flow().Paused());
    scene.SendApplicationPause(false);
    EXPECT_TRUE(flow().Paused());   // the player resumes from the pause screen
}

// ---- down and revive ----------------------------------------------------------------------------

TEST_F(Mission, OneRevivePerMission) {
    LogCapture log;
    Play();
    PlayerController& op = *Game::Player;
    HitInfo hit;
    hit.damage = 150;
    hit.direction = {0, 0, 1};
    EXPECT_TRUE(flow().OffersRevive());
    op.TakeHit(hit);
    EXPECT_TRUE(flow().Downed());
    EXPECT_FALSE(flow().Playing());
    EXPECT_TRUE(hud().ReviveVisible());
    EXPECT_GE(Game::Audio->deafen, 1.0f);
    EXPECT_EQ(pulses.back(), std::make_pair(60, 230));
    flow().SetPaused(true);   // refused while down
    EXPECT_FALSE(flow().Paused());

    // A hostile in sight and within 6 m is stunned by the revive; one as near behind the
    // closed yard door is not, nor one far off.
    EnemyBrain& near = *Game::Enemies[0];
    // Both hostiles are put 3 m away, inside the 6 m reach, so only the line of sight tells them
    // apart. Their brains are off, so they stay where they are put.
    near.GetNode().SetPosition(op.Position() + glm::vec3(0, 0, 3));
    EnemyBrain& behindDoor = *Game::Enemies[2];
    behindDoor.GetNode().SetPosition(op.Position() + glm::vec3(3, 0, 0));
    Step();   // the doors' leaves are gathered as occluders after the frame's updates
    flow().Revive();
    EXPECT_FALSE(flow().Downed());
    EXPECT_TRUE(flow().Playing());
    EXPECT_EQ(op.Health, 50.0f);
    EXPECT_TRUE(op.ControlsEnabled);
    EXPECT_TRUE(near.Stunned());
    EXPECT_FALSE(behindDoor.Stunned());
    EXPECT_FALSE(Game::Enemies[1]->Stunned());
    EXPECT_EQ(hud().bannerTitle->Text(), "BACK IN THE FIGHT");
    EXPECT_FALSE(flow().OffersRevive());

    op.TakeHit(hit);   // within the 2 s shield: nothing
    EXPECT_EQ(op.Health, 50.0f);
    StepFor(2.1f);
    // The same hit as the first, now that the 2.1 s have outlasted the shield. With the revive
    // spent it ends the mission at once instead of leaving him down.
    op.TakeHit(hit);
    EXPECT_FALSE(flow().Downed());
    EXPECT_EQ(flow().Result(), MissionResult::OperatorDown);
    EXPECT_TRUE(log.Contains("[Flow] mission OperatorDown in"));
    StepFor(1.9f);
    EXPECT_TRUE(hud().DebriefVisible());
}

TEST_F(Mission, GivingUpWhileDownEndsTheMission) {
    Play();
    HitInfo hit;
    hit.damage = 150;
    Game::Player->TakeHit(hit);
    ASSERT_TRUE(flow().Downed());
    flow().GiveUp();
    EXPECT_FALSE(flow().Downed());
    EXPECT_FALSE(hud().ReviveVisible());
    EXPECT_EQ(flow().Result(), MissionResult::OperatorDown);
    // Once an end has been recorded, a later completion check must leave it in place.
    flow().CheckComplete();   // a second end is ignored
    EXPECT_EQ(flow().Result(), MissionResult::OperatorDown);
}

TEST_F(Mission, UseAcceptsTheReviveOfferFromKeysAndPads) {
    Play();
    HitInfo hit;
    hit.damage = 150;
    Game::Player->TakeHit(hit);
    ASSERT_TRUE(flow().Downed());
    Input::Push(InputEvent::KeyEvent(Key::E, true));
    Step();
    EXPECT_FALSE(flow().Downed());
    EXPECT_TRUE(flow().Playing());
    EXPECT_EQ(Game::Player->Health, 50.0f);
    EXPECT_FALSE(hud().ReviveVisible());
    // Releases the key and lets a frame take it in, so that it is not still held when another test
    // runs.
    Input::Push(InputEvent::KeyEvent(Key::E, false));
    Step();
}

// ---- room lights --------------------------------------------------------------------------------

TEST(RoomLights, TexelsLightOutdoorAndLitRoomsAndDimDarkOnes) {
    Scene scene{"Lights"};
    MapRuntime* map = fixture::BuildHouse(scene);
    Round r;
    r.lit = std::vector<bool>{true, true, false, true};   // rooms 4.. are past its end: dark
    std::vector<uint8_t> texels = GameFlow::RoomLightTexels(*map, &r);
    // Two bytes for each grid cell, matching the RG8 texture the mission start publishes.
    ASSERT_EQ(texels.size(), static_cast<size_t>(map->gridW * map->gridH * 2));
    // Reads the cell under a world position, stored row by row along z. The first byte is the
    // brightness, 255 or a dim 46; the second is 255 only for a lit indoor room, which sets it
    // apart from the equally bright outdoors.
    auto at = [&](float x, float z) {
        MapRuntime::Cell c = map->CellOf({x, 0, z});
        size_t i = static_cast<size_t>(c.x + c.z * map->gridW) * 2;
        return std::pair<int, int>{texels[i], texels[i + 1]};
    };
    EXPECT_EQ(at(2, 6), (std::pair{255, 0}));      // the yard: outdoor
    EXPECT_EQ(at(7, 6), (std::pair{46, 0}));       // the hall (2): dark
    EXPECT_EQ(at(13, 3), (std::pair{255, 255}));   // the kitchen (3): lit indoors
    EXPECT_EQ(at(18, 8), (std::pair{46, 0}));      // the study (6): beyond the list
    std::vector<uint8_t> none = GameFlow::RoomLightTexels(*map, nullptr);
    // With no round every room counts as lit, so the hall, dark in the list above, now has its
    // second byte set. The + 1 picks that byte.
    EXPECT_EQ(none[static_cast<size_t>(map->CellOf({7, 0, 6}).x + map->CellOf({7, 0, 6}).z * map->gridW) * 2 + 1], 255);
}

// ---- noises and the mission card --------------------------------------------------------------

TEST_F(Mission, NoiseIsHeardWithinItsRadiusAndMuffledBehindDoors) {
    Play();
    EnemyBrain& hall = *Game::Enemies[0];      // (7, 2), the hall
    EnemyBrain& kitchen = *Game::Enemies[1];   // (13, 2), behind the hall's kitchen door
    ASSERT_EQ(hall.state, EnemyBrain::State::Idle);
    ASSERT_EQ(kitchen.state, EnemyBrain::State::Patrol);
    // The hall's hostile is 2 m away, inside the 3 m radius. The kitchen's is about 6.3 m away and
    // out of reach even without the door.
    Game::Noise({7, 0, 4}, 3, NoiseKind::Footstep);
    EXPECT_EQ(hall.state, EnemyBrain::State::Hold);
    EXPECT_EQ(kitchen.state, EnemyBrain::State::Patrol);
    // 6.23 m through the closed kitchen door: heard within 0.62 × radius only.
    Game::Noise({7.1f, 0, 4}, 9.9f, NoiseKind::Door);
    // 0.62 × 9.9 = 6.14 m, just short of the 6.23 m. The next radius gives 0.62 × 10.1 = 6.26 m,
    // just enough, so the pair pins the factor closely.
    EXPECT_EQ(kitchen.state, EnemyBrain::State::Patrol);
    Game::Noise({7.1f, 0, 4}, 10.1f, NoiseKind::Door);
    EXPECT_NE(kitchen.state, EnemyBrain::State::Patrol);   // heard: it holds, or goes to look
    Kill(&hall);
    // Loud and right on top of him, yet a dead hostile must not be brought back into another
    // state.
    Game::Noise({7, 0, 2}, 30, NoiseKind::Explosion);
    EXPECT_EQ(hall.state, EnemyBrain::State::Dead);
}

TEST_F(Mission, MissionCardTypesWholeCharacters) {
    Start();
    hud().MissionCard("PLACE", "가나다");
    // Typing begins after 0.35 s at 42 characters per second, so 2.5 / 42 s shows two. Each of
    // these characters takes three bytes in UTF-8; counting bytes would cut one in the middle.
    StepFor(0.35f + 2.5f / 42);
    EXPECT_EQ(hud().cardLines->Text(), "가나");
    StepFor(1);
    EXPECT_EQ(hud().cardLines->Text(), "가나다");
    StepFor(4);
    EXPECT_EQ(hud().cardT, -1.0f);
    EXPECT_EQ(hud().cardGroup->alpha, 0.0f);
}

// ---- the walls the flow holds up ----------------------------------------------------------------

TEST(WallCut, HeightsEncodeHalfToEvenIntoTheTexture) {
    struct Case {
        float h;
        int v;
    };
    // 3.2 m is the full scale, so 2.7 gives 2.7 / 3.2 × 255 = 215.2, stored as 215. Heights above
    // or below the range are clamped. 0.32 works out at 25.5, right on a rounding edge, and must
    // be stored as 25.
    for (auto c : {Case{3.2f, 255}, {4, 255}, {0.32f, 25}, {2.7f, 215}, {0, 0}, {-1, 0}})
        EXPECT_EQ(WallCutSystem::Encode(c.h).r, c.v) << c.h;
    // The three cases are a foot point inside the segment, a point beyond its end, measured to
    // that end, and a segment of zero length, which must act as a point: (3, 4) lies 5 from the
    // origin.
    EXPECT_FLOAT_EQ(WallCutSystem::DistanceToSegment({0, 1}, {-1, 0}, {1, 0}), 1);
    EXPECT_FLOAT_EQ(WallCutSystem::DistanceToSegment({3, 0}, {-1, 0}, {1, 0}), 2);
    EXPECT_FLOAT_EQ(WallCutSystem::DistanceToSegment({3, 4}, {0, 0}, {0, 0}), 5);
}

TEST_F(Mission, WallsStayUpUntilDeploymentThenTheYardWallDropsToAKerb) {
    // The yard's wall piece faces the operator's outdoor start; the kitchen's is far from him.
    map->chunks = {WallChunk{0, {4, 0}, {4, 12}, {1, 0}, 1, 2, 2.7f},
                   WallChunk{5, {10, 0}, {10, 6}, {1, 0}, 2, 3, 2.4f}};
    // The pieces are set before this because start-up sizes the texture from their ids: the
    // largest, 5, leads to a width of 8.
    Start();
    const Texture* tex = Shader::GetGlobalTexture("_QB_WallCutTex");
    ASSERT_EQ(tex, Game::Walls->Tex());
    EXPECT_EQ(tex->Width(), 8);   // a power of two past the largest id, at least 4
    EXPECT_EQ(Shader::GetGlobalFloat("_QB_WallCutMax"), 3.2f);
    StepFor(2);   // the title: everything held up
    EXPECT_FLOAT_EQ(Game::Walls->Heights()[0], 2.7f);
    EXPECT_FLOAT_EQ(Game::Walls->Heights()[5], 2.4f);
    EXPECT_EQ(tex->GetPixel(5, 0).r, 215);   // a texel keeps 2.7 until its height first changes
    flow().Deploy();
    StepFor(1.2f);
    // The drop from 2.7 to the kerb takes 2.38 / 6.5 = 0.37 s, so half a second is enough once the
    // reveal has let go of the walls.
    StepFor(0.5f);   // 2.38 m at 6.5 m/s
    EXPECT_FLOAT_EQ(Game::Walls->Heights()[0], WallCutSystem::KerbHeight);
    EXPECT_EQ(tex->GetPixel(0, 0).r, 25);
    EXPECT_FLOAT_EQ(Game::Walls->Heights()[5], 2.4f);
}

// ---- post effects driven by the flow's events -----------------------------------------------------

TEST_F(Mission, AHeavyHitReddensThePictureAndFadesWithinTwoThirdsOfASecond) {
    Play();
    // A profile with known starting values and its own PostFx, so the numbers below depend only on
    // the hurt effect.
    PostProfile authored;
    authored.vignette = Vignette{};
    authored.chromaticAberration = ChromaticAberration{};
    authored.colorAdjustments = ColorAdjustments{};
    PostFx& post = *scene.CreateNode("Post")->AddComponent<PostFx>();
    post.Init(&authored);
    HitInfo hit;
    hit.damage = 45;
    hit.direction = {1, 0, 0};
    Game::Player->TakeHit(hit);   // reaches Game::Post, the bootstrap's
    // Hands this second PostFx a full-strength hit of 1, matching what the real hit gives
    // Game::Post.
    post.Hurt(45.0f / 45, hit.direction);
    // A frame is needed to write the effect into the profile. It is kept tiny so that the fade
    // takes almost nothing off the peak before it is read.
    Step(1e-4f);
    const PostProfile& p = *post.Profile();
    EXPECT_NEAR(p.vignette->intensity, 0.56f, 1e-3f);
    EXPECT_NEAR(p.vignette->color.r, 0.3f, 1e-3f);
    EXPECT_NEAR(p.chromaticAberration->intensity, 0.75f, 1e-3f);
    EXPECT_NEAR(p.colorAdjustments->saturation, -30, 0.05f);
    EXPECT_EQ(authored.vignette->intensity, 0.0f);   // the asset is never touched
    EXPECT_NEAR(Game::Post->hurt, 1, 1e-3f);
    // Slightly longer than two thirds of a second, so the effect must be back at exactly 0 rather
    // than merely close to it.
    StepFor(0.7f);
    EXPECT_EQ(post.hurt, 0.0f);
    EXPECT_NEAR(p.vignette->intensity, 0, 1e-6f);
}
