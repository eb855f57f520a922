/*
 * Drives scene loading one simulated frame at a time: blocking and async loads, reloads, a load
 * that replaces another, and nodes kept across loads. The fixture registers a loader whose scenes
 * are built in one or three steps, and each step adds a Probe that writes its hooks into the
 * shared journal. Frame advances the clock, steps the pending load and then runs the scene passes,
 * and the tests read the order of events from the journal. The manager and the clock are static,
 * so the fixture resets both between tests.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Probe.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Time.h"
#include "support/TestSupport.h"

namespace {
class Scenes : public ::testing::Test {
protected:
    Scenes() {
        Time::Reset();
        // "Three" builds in three steps; each step makes one node with a probe.
        SceneManager::AddLoader([this](const std::string& name, SceneBuild& build) {
            // Returning false turns the name down. A name that no loader takes makes the load
            // fail, as "Nowhere" does below.
            if (name != "Three" && name != "Other") return false;
            int steps = name == "Three" ? 3 : 1;
            for (int i = 0; i < steps; ++i)
                build.Step([this, name, i](Scene& scene) {
                    std::string id = name + std::to_string(i);
                    scene.CreateNode(id)->AddComponent<Probe>(id, &journal);
                    journal.push_back("built " + id);
                });
            return true;
        });
    }
    ~Scenes() override {
        // The destructor body runs before the members are destroyed, so the probes can still write
        // their OnDestroy into the journal.
        SceneManager::Shutdown(true);
        // The callbacks hold references to locals of a test that has ended by now.
        SceneManager::onSceneActivated = nullptr;
        SceneManager::onSceneUnloading = nullptr;
        Time::Reset();
    }
    // One frame as the application runs it.
    void Frame() {
        Time::Advance(1.0f / 60.0f);
        SceneManager::StepLoading();
        // Taken after StepLoading, so a scene activated in this frame already gets its Start and
        // Update in the same frame.
        auto scenes = SceneManager::Scenes();
        // Each pass goes through all scenes before the next one begins, so no LateUpdate comes
        // ahead of another scene's Update.
        for (Scene* s : scenes) s->RunUpdate();
        for (Scene* s : scenes) s->RunSequences();
        for (Scene* s : scenes) s->RunLateUpdate();
        // Comes last, so that nodes destroyed during the passes stay valid until the passes are
        // over.
        for (Scene* s : scenes) s->FlushDestroyed();
    }
    Journal journal;
};

Sequence Count(int* ticks) {
    // Has no end of its own and runs until its owner stops it, so the counter must outlive the
    // owner's sequences.
    for (;;) {
        co_await NextFrame();
        ++*ticks;
    }
}
}   // namespace

TEST_F(Scenes, AsyncLoadReportsProgressThenActivates) {
    ASSERT_TRUE(SceneManager::Load("Other"));
    // Gets the Start of "Other" out of the way, so the journal below holds only what happens
    // during the load.
    Frame();
    journal.clear();
    std::string activated, unloading;
    SceneManager::onSceneActivated = [&](Scene& s) { activated = s.Name(); };
    SceneManager::onSceneUnloading = [&](Scene& s) { unloading = s.Name(); };

    const LoadOperation& op = SceneManager::LoadAsync("Three");
    EXPECT_TRUE(SceneManager::Loading());
    std::vector<float> progress;
    while (!op.done) {
        Frame();
        progress.push_back(op.progress);
        // The old scene stays active through all the build steps and gives way in the very frame
        // that reports done.
        EXPECT_EQ(SceneManager::ActiveName(), op.done ? "Three" : "Other");
        // Ends the loop should the operation never finish.
        ASSERT_LT(progress.size(), 10u);
    }
    ASSERT_EQ(progress.size(), 4u);   // three build steps, then the swap
    // The build steps share 0.9 of the progress, so each of the three adds 0.3. The last tenth
    // comes with the swap.
    EXPECT_FLOAT_EQ(progress[0], 0.3f);
    EXPECT_FLOAT_EQ(progress[1], 0.6f);
    EXPECT_FLOAT_EQ(progress[2], 0.9f);
    EXPECT_FLOAT_EQ(progress[3], 1.0f);
    EXPECT_FALSE(op.failed);
    EXPECT_EQ(activated, "Three");
    EXPECT_EQ(unloading, "Other");
    // Built one step a frame with nothing woken; the old scene unloaded before the new one woke.
    EXPECT_EQ(journal, (Journal{"built Three0",      "Other0.Update",     "Other0.LateUpdate", "built Three1",
                                "Other0.Update",     "Other0.LateUpdate", "built Three2",      "Other0.Update",
                                "Other0.LateUpdate", "Other0.OnDisable",  "Other0.OnDestroy",  "Three0.Awake",
                                "Three0.OnEnable",   "Three1.Awake",      "Three1.OnEnable",   "Three2.Awake",
                                "Three2.OnEnable",   "Three0.Start",      "Three1.Start",      "Three2.Start",
                                "Three0.Update",     "Three1.Update",     "Three2.Update",     "Three0.LateUpdate",
                                "Three1.LateUpdate", "Three2.LateUpdate"}));
    EXPECT_FALSE(SceneManager::Loading());
}

TEST_F(Scenes, UnknownNameKeepsTheActiveScene) {
    ASSERT_TRUE(SceneManager::Load("Other"));
    LogCapture log;
    const LoadOperation& op = SceneManager::LoadAsync("Nowhere");
    // A refused name finishes the operation at once, with no frame in between, so a caller waiting
    // on done cannot hang.
    EXPECT_TRUE(op.done);
    EXPECT_TRUE(op.failed);
    EXPECT_FALSE(SceneManager::Loading());
    EXPECT_EQ(log.Warnings(), 1);
    EXPECT_TRUE(log.Contains("Nowhere"));
    EXPECT_FALSE(SceneManager::Load("Nowhere"));
    EXPECT_EQ(SceneManager::ActiveName(), "Other");
    EXPECT_FALSE(SceneManager::Knows("Nowhere"));
    EXPECT_TRUE(SceneManager::Knows("Three"));
}

TEST_F(Scenes, ReloadBuildsTheActiveSceneAfresh) {
    ASSERT_TRUE(SceneManager::Load("Other"));
    Frame();
    Probe* before = SceneManager::Active()->FindComponent<Probe>();
    // Marks the running scene, so a probe that is enabled afterwards must come from a new build.
    // Comparing pointers would prove nothing, as the new probe may land on the old address.
    before->SetEnabled(false);
    const LoadOperation& op = SceneManager::Reload();
    EXPECT_EQ(op.scene, "Other");
    while (!op.done) Frame();
    Probe* after = SceneManager::Active()->FindComponent<Probe>();
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(after->Enabled());
    EXPECT_EQ(SceneManager::ActiveName(), "Other");
}

TEST_F(Scenes, KeptNodesSurviveLoadsWithTheirSequences) {
    ASSERT_TRUE(SceneManager::Load("Other"));
    Scene* first = SceneManager::Active();
    Node* keeper = first->CreateNode("keeper");
    Node* child = first->CreateNode("child", keeper);
    auto* probe = child->AddComponent<Probe>("keep", &journal);
    int ticks = 0;
    Frame();
    probe->StartSequence(Count(&ticks));
    Frame();
    // The sequence was started between two frames and ran up to its first wait at once. One frame
    // then makes one tick.
    EXPECT_EQ(ticks, 1);

    SceneManager::KeepAcrossLoads(keeper);
    EXPECT_EQ(keeper->GetScene(), &SceneManager::Persistent());
    // The children move together with the kept node.
    EXPECT_EQ(child->GetScene(), &SceneManager::Persistent());
    EXPECT_EQ(first->FindComponent<Probe>()->name, "Other0");   // the kept one left
    journal.clear();
    ASSERT_TRUE(SceneManager::Load("Three"));
    ASSERT_TRUE(SceneManager::Load("Other"));
    for (int i = 0; i < 3; ++i) Frame();
    // One tick from before and one for each of the three frames. The two blocking loads run no
    // frames and add none.
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(SceneManager::Persistent().FindComponent<Probe>(), probe);
    Journal destroyed = Only(journal, "OnDestroy");
    // Sorted because the order within a teardown is not what is tested here. The missing "keep"
    // entry is.
    std::sort(destroyed.begin(), destroyed.end());
    EXPECT_EQ(destroyed, (Journal{"Other0.OnDestroy", "Three0.OnDestroy", "Three1.OnDestroy", "Three2.OnDestroy"}));
    EXPECT_EQ(Only(journal, "Update").size(), 6u);   // keep and Other0, three frames each
    // The kept probe is absent: moving to another scene does not wake it a second time.
    EXPECT_EQ(Only(journal, "Awake"), (Journal{"Three0.Awake", "Three1.Awake", "Three2.Awake", "Other0.Awake"}));
}

TEST_F(Scenes, NodeKeptDuringItsOwnUpdate) {
    ASSERT_TRUE(SceneManager::Load("Other"));
    Scene* first = SceneManager::Active();
    // The order of -10 puts this probe ahead of Other0, so the move happens while the update pass
    // still has Other0 to reach.
    auto* probe = first->CreateNode("boot")->AddComponent<Probe>("boot", &journal, -10);
    bool kept = false;
    probe->onUpdate = [&](Probe& self) {
        if (kept) return;
        kept = true;
        SceneManager::KeepAcrossLoads(&self.GetNode());
    };
    Frame();
    Frame();
    EXPECT_EQ(Only(journal, "Start"), (Journal{"boot.Start", "Other0.Start"}));
    // Two frames, two updates: the probe must not be updated again in its new scene during the
    // frame in which it moves.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "boot.Update"), 2);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "boot.Awake"), 1);
    // The other probe must not be skipped either when the one before it leaves the scene in the
    // middle of the pass.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "Other0.Update"), 2);
}

TEST_F(Scenes, LoadingReplacesAPendingLoad) {
    ASSERT_TRUE(SceneManager::Load("Other"));
    SceneManager::LoadAsync("Three");
    Frame();
    const LoadOperation& op = SceneManager::LoadAsync("Other");
    while (!op.done) Frame();
    EXPECT_EQ(SceneManager::ActiveName(), "Other");
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "Three0.Awake"), 0);   // never woke
    // A component that never woke hears no OnDestroy, even though its node was already built.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "Three0.OnDestroy"), 0);
}

TEST_F(Scenes, SequenceThatKeepsItsOwnNode) {
    ASSERT_TRUE(SceneManager::Load("Other"));
    Scene* first = SceneManager::Active();
    auto* keeper = first->CreateNode("keeper")->AddComponent<Probe>("keeper", nullptr);
    auto* other = first->CreateNode("other")->AddComponent<Probe>("other", nullptr);
    int before = 0, after = 0, others = 0;
    // The state comes in as parameters because those are copied into the coroutine's frame, while
    // captures would stay behind in the lambda object.
    auto keep = [](Probe* self, int* before, int* after) -> Sequence {
        co_await NextFrame();
        ++*before;
        SceneManager::KeepAcrossLoads(&self->GetNode());   // moves this very sequence
        for (;;) {
            co_await NextFrame();
            ++*after;
        }
    };
    keeper->StartSequence(keep(keeper, &before, &after));
    // Two more sequences wait behind the one that moves, so a skipped or doubled entry in the pass
    // would show in their count.
    other->StartSequence(Count(&others));
    other->StartSequence(Count(&others));
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(before, 1);
    // The first frame makes the move, and the other two add one each.
    EXPECT_EQ(after, 2);
    EXPECT_EQ(others, 6);
    ASSERT_TRUE(SceneManager::Load("Three"));
    Frame();
    EXPECT_EQ(after, 3);
    // This owner went away with its scene and its count stands still, while the kept sequence has
    // gone on to 3.
    EXPECT_EQ(others, 6);
}
