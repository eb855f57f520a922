/*
 * Checks the coroutines that components start: where in a frame they run, how long their waits
 * last, how they nest and what ends them. The fixture supplies an owner probe, and Step runs one
 * frame of its scene. The small bodies write into the same journal as the owner's hooks, so the
 * order of the entries shows how the two interleave. Alive guards inside the bodies count the
 * coroutine frames that exist, which tells a destroyed sequence from one that is merely not
 * resumed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Probe.h"
#include "engine/scene/Time.h"
#include "support/TestSupport.h"

namespace {
/// Counts the sequence frames alive: a stopped sequence must destroy its locals.
struct Alive {
    explicit Alive(int* count) : count(count) { ++*count; }
    // Runs when the body ends and also when a suspended frame is destroyed, so both ways out bring
    // the count down.
    ~Alive() { --*count; }
    int* count;
};

Sequence Steps(Journal* j, int* alive) {
    Alive guard(alive);
    auto big = std::make_unique<int[]>(4096);   // leaks loudly under ASan if the frame is never freed
    j->push_back("s.begin");
    co_await NextFrame();
    j->push_back("s.next");
    co_await NextFrame();
    j->push_back("s.end");
}

Sequence WaitGame(float seconds, bool* done) {
    // The sequence hands back no value, so the result goes through a pointer that must stay valid
    // until the wait is over.
    co_await Seconds(seconds);
    *done = true;
}

Sequence WaitReal(float seconds, bool* done) {
    co_await RealSeconds(seconds);
    *done = true;
}

Sequence Inner(Journal* j, int* alive) {
    Alive guard(alive);
    j->push_back("inner.begin");
    co_await NextFrame();
    co_await NextFrame();
    j->push_back("inner.end");
}

Sequence Outer(Journal* j, int* alive) {
    Alive guard(alive);
    j->push_back("outer.begin");
    // The inner body starts right here and runs to its own first wait. This one goes on in the
    // same pass in which the inner one ends, without losing a frame.
    co_await Inner(j, alive);
    j->push_back("outer.after");
    co_await NextFrame();
    j->push_back("outer.end");
}

Sequence Forever(int* alive) {
    Alive guard(alive);
    for (;;) co_await NextFrame();
}

Sequence Instant(Journal* j) {
    j->push_back("instant");
    // Makes this function a coroutine even though it waits for nothing.
    co_return;
}

class Sequences : public SceneFixture {
protected:
    // Members of this class are destroyed before those of the base. A scene left standing until
    // then would have its probes and guards write to a journal and a counter that are already
    // gone.
    ~Sequences() override { scene.Clear(); }   // while the journal still exists
    Journal journal;
    int alive = 0;
    Probe* owner = scene.CreateNode("owner")->AddComponent<Probe>("a", &journal);
};
}   // namespace

TEST_F(Sequences, RunAtOnceThenInTheSequencePass) {
    Step();
    journal.clear();
    owner->onUpdate = [&](Probe& p) {
        // True in a single frame, so one sequence is started. Its "s.begin" is written inside
        // StartSequence, and the sequence pass of that same frame leaves it alone, so "s.next"
        // comes a frame later.
        if (Time::frameCount == 2) p.StartSequence(Steps(&journal, &alive));
    };
    for (int i = 0; i < 4; ++i) Step();
    EXPECT_EQ(journal, (Journal{"a.Update", "s.begin", "a.LateUpdate",   // started inside Update
                                "a.Update", "s.next", "a.LateUpdate",    // after Update, before LateUpdate
                                "a.Update", "s.end", "a.LateUpdate", "a.Update", "a.LateUpdate"}));
    EXPECT_EQ(alive, 0);
}

TEST_F(Sequences, GameTimeWaitsFollowTheTimeScale) {
    struct Phase {
        int frames;
        float scale;
    };
    struct Case {
        float seconds;
        std::vector<Phase> schedule;   // frames of 0.1 s real time, the last phase repeats
        int expectedFrames;
    };
    // At scale 0.5 each frame adds 0.05 s: 18 frames give 0.90 and the 19th gives 0.95, which
    // passes 0.93. In the paused case 5 frames give 0.5, 10 add nothing, and 0.2 a frame then
    // needs 3 more, 18 in all. The 0.93 lies well between frame boundaries, so rounding cannot
    // shift a count.
    const Case cases[] = {
        {0.93f, {{1, 1.0f}}, 10},
        {0.93f, {{1, 0.5f}}, 19},
        {0.93f, {{1, 0.25f}}, 38},
        {0.93f, {{5, 1.0f}, {10, 0.0f}, {1, 2.0f}}, 18},   // paused in the middle, then fast
        {0.0f, {{1, 1.0f}}, 1},                            // never in the frame it began
        {0.0f, {{3, 0.0f}, {1, 1.0f}}, 1},
    };
    for (const auto& c : cases) {
        bool done = false;
        Time::SetTimeScale(c.schedule[0].scale);
        owner->StartSequence(WaitGame(c.seconds, &done));
        int frames = 0;
        size_t phase = 0;
        int inPhase = 0;
        // The cap turns a wait that never ends into a wrong count instead of a hang.
        while (!done && frames < 200) {
            Time::SetTimeScale(c.schedule[phase].scale);
            Step(0.1f);
            ++frames;
            // The last phase has no successor, so its scale stays in force for as long as the wait
            // lasts.
            if (++inPhase == c.schedule[phase].frames && phase + 1 < c.schedule.size()) {
                ++phase;
                inPhase = 0;
            }
        }
        EXPECT_EQ(frames, c.expectedFrames) << c.seconds << " s, first scale " << c.schedule[0].scale;
        Time::SetTimeScale(1);
    }
}

TEST_F(Sequences, RealTimeWaitsRunWhileTimeStands) {
    Time::SetTimeScale(0);
    bool real = false, game = false;
    owner->StartSequence(WaitReal(0.25f, &real));
    owner->StartSequence(WaitGame(0.01f, &game));
    Step(0.1f);
    Step(0.1f);
    // Two frames make 0.2 s, still short of 0.25. The third brings it to 0.3.
    EXPECT_FALSE(real);
    Step(0.1f);
    EXPECT_TRUE(real);
    StepFor(5.0f, 0.1f);
    EXPECT_FALSE(game);
    // Can be compared exactly, because a scale of zero adds nothing at all to the game time.
    EXPECT_EQ(Time::time, 0.0);
    Time::SetTimeScale(1);
    Step(0.1f);
    // The first moving frame adds 0.1 s, more than the 0.01 s asked for.
    EXPECT_TRUE(game);
}

TEST_F(Sequences, UntilIsCheckedNowThenOnceAFrame) {
    journal.clear();
    bool ready = true;
    int checks = 0;
    auto body = [](bool* ready, int* checks, Journal* j) -> Sequence {
        // The predicate copies the pointers and not the values, so it sees the flag change between
        // frames.
        co_await Until([=] {
            ++*checks;
            return *ready;
        });
        j->push_back("passed");
    };
    owner->StartSequence(body(&ready, &checks, &journal));
    EXPECT_EQ(journal, Journal{"passed"});   // true already: no wait at all
    EXPECT_EQ(checks, 1);

    journal.clear();
    ready = false;
    checks = 0;
    owner->StartSequence(body(&ready, &checks, &journal));
    Step();
    Step();
    EXPECT_TRUE(Only(journal, "passed").empty());
    ready = true;
    Step();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "passed"), 1);
    EXPECT_EQ(checks, 4);   // once at the start, then once in each of three frames
}

TEST_F(Sequences, AwaitingAnotherRunsItToTheEnd) {
    Step();
    // Drops the owner's own hooks, which start with "a.", and leaves what the sequences wrote.
    auto seq = [&] {
        Journal out;
        for (auto& e : journal)
            if (!e.starts_with("a.")) out.push_back(e);
        return out;
    };
    journal.clear();
    auto id = owner->StartSequence(Outer(&journal, &alive));
    EXPECT_EQ(seq(), (Journal{"outer.begin", "inner.begin"}));
    // The id stands for the whole chain and counts as running while the inner sequence waits.
    EXPECT_TRUE(owner->SequenceRunning(id));
    EXPECT_EQ(alive, 2);
    Step();
    // The inner sequence only went from its first wait to its second, so nothing new was written.
    EXPECT_EQ(seq().size(), 2u);
    Step();   // the inner one's second wait is over: it ends and the outer one goes on at once
    EXPECT_EQ(seq(), (Journal{"outer.begin", "inner.begin", "inner.end", "outer.after"}));
    // The inner frame is gone as soon as its await is over, while the outer one is still waiting.
    EXPECT_EQ(alive, 1);
    Step();
    EXPECT_EQ(seq().back(), "outer.end");
    EXPECT_FALSE(owner->SequenceRunning(id));
    EXPECT_EQ(alive, 0);
}

TEST_F(Sequences, EndWithTheirOwner) {
    struct Case {
        const char* how;
        std::function<void(Scene&, Node& holder, Probe&)> stop;
        // False where the stop frees the probe, so p must not be used after the next Step.
        bool ownerSurvives;
    };
    const Case cases[] = {
        {"disabled", [](Scene&, Node&, Probe& p) { p.SetEnabled(false); }, true},
        {"node deactivated", [](Scene&, Node&, Probe& p) { p.GetNode().SetActive(false); }, true},
        {"parent deactivated", [](Scene&, Node& holder, Probe&) { holder.SetActive(false); }, true},
        {"all stopped", [](Scene&, Node&, Probe& p) { p.StopAllSequences(); }, true},
        {"destroyed", [](Scene& s, Node&, Probe& p) { s.Destroy(&p); }, false},
        {"node destroyed", [](Scene& s, Node&, Probe& p) { s.Destroy(&p.GetNode()); }, false},
        {"parent destroyed", [](Scene& s, Node& holder, Probe&) { s.Destroy(&holder); }, false},
    };
    for (const auto& c : cases) {
        Node* holder = scene.CreateNode("holder");
        // Has no journal, as only the sequences matter here.
        Probe* p = scene.CreateNode("inner", holder)->AddComponent<Probe>("p", nullptr);
        Step();
        auto nested = p->StartSequence(Outer(&journal, &alive));
        auto loop = p->StartSequence(Forever(&alive));
        EXPECT_EQ(alive, 3) << c.how;   // outer, inner, loop
        Step();
        c.stop(scene, *holder, *p);
        // A destroy is deferred to the end of a frame, so this frame has to pass before the guards
        // are counted.
        Step();
        EXPECT_EQ(alive, 0) << c.how;
        // Asked of the scene and not of the probe, which may no longer exist.
        EXPECT_FALSE(scene.SequenceRunning(nested)) << c.how;
        EXPECT_FALSE(scene.SequenceRunning(loop)) << c.how;
        if (c.ownerSurvives) {
            // Undoes each way of switching off, whichever one this case used.
            holder->SetActive(true);
            p->GetNode().SetActive(true);
            p->SetEnabled(true);
            EXPECT_TRUE(p->ActiveAndEnabled());
            StepFor(0.5f);
            EXPECT_EQ(alive, 0) << c.how << ": nothing resumes when the owner comes back";
        }
        // Clears what the case left behind, so that the next round finds its own "holder". Where
        // the parent was destroyed there is nothing left to remove.
        if (scene.FindNode("holder")) scene.Destroy(scene.FindNode("holder"));
        Step();
        journal.clear();
    }
}

TEST_F(Sequences, EndWhenTheSceneIsCleared) {
    owner->StartSequence(Outer(&journal, &alive));
    owner->StartSequence(Forever(&alive));
    Step();
    EXPECT_EQ(alive, 3);
    scene.Clear();
    // Clear takes effect at once, with no further frame needed.
    EXPECT_EQ(alive, 0);
}

TEST_F(Sequences, StopOneLeavesTheOthers) {
    auto a = owner->StartSequence(Forever(&alive));
    auto b = owner->StartSequence(Forever(&alive));
    Step();
    owner->StopSequence(a);
    // A waiting sequence is destroyed inside the stop call, so its guard has already counted down.
    EXPECT_EQ(alive, 1);
    EXPECT_FALSE(owner->SequenceRunning(a));
    EXPECT_TRUE(owner->SequenceRunning(b));
    owner->StopSequence(b + 1000);   // unknown: nothing happens
    EXPECT_TRUE(owner->SequenceRunning(b));
}

TEST_F(Sequences, SequenceThatStopsItsOwnerWhileRunning) {
    auto body = [](Probe* self, int* alive) -> Sequence {
        Alive guard(alive);
        co_await NextFrame();
        self->SetEnabled(false);   // ends this very sequence: its frame goes once it yields
        co_await NextFrame();
        ADD_FAILURE() << "resumed after its owner was disabled";
    };
    owner->StartSequence(body(owner, &alive));
    auto loop = owner->StartSequence(Forever(&alive));
    StepFor(0.2f);
    EXPECT_EQ(alive, 0);
    // The owner's other sequence ends as well, although it was not the one that disabled the
    // owner.
    EXPECT_FALSE(owner->SequenceRunning(loop));

    // Destroying the owner from inside is deferred like any destroy.
    owner->SetEnabled(true);
    auto destroyer = [](Scene* scene, Probe* self, int* alive) -> Sequence {
        Alive guard(alive);
        // The body runs inside StartSequence up to its first wait, so this call comes from within
        // its own owner. The owner stays valid until the coming frame is over.
        scene->Destroy(&self->GetNode());
        co_await NextFrame();
        ADD_FAILURE() << "resumed after its owner was destroyed";
    };
    owner->StartSequence(destroyer(&scene, owner, &alive));
    Step();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(scene.RootCount(), 0u);
}

TEST_F(Sequences, NotStartedOnAnInactiveOwner) {
    LogCapture log;
    owner->SetEnabled(false);
    // Zero means that there is no sequence to track. The body was not even begun, so the guard and
    // the journal show nothing.
    EXPECT_EQ(owner->StartSequence(Steps(&journal, &alive)), 0u);
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(journal.empty() || journal.back() != "s.begin");
    EXPECT_EQ(log.Warnings(), 1);
}

TEST_F(Sequences, FinishedAtOnceGivesNoId) {
    // The body ended inside StartSequence, which leaves nothing to stop or ask about, so the id is
    // zero here too. The journal entry shows that it did run.
    EXPECT_EQ(owner->StartSequence(Instant(&journal)), 0u);
    EXPECT_EQ(journal.back(), "instant");
}

TEST_F(Sequences, StartedFromASequenceRunsAtOnce) {
    auto starter = [](Probe* self, Journal* j, int* alive) -> Sequence {
        co_await NextFrame();
        j->push_back("starter");
        // Runs the new sequence up to its first wait before returning, so "s.begin" falls between
        // the two entries of the starter.
        self->StartSequence(Steps(j, alive));
        j->push_back("starter.after");
    };
    owner->StartSequence(starter(owner, &journal, &alive));
    Step();
    Journal seq;
    for (auto& e : journal)
        if (!e.starts_with("a.")) seq.push_back(e);
    // There is no "s.next" yet: a sequence started during the pass is not resumed in that same
    // pass.
    EXPECT_EQ(seq, (Journal{"starter", "s.begin", "starter.after"}));
    StepFor(0.1f);
    EXPECT_EQ(alive, 0);
    // The sequences are finished by now, so the last entry comes from one of the owner's hooks.
    EXPECT_EQ(journal.back().substr(0, 2), "a.");
}
