// Room clearing in the vision house: samples seen through a doorway, the near reach behind the
// operator, hostiles that keep a room from clearing or compromise it again.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "VisionFixture.h"
#include "game/actors/EnemyBrain.h"
#include "game/actors/PlayerController.h"
#include "game/world/RoomTracker.h"

namespace {
class RoomFixture : public VisionFixture {
protected:
    RoomFixture() {
        rooms = scene.CreateNode("Rooms")->AddComponent<RoomTracker>();
        rooms->Init(map);
        Game::Rooms = rooms;
        rooms->RoomCleared.Add([this](int r) { cleared.push_back(r); });
        rooms->RoomCompromised.Add([this](int r) { compromised.push_back(r); });
        rooms->RoomEntered.Add([this](int r) { entered.push_back(r); });
    }
    /// The operator at `at`, facing `yaw` (degrees; 90 looks along +x).
    PlayerController* Operator(glm::vec3 at, float yaw) {
        Node* n = scene.CreateNode("Operator");
        n->SetPosition(at);
        auto* p = n->AddComponent<PlayerController>();
        p->Init(yaw);
        Game::Player = p;
        return p;
    }
    EnemyBrain* Hostile(glm::vec3 at, EnemyBrain::State state) {
        Node* n = scene.CreateNode("Hostile");
        n->SetPosition(at);
        auto* e = n->AddComponent<EnemyBrain>();
        e->state = state;
        Game::Enemies.push_back(e);
        return e;
    }
    /// Gives the room new samples; the tracker starts over.
    void Samples(int room, std::vector<glm::vec2> samples) {
        map->rooms[room].samples = std::move(samples);
        rooms->Init(map);
    }

    RoomTracker* rooms = nullptr;
    std::vector<int> cleared, compromised, entered;
};
}   // namespace

TEST_F(RoomFixture, ARoomClearsFromItsDoorwayOnceEightyTwoPercentIsSeen) {
    struct Case {
        int hidden;
        bool clears;
    };
    // ten samples down the lounge in line with the doorway, and some behind its walls
    const std::vector<glm::vec2> inView = {{5, 5},  {6, 5},  {7, 5},    {8, 5},    {9, 5},
                                           {10, 5}, {11, 5}, {6, 5.2f}, {8, 4.8f}, {9, 5.2f}};
    const std::vector<glm::vec2> hidden = {{5, 2.5f}, {6, 7.5f}, {11, 2.5f}};
    OpenDoor(1);
    Operator({3.0f, 0, 5.0f}, 90);
    for (auto [nHidden, clears] : {Case{1, true}, {2, false}}) {
        // 9 of 10 = 90 %; 8 of 10 = 80 %
        std::vector<glm::vec2> s(inView.begin(), inView.end() - nHidden);
        s.insert(s.end(), hidden.begin(), hidden.begin() + nHidden);
        Samples(Lounge, s);
        cleared.clear();
        StepFor(1);
        EXPECT_EQ(rooms->PlayerRoom(), Hall);
        EXPECT_NEAR(rooms->Coverage()[Lounge], (10.0f - nHidden) / 10, 1e-6f) << nHidden << " hidden";
        EXPECT_EQ(rooms->States()[Lounge] == RoomState::Cleared, clears) << nHidden << " hidden";
        EXPECT_EQ(std::count(cleared.begin(), cleared.end(), Lounge), clears ? 1 : 0);
        EXPECT_TRUE(rooms->IsRevealed(Lounge)) << "seen within the last 0.7 s";
    }
    EXPECT_EQ(rooms->States()[Yard], RoomState::Unknown) << "outdoor rooms are never tracked";
}

TEST_F(RoomFixture, SamplesJustBehindTheOperatorCountWithinClearReach) {
    PlayerController* op = Operator({8, 0, 5}, 90);
    const glm::vec2 eye{op->EyePos().x, op->EyePos().z};
    struct Case {
        float behind;
        float coverage;
    };
    for (auto [behind, coverage] : {Case{1.2f, 1}, {1.4f, 0}}) {
        Samples(Lounge, {eye - glm::vec2(behind, 0)});
        StepFor(0.5f);
        EXPECT_EQ(rooms->Coverage()[Lounge], coverage) << behind << " m behind";
    }
    EXPECT_EQ(rooms->PlayerRoom(), Lounge);
    ASSERT_FALSE(entered.empty());
    EXPECT_EQ(entered.back(), Lounge);
    EXPECT_TRUE(rooms->IsRevealed(Lounge)) << "the operator's own room";
    EXPECT_FALSE(rooms->IsRevealed(Hall));
}

TEST_F(RoomFixture, HostilesKeepARoomUnclearedOrCompromiseIt) {
    Operator({5, 0, 5}, 90);
    Samples(Lounge, {{7, 5}, {8, 4.5f}, {9, 5.5f}, {10, 5}});
    EnemyBrain* surrendered = Hostile({10, 0, 3}, EnemyBrain::State::Surrendered);
    StepFor(1);
    EXPECT_EQ(rooms->Coverage()[Lounge], 1);
    EXPECT_NE(rooms->States()[Lounge], RoomState::Cleared) << "a surrendered hostile not yet cuffed is still inside";

    surrendered->state = EnemyBrain::State::Arrested;
    StepFor(0.25f);
    EXPECT_EQ(rooms->States()[Lounge], RoomState::Cleared);
    const int clearedBefore = rooms->ClearedCount();
    EXPECT_GE(clearedBefore, 1);

    // a reinforcement walks in
    EnemyBrain* fresh = Hostile({11, 0, 7}, EnemyBrain::State::Idle);
    StepFor(0.25f);
    EXPECT_EQ(rooms->States()[Lounge], RoomState::Compromised);
    EXPECT_EQ(rooms->ClearedCount(), clearedBefore - 1);
    EXPECT_EQ(compromised, std::vector<int>{Lounge});

    fresh->state = EnemyBrain::State::Dead;
    StepFor(0.25f);
    EXPECT_EQ(rooms->States()[Lounge], RoomState::Cleared) << "coverage never drops: empty again, clear again";
    EXPECT_EQ(rooms->ClearedCount(), clearedBefore);
    EXPECT_EQ(std::count(cleared.begin(), cleared.end(), Lounge), 2);
}

TEST_F(RoomFixture, ARoomWithoutSamplesNeverClears) {
    Operator({8, 0, 5}, 90);
    Samples(Lounge, {});
    StepFor(1);
    EXPECT_EQ(rooms->States()[Lounge], RoomState::Entered);
    EXPECT_EQ(rooms->Coverage()[Lounge], 0);
}

TEST_F(RoomFixture, NothingIsSeenThroughAClosedDoorFromTheFirstFrame) {
    // the operator in the yard facing the closed front door; the hall's samples just behind it
    Operator({2, 0, 1.2f}, 0);
    Samples(Hall, {{2, 2.4f}, {1.8f, 2.6f}, {2.2f, 2.6f}});
    Step();
    StepFor(0.5f);
    EXPECT_EQ(rooms->Coverage()[Hall], 0) << "seen through the closed door";
    OpenDoor(0);
    StepFor(0.5f);
    EXPECT_GT(rooms->Coverage()[Hall], 0.6f) << "the open doorway shows them";
}
