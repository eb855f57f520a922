/*
 * Failed assertions are sent to a handler that can be swapped, and these tests check what it
 * receives, how it is put back, and that AssertCapture logs and counts failures while execution
 * continues. The handler is shared by the whole process, so each replacement must be undone.
 */
#include "engine/core/Assert.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace {
int calls = 0;
void Counting(const AssertFailure& f) {
    ++calls;
    EXPECT_STREQ(f.condition, "1 + 1 == 3");
    EXPECT_EQ(f.message, "arithmetic");
    EXPECT_GT(f.line, 0);
}
}   // namespace

TEST(Assert, TheHandlerIsReplaceableAndRestored) {
    calls = 0;
    Assert::Handler before = Assert::SetHandler(&Counting);
    QB_ASSERT(1 + 1 == 3, "arithmetic");
    QB_ASSERT(1 + 1 == 2, "arithmetic");   // a holding condition never reaches the handler
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Assert::SetHandler(before), &Counting);
}

TEST(Assert, ACaptureLogsCountsAndCarriesOnLikeARelease) {
    LogCapture log;
    {
        AssertCapture asserts;
        QB_ASSERT(false, "first");
        QB_ASSERT(2 < 1, "second");
        EXPECT_EQ(asserts.Count(), 2);
        EXPECT_STREQ(asserts.LastCondition(), "2 < 1");
    }
    EXPECT_TRUE(log.Contains("[Assert] error: second (2 < 1) at "));
    EXPECT_EQ(log.Warnings(), 2);
}

#ifndef NDEBUG
TEST(AssertDeathTest, TheDefaultHandlerAbortsADebugBuild) {
    // The threadsafe style runs the test binary afresh for the child instead of continuing from a
    // bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(QB_ASSERT(false, "stop here"), "stop here");
}
#endif
