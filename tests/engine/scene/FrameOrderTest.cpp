/*
 * Checks the order in which a frame runs the hooks of components, scene services and the host.
 * Probes, the Recorder service and a test host write a line to one shared journal for each hook,
 * and the tests compare it with the expected list. Most tests add probes, take a step and compare;
 * they clear the journal in between, since adding a component to a live scene already writes its
 * Awake and OnEnable.
 */
#include <gtest/gtest.h>

#include "Probe.h"
#include <algorithm>

#include "engine/input/Input.h"
#include "engine/scene/FrameStep.h"
#include "engine/scene/Time.h"
#include "engine/scene/Weak.h"
#include "support/TestSupport.h"

namespace {
class FrameOrder : public SceneFixture {
protected:
    // The journal belongs to this class and is destroyed before the base class with its scene.
    // Without this Clear the probes would write their last OnDisable and OnDestroy to a dead
    // vector.
    ~FrameOrder() override { scene.Clear(); }   // while the journal still exists
    // Each probe gets a node of its own with the same name, at the root unless a parent is given.
    // The scene owns the probe, so the returned pointer is good only until the probe is destroyed.
    Probe* Add(const std::string& name, int order = 0, int lateOrder = 0, Node* parent = nullptr) {
        return scene.CreateNode(name, parent)->AddComponent<Probe>(name, &journal, order, lateOrder);
    }
    Journal journal;
};

// The hooks use the journal without a null check, so a test must set it before the first step that
// reaches the service.
struct Recorder : SceneService {
    Journal* journal = nullptr;
    void FixedStep(float) override { journal->push_back("fixed"); }
    void AfterLateUpdate() override { journal->push_back("afterLate"); }
    void EndOfFrame() override { journal->push_back("endOfFrame"); }
};
}   // namespace

// Start and Update sort by the first number, LateUpdate by the second, lower first. So boot
// (−1000), hub (−100), the four probes at 0 and room (100) start in that order, while in
// LateUpdate the four with 0 lead and motor (100), vision (200) and camera (400) follow.
TEST_F(FrameOrder, PassesRunByExecutionOrder) {
    // Created out of order; equal orders keep creation order.
    Add("room", 100, 0);
    Add("boot", -1000, 0);
    Add("motor", 0, 100);
    Add("camera", 0, 400);
    Add("hub", -100, 0);
    Add("vision", 0, 200);
    Add("plain", 0, 0);
    journal.clear();
    Step();
    EXPECT_EQ(Only(journal, "Start"), (Journal{"boot.Start", "hub.Start", "motor.Start", "camera.Start", "vision.Start",
                                               "plain.Start", "room.Start"}));
    EXPECT_EQ(Only(journal, "Update"), (Journal{"boot.Update", "hub.Update", "motor.Update", "camera.Update",
                                                "vision.Update", "plain.Update", "room.Update"}));
    EXPECT_EQ(Only(journal, "LateUpdate"),
              (Journal{"room.LateUpdate", "boot.LateUpdate", "hub.LateUpdate", "plain.LateUpdate", "motor.LateUpdate",
                       "vision.LateUpdate", "camera.LateUpdate"}));
    // Every Start before any Update; every Update before any LateUpdate.
    auto first = [&](const std::string& hook) {
        // The dot in front of the name keeps "a.LateUpdate" from counting as an Update. A hook
        // that never ran gives the journal's size, a place after each entry.
        for (size_t i = 0; i < journal.size(); ++i)
            if (journal[i].ends_with("." + hook)) return i;
        return journal.size();
    };
    auto last = [&](const std::string& hook) {
        size_t at = 0;
        for (size_t i = 0; i < journal.size(); ++i)
            if (journal[i].ends_with("." + hook)) at = i;
        return at;
    };
    // The last call of one pass is compared with the first of the next, which covers every pair of
    // probes at once.
    EXPECT_LT(last("Start"), first("Update"));
    EXPECT_LT(last("Update"), first("LateUpdate"));
}

// Awake and Start run once in a component's life: switching it off and on again repeats only
// OnDisable and OnEnable.
TEST_F(FrameOrder, LifecycleOfOneComponent) {
    Probe* p = Add("a");
    EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable"}));   // at once in a live scene
    Step();
    Step();
    EXPECT_EQ(journal,
              (Journal{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate", "a.Update", "a.LateUpdate"}));
    journal.clear();
    p->SetEnabled(false);
    Step();
    p->SetEnabled(true);
    Step();
    // Destroy only marks the node, so the probe can still be asked on the next line. The step that
    // follows gives it no further Update, ends it, and leaves `p` dangling.
    scene.Destroy(&p->GetNode());
    EXPECT_TRUE(p->Destroying());
    Step();
    EXPECT_EQ(journal,
              (Journal{"a.OnDisable", "a.OnEnable", "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(FrameOrder, ServicesHearTheFixedStepAndTheFrameEnds) {
    auto& rec = scene.Service<Recorder>();
    rec.journal = &journal;
    Add("a");
    journal.clear();
    // The times are sums of powers of two, so the arithmetic is exact: 0.3125 is 2 × 0.125 with
    // 0.0625 left, and another 0.0625 makes one full step. With a step like 0.1, rounding could
    // lose or add one.
    Time::SetFixedStepAtNormalSpeed(0.125f);
    Step(0.3125f);   // owes two fixed steps and keeps 0.0625
    EXPECT_EQ(journal, (Journal{"fixed", "fixed", "a.Start", "a.Update", "a.LateUpdate", "afterLate", "endOfFrame"}));
    journal.clear();
    Step(0.0625f);   // one step owed now
    EXPECT_EQ(journal, (Journal{"fixed", "a.Update", "a.LateUpdate", "afterLate", "endOfFrame"}));
    EXPECT_EQ(&scene.Service<Recorder>(), &rec);   // one per scene
}

TEST_F(FrameOrder, TheSharedFrameStepCapsTheFixedStepsAndCallsTheHostInOrder) {
    // The fixture and the application run the same FrameStep; here a host of our own records
    // where its hooks fall, and a long frame shows the cap on catching up.
    struct Host final : FrameHost {
        Scene* scene = nullptr;
        Journal* journal = nullptr;
        void PumpEvents() override { journal->push_back("events"); }
        // Presses W before the frame reads its input. The probe's Update then has to find the key
        // down in the same frame, not one frame later.
        void FeedInput() override {
            journal->push_back("feed");
            InputEvent e;
            e.type = InputEvent::Type::KeyDown;
            e.key = Key::W;
            Input::Push(e);
        }
        void BeginFrame() override { journal->push_back("begin"); }
        // Hands over the one scene of the test, so the line written by Render must end in 1.
        void CollectScenes(std::vector<Scene*>& out) override { out.push_back(scene); }
        void Render(const std::vector<Scene*>& scenes) override {
            journal->push_back("render" + std::to_string(scenes.size()));
        }
        void EndFrame() override { journal->push_back("end"); }
    } host;
    host.scene = &scene;
    host.journal = &journal;
    auto& rec = scene.Service<Recorder>();
    rec.journal = &journal;
    Probe* a = Add("a");
    bool keySeen = false;
    a->onUpdate = [&](Probe&) { keySeen = Input::GetKeyDown(Key::W); };
    journal.clear();
    Time::SetFixedStepAtNormalSpeed(0.001f);
    FrameStep::Run(0.1f, host);   // 100 steps owed: 16 run, the rest is forgotten
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "fixed"), FrameStep::MaxFixedSteps);
    // The time for the roughly 84 steps not run is dropped, not carried over; otherwise one long
    // frame would make the following ones run at the cap as well.
    EXPECT_EQ(Time::fixedTimeAccumulator, 0.0f);
    EXPECT_TRUE(keySeen) << "input fed before the snapshot is read in the same frame";
    // The fixed steps are already counted; taking them out leaves a short list in which the place
    // of each host hook can be seen. Rendering falls between afterLate and endOfFrame.
    journal.erase(std::remove(journal.begin(), journal.end(), "fixed"), journal.end());
    EXPECT_EQ(journal, (Journal{"events", "feed", "begin", "a.Start", "a.Update", "a.LateUpdate", "afterLate",
                                "render1", "endOfFrame", "end"}));

    // The fixture's Step is the same loop, cap included.
    journal.clear();
    // Step goes through no host of this test, so the journal's fixed entries come from the
    // Recorder alone. 0.1 s still owes about 100 steps, and the same cap applies.
    Step(0.1f);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "fixed"), FrameStep::MaxFixedSteps);
    EXPECT_EQ(Time::fixedTimeAccumulator, 0.0f);
}

TEST_F(FrameOrder, DestroyDuringUpdateIsDeferredToTheFrameEnd) {
    // Order −1 makes `a` update before `b`, so `b` is destroyed before its own turn in this frame
    // and its Update must not appear.
    Probe* a = Add("a", -1);
    Probe* b = Add("b");
    Node* child = scene.CreateNode("b.child", &b->GetNode());
    child->AddComponent<Probe>("c", &journal);
    Step();
    journal.clear();
    // After the step `b` points to freed memory, so the test asks the weak reference, which turns
    // false when its target goes.
    Weak<Probe> weakB(b);
    a->onUpdate = [&](Probe&) {
        scene.Destroy(&b->GetNode());
        // Still there to read until the frame ends, but no longer found.
        EXPECT_EQ(b->name, "b");
        EXPECT_EQ(scene.FindComponent<Probe>(), a);
        // Just `a` is left: destroying b's node hides the probe on its child as well, although
        // only the parent was named.
        EXPECT_EQ(scene.FindComponents<Probe>().size(), 1u);
    };
    Step();
    EXPECT_EQ(journal,
              (Journal{"a.Update", "a.LateUpdate", "b.OnDisable", "b.OnDestroy", "c.OnDisable", "c.OnDestroy"}))
        << "b and its child are skipped once destroyed, and go at the end of the frame";
    EXPECT_FALSE(weakB);
    // The child was never a root and went with its parent, so a's node is the only one.
    EXPECT_EQ(scene.RootCount(), 1u);
}

// Each OnDestroy asks for one more destruction: a's takes b's node, and b's takes the component
// `c`. The end of the frame must therefore go on until nothing new is waiting; a single pass over
// the list would leave `b` or `c` for a later frame.
TEST_F(FrameOrder, DestroyedInOnDestroyGoesInTheSameFrame) {
    Probe* a = Add("a");
    Probe* b = Add("b");
    Probe* c = Add("c");
    a->onDestroy = [&](Probe&) { scene.Destroy(&b->GetNode()); };
    b->onDestroy = [&](Probe&) { scene.Destroy(c); };
    Step();
    scene.Destroy(&a->GetNode());
    Step();
    EXPECT_EQ(Only(journal, "OnDestroy"), (Journal{"a.OnDestroy", "b.OnDestroy", "c.OnDestroy"}));
    EXPECT_EQ(scene.RootCount(), 1u);   // c's node stays; only the component went
    EXPECT_EQ(scene.Root(0)->ComponentCount(), 0u);
}

// A component added in the middle of Update wakes at once but gets no Start, Update or LateUpdate
// in that frame, not even the LateUpdate that is still to come.
TEST_F(FrameOrder, ComponentAddedDuringUpdateStartsNextFrame) {
    Probe* spawner = Add("spawner");
    Probe* spawned = nullptr;
    Step();
    journal.clear();
    spawner->onUpdate = [&](Probe& self) {
        // The spawner's Update runs again in the second step; without this guard it would add
        // another pair.
        if (spawned) return;
        spawned = self.GetNode().AddComponent<Probe>("new", &journal, -5);
        Add("other");
    };
    Step();
    EXPECT_EQ(journal, (Journal{"spawner.Update", "new.Awake", "new.OnEnable", "other.Awake", "other.OnEnable",
                                "spawner.LateUpdate"}));
    journal.clear();
    Step();
    // Order −5 puts "new" ahead of its spawner in Update. In LateUpdate all three have order 0, so
    // creation order decides and the spawner is first again.
    EXPECT_EQ(journal, (Journal{"new.Start", "other.Start", "new.Update", "spawner.Update", "other.Update",
                                "spawner.LateUpdate", "new.LateUpdate", "other.LateUpdate"}));
}

// The child is never switched off itself; it stops because a node above it is inactive. The step
// in between adds nothing, and on return neither Awake nor Start is repeated. Parents come before
// children both ways.
TEST_F(FrameOrder, DeactivatingAParentDisablesTheSubtree) {
    Probe* parent = Add("p");
    Probe* child = Add("c", 0, 0, &parent->GetNode());
    Step();
    journal.clear();
    parent->GetNode().SetActive(false);
    EXPECT_FALSE(child->ActiveAndEnabled());
    Step();
    parent->GetNode().SetActive(true);
    Step();
    EXPECT_EQ(journal, (Journal{"p.OnDisable", "c.OnDisable", "p.OnEnable", "c.OnEnable", "p.Update", "c.Update",
                                "p.LateUpdate", "c.LateUpdate"}));
}

// Under an inactive node even Awake waits, unlike in an active one, where it runs inside
// AddComponent. The journal is never cleared here, so an early hook would show.
TEST_F(FrameOrder, ComponentsUnderAnInactiveNodeWakeWhenItIsActivated) {
    Node* holder = scene.CreateNode("holder");
    holder->SetActive(false);
    Node* inner = scene.CreateNode("inner", holder);
    Probe* p = inner->AddComponent<Probe>("p", &journal);
    Step();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(scene.FindComponent<Probe>(), p);   // found though inactive
    holder->SetActive(true);
    Step();
    EXPECT_EQ(journal, (Journal{"p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.LateUpdate"}));
}

// The second argument makes a scene that is not live yet: adding components and even running its
// update call no hooks. Activate then finishes Awake and OnEnable of one component before it goes
// to the next. The scene is a local and ends before the fixture's journal, which its probes still
// write to.
TEST_F(FrameOrder, LoadingSceneHoldsBackAwakeUntilActivated) {
    Scene loading("Loading", false);
    Node* n = loading.CreateNode("n");
    n->AddComponent<Probe>("a", &journal);
    n->AddComponent<Probe>("b", &journal);
    loading.RunUpdate();
    EXPECT_TRUE(journal.empty());
    loading.Activate();
    EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
}

TEST_F(FrameOrder, ApplicationPauseReachesActiveComponents) {
    Add("a");
    Probe* off = Add("off");
    off->SetEnabled(false);
    journal.clear();
    // The message goes out at once, without a step, and the disabled probe hears neither the pause
    // nor the resume.
    scene.SendApplicationPause(true);
    scene.SendApplicationPause(false);
    EXPECT_EQ(journal, (Journal{"a.Pause", "a.Resume"}));
}

TEST_F(FrameOrder, ClearEndsEverythingOnce) {
    Probe* a = Add("a");
    Add("b", 0, 0, &a->GetNode());
    // Runs in the middle of Clear: it adds a node and destroys it while the scene is being
    // emptied. Clear has to take this late node too, which the root count of 0 below confirms.
    a->onDestroy = [&](Probe&) { scene.Destroy(scene.CreateNode("late")); };   // must not dangle
    Step();
    journal.clear();
    scene.Clear();
    EXPECT_EQ(journal, (Journal{"a.OnDisable", "a.OnDestroy", "b.OnDisable", "b.OnDestroy"}));
    EXPECT_EQ(scene.RootCount(), 0u);
    Step();   // nothing left to run or to free
    // The four entries are those from Clear: the extra step must not end a component a second time
    // or call one that is gone.
    EXPECT_EQ(journal.size(), 4u);
}
