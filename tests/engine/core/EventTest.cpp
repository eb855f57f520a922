/*
 * Exercises an event whose handler list may change while it is being invoked. Handlers run in the
 * order added; one removed before its turn is skipped, and one added during a call waits for the
 * next. Handlers can be removed by the id that Add returns or by owner. The handlers here record
 * their calls in locals captured by reference, which the tests then compare.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Event.h"

TEST(Event, HandlersRunInTheOrderAdded) {
    Event<int> e;
    std::vector<std::string> calls;
    e.Add([&](int v) { calls.push_back(std::string("a").append(std::to_string(v))); });
    e.Add([&](int v) { calls.push_back(std::string("b").append(std::to_string(v))); });
    e.Add([&](int v) { calls.push_back(std::string("c").append(std::to_string(v))); });
    e.Invoke(1);
    e(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "c1", "a2", "b2", "c2"}));
    EXPECT_EQ(e.Count(), 3u);
}

TEST(Event, RemovingDuringInvoke) {
    // Each case: which handler removes which during the first call.
    struct Case {
        int remover, removed;
        std::vector<int> first, second;
    };
    const Case cases[] = {
        {0, 0, {0, 1, 2}, {1, 2}},   // itself
        {0, 1, {0, 2}, {0, 2}},      // a later one: not called even now
        {2, 0, {0, 1, 2}, {1, 2}},   // an earlier one: next time
        {1, 2, {0, 1}, {0, 1}},
    };
    for (const auto& c : cases) {
        Event<> e;
        // Sized up front and captured by reference, so that an early handler can look up the id of
        // one added after it.
        std::vector<Event<>::Id> ids(3);
        std::vector<int> calls;
        bool armed = true;
        for (int i = 0; i < 3; ++i)
            ids[i] = e.Add([&, i] {
                // Recorded before the removal, so a handler that removes itself still shows up in
                // the first round.
                calls.push_back(i);
                if (armed && i == c.remover) e.Remove(ids[c.removed]);
            });
        e.Invoke();
        EXPECT_EQ(calls, c.first) << c.remover << " removes " << c.removed;
        // The second round only observes who is left.
        armed = false;
        calls.clear();
        e.Invoke();
        EXPECT_EQ(calls, c.second) << c.remover << " removes " << c.removed;
        EXPECT_EQ(e.Count(), 2u);
    }
}

TEST(Event, HandlerAddedDuringInvokeWaitsForTheNext) {
    Event<> e;
    int late = 0, early = 0;
    e.Add([&] {
        ++early;
        // Adds on the first call only; otherwise the second call would register another handler.
        if (early == 1) e.Add([&] { ++late; });
    });
    e.Invoke();
    EXPECT_EQ(late, 0);
    e.Invoke();
    EXPECT_EQ(late, 1);
    EXPECT_EQ(early, 2);
}

TEST(Event, ClearDuringInvokeStopsTheRest) {
    Event<> e;
    int after = 0;
    e.Add([&] { e.Clear(); });
    e.Add([&] { ++after; });
    e.Invoke();
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(e.Empty());
}

TEST(Event, RemoveAllTakesOnlyThatOwner) {
    struct Listener {
        int heard = 0;
        void On(int v) { heard += v; }
    };
    Listener a, b;
    Event<int> e;
    e.Add(&a, &Listener::On);
    e.Add(&b, &Listener::On);
    // The same owner and method again is a second registration: one call makes a.heard 2, and
    // RemoveAll must take both.
    e.Add(&a, &Listener::On);
    int anonymous = 0;
    e.Add([&](int v) { anonymous += v; });
    e.Invoke(1);
    EXPECT_EQ(a.heard, 2);
    e.RemoveAll(&a);
    e.RemoveAll(nullptr);   // handlers without an owner stay
    e.Invoke(10);
    EXPECT_EQ(a.heard, 2);
    // 1 from the first call and 10 from the second.
    EXPECT_EQ(b.heard, 11);
    EXPECT_EQ(anonymous, 11);
    EXPECT_EQ(e.Count(), 2u);
}

TEST(Event, OwnerRemovedByAnotherHandlerDuringInvoke) {
    struct Listener {
        int heard = 0;
        void On() { ++heard; }
    };
    Listener victim;
    Event<> e;
    e.Add([&] { e.RemoveAll(&victim); });
    e.Add(&victim, &Listener::On);
    e.Invoke();
    EXPECT_EQ(victim.heard, 0);
    EXPECT_TRUE(e.Count() == 1);
}

TEST(Event, HandlerThatDestroysItsCaptureWhileRunning) {
    // The running handler removes itself; what it captured must stay alive until it returns.
    Event<> e;
    Event<>::Id id = 0;
    std::string seen;
    auto payload = std::make_shared<std::string>("still here");
    // The id is captured by reference because it is known only after Add returns. The payload is
    // captured by value, which gives the handler its own share.
    id = e.Add([&, payload] {
        e.Remove(id);
        seen = *payload;
    });
    // Now the handler holds the last share, so destroying it inside Remove would free the string
    // before it is read.
    payload.reset();
    e.Invoke();
    EXPECT_EQ(seen, "still here");
}
