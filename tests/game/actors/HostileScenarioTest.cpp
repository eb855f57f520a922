// Whole situations in the baked fixture house, stepped headless at 60 frames a second: what a
// player would see hostiles do.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>
#include <vector>

#include "HostileHouse.h"
#include "engine/scene/Time.h"
#include "game/actors/CharacterRig.h"

TEST_F(HostileHouse, AGunshotNextDoorBringsThePatrollerThroughTheDoorway) {
    Live();
    EnemyBrain* patrol = Game::Enemies[0];
    ASSERT_EQ(patrol->state, EnemyBrain::State::Patrol);
    glm::vec3 shot{3.5f, 0, 4.5f};   // in the hall, 5.5 m from the patroller, behind the den wall
    PlaceOperator({1, 0, 0.6f});     // he fired and stepped back outside
    // One noise need not be enough to rouse him, so it is repeated up to 30 times. No frame is
    // stepped in between, which leaves him at his starting place when the walk begins.
    for (int i = 0; i < 30 && patrol->state != EnemyBrain::State::Investigate; ++i)
        Game::Noise(shot, 16, NoiseKind::Gunshot);
    ASSERT_EQ(patrol->state, EnemyBrain::State::Investigate);
    DoorController* between = Door(1);
    ASSERT_TRUE(between->IsClosed());
    bool inHall = false;
    // The walk gets at most 600 frames, ten seconds, and ends as soon as the state changes. A
    // patroller who never arrives therefore fails the Search check below instead of hanging the
    // test.
    for (int frame = 0; frame < 60 * 10 && patrol->state == EnemyBrain::State::Investigate; ++frame) {
        Step();
        // The flag latches: one frame in room 2 is enough, wherever he stands when the loop ends.
        inHall |= map->RoomAt(patrol->Position()) == 2;
    }
    EXPECT_FALSE(between->IsClosed()) << "it opened the door on its way";
    EXPECT_TRUE(inHall) << "it walked through into the hall";
    EXPECT_EQ(patrol->state, EnemyBrain::State::Search) << "and looks about where the shot was";
    EXPECT_LT(glm::distance(patrol->Position(), shot), 2.0f);
    EXPECT_GE(Count(R"("ev":"door","door":1,"event":"opened")"), 1);
}

TEST_F(HostileHouse, AHostileThatSeesTheOperatorEngagesAndHitsHimInBursts) {
    Live();
    Quiet();
    Game::Player->Health = 1e6f;   // he takes the hits and stays up
    PlaceOperator({2, 0, 3});
    // Both stand in the hall with no door between them. The operator lies 2.5 m west and 3.5 m
    // south of the hostile, a bearing of about 215.5 degrees, so yaw 215 looks straight at him.
    EnemyBrain* e = Spawn({4.5f, 0, 6.5f}, 215);
    float engagedAt = -1;
    std::vector<float> shots;
    size_t seen = 0;
    for (int frame = 0; frame < 60 * 8; ++frame) {
        Step();
        if (engagedAt < 0 && e->Engaged()) engagedAt = static_cast<float>(Time::time);
        const auto& lines = Trace::Lines();
        // The cursor keeps its place between frames, so each trace line is parsed once and stamped
        // with the time of the frame that wrote it. Shot times are therefore only exact to one
        // frame, about 0.017 s, which the 0.02 s tolerances below allow for.
        for (; seen < lines.size(); ++seen) {
            auto j = nlohmann::json::parse(lines[seen]);
            if (j["ev"] == "shot" && j["by"] == "hostile") shots.push_back(static_cast<float>(Time::time));
        }
    }
    ASSERT_GT(engagedAt, 0) << "it saw him";
    // The 1.2 s taken off is the time Live has already stepped before the hostile was spawned.
    EXPECT_LT(engagedAt - 1.2f, 1.0f) << "within a second at 4.3 m in a lit room";
    ASSERT_GE(shots.size(), 6u);
    EXPECT_GE(shots[0] - engagedAt, 0.4f - 0.02f) << "a reaction time before the first shot";
    int inBurst = 1;
    for (size_t i = 1; i < shots.size(); ++i) {
        float gap = shots[i] - shots[i - 1];
        // Gaps inside a burst are near 0.11 s and pauses last at least 0.6 s, so 0.2 s separates
        // the two cleanly.
        if (gap < 0.2f) {
            EXPECT_NEAR(gap, 0.11f, 0.02f);
            ++inBurst;
            EXPECT_LE(inBurst, 3) << "a rifle burst is 2 or 3 shots";
        } else {
            EXPECT_GE(gap, 0.6f - 0.02f);
            EXPECT_LE(gap, 1.2f + 0.3f) << "between bursts (a flinch or a side-step turn may add a little)";
            inBurst = 1;
        }
    }
    // This has to be checked as well, because zero damage would also leave no remainder in the
    // division by 11 below.
    EXPECT_GT(Game::Player->DamageTaken, 0) << "some of them hit";
    EXPECT_FLOAT_EQ(std::fmod(Game::Player->DamageTaken, 11.0f), 0) << "11 a rifle hit at normal difficulty";
}

TEST_F(HostileHouse, ShoutingAtAHostileWithItsBackTurnedCanMakeItSurrender) {
    Live();
    Quiet();
    int surrendered = 0, fought = 0;
    // Each trial uses a fresh hostile, switched off and deactivated at the end so that it cannot
    // take part in the next. At even odds all twelve would go the same way about once in 2048
    // runs, and the fixture's fixed random seed makes the outcome repeatable.
    for (int trial = 0; trial < 12; ++trial) {
        PlaceOperator({3, 0, 3});
        EnemyBrain* e = Spawn({3, 0, 5.5f}, 0);   // facing away from him, 2.5 m on
        StepFor(0.3f);
        ASSERT_FALSE(e->Engaged()) << "it has not noticed him";
        e->Shouted(Game::Player->Position());
        if (e->Surrendered()) {
            ++surrendered;
            EXPECT_EQ(e->body.pose, BodyPose::Kneel);
            EXPECT_TRUE(e->body.handsUp);
            EXPECT_EQ(e->rig ? e->rig->weapon : nullptr, nullptr) << "the weapon is dropped";
            EXPECT_NE(hud().calloutText->Text().find("SURRENDERING"), std::string::npos);
            // Counted after the surrender and before the arrest, so the difference of one belongs
            // to the arrest alone.
            int down = flow().HostilesDown();
            e->Arrest();
            EXPECT_EQ(e->state, EnemyBrain::State::Arrested);
            EXPECT_EQ(flow().HostilesDown(), down + 1);
        } else {
            ++fought;
            EXPECT_TRUE(e->Engaged()) << "a refused shout gives him away";
            EXPECT_EQ(e->lastKnown, Game::Player->Position());
        }
        e->SetEnabled(false);
        e->GetNode().SetActive(false);
    }
    EXPECT_GT(surrendered, 0);
    EXPECT_GT(fought, 0) << "at one in two, not every time";
}

TEST_F(HostileHouse, AKickedDoorStunsTheHostileBehindItWithinReach) {
    Live();
    Quiet();
    PlaceOperator({5.4f, 0, 4.5f});
    EnemyBrain* near = Spawn({8.2f, 0, 4.5f}, 270);   // 2.2 m behind the door
    EnemyBrain* far = Spawn({8.6f, 0, 3.2f}, 270);    // 2.9 m
    // The door is at (6, 4.5). The two hostiles are 2.2 m and about 2.9 m from it, so the stun's
    // reach must end somewhere between those distances.
    Door(1)->Kick(Game::Player->Position());
    EXPECT_TRUE(near->Stunned());
    EXPECT_FALSE(far->Stunned());
    EXPECT_TRUE(Door(1)->Breached);
    StepFor(2.5f);
    EXPECT_TRUE(near->Engaged()) << "it comes to, already fighting";
}

TEST_F(HostileHouse, TheHostageClockExecutesTheHostageWhenItRunsOut) {
    // Live is not used here because it would choose the standard round; the same start and
    // deployment follow with the clock round instead.
    UseRound(Situation::HostageClock);
    Start();
    flow().Deploy();
    StepFor(1.2f);
    // The authored hostiles stay active in this case, so without this their bullets could hit the
    // operator while the clock runs.
    Untouchable();
    HostageBrain* h = Game::Hostages[0];
    Game::Noise(Game::Player->Position(), 16, NoiseKind::Gunshot);
    // No frame has passed since the gunshot, so the clock must show its full time exactly.
    ASSERT_EQ(flow().HostageClock(), Round::ClockSeconds());
    // The hostage is checked half a second before the end and again half a second after it, which
    // pins the execution to the clock running out.
    StepFor(Round::ClockSeconds() - 0.5f, 0.1f);
    EXPECT_TRUE(h->Alive());
    StepFor(1, 0.1f);
    EXPECT_FALSE(h->Alive());
    EXPECT_TRUE(h->executed);
    EXPECT_EQ(flow().HostagesLost(), 1);
    EXPECT_EQ(hud().bannerSub->Text(), "The clock ran out.");
    EXPECT_EQ(Count(R"("event":"lost","byPlayer":false,"clock":true)"), 1);
}
