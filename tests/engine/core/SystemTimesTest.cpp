/*
 * Feeds made-up milliseconds into labelled timers, closes frames by hand and reads the percentiles
 * back from a JSON report. The timers are shared static state, so the test resets them first and
 * switches them off after each part.
 */
#include "engine/core/SystemTimes.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {
struct Walls {};
struct Doors {};
}   // namespace

TEST(SystemTimes, FramesSumTheirScopesPerLabelAndReportMedianAndTail) {
    SystemTimes::Reset();
    SystemTimes::LabelType<Walls>("test.walls");
    EXPECT_EQ(SystemTimes::LabelOf(typeid(Walls)), SystemTimes::Label("test.walls"));
    EXPECT_EQ(SystemTimes::LabelOf(typeid(Doors)), SystemTimes::None);
    int walls = SystemTimes::Label("test.walls"), idle = SystemTimes::Label("test.idle");

    SystemTimes::Enable(false);
    SystemTimes::EndFrame();   // switched off: no frame is kept
    SystemTimes::Enable(true);
    // 200 frames: two scopes of 1 ms each, and three slow frames of 50 ms at the end.
    for (int f = 0; f < 200; ++f) {
        SystemTimes::Add(walls, 1);
        // Both scopes add up within a frame: 1 + 1 = 2 ms for frames 0 to 196, 1 + 49 = 50 ms for
        // the last three. Those three are 1.5% of 200, enough to reach the 99th percentile but not
        // the median.
        SystemTimes::Add(walls, f >= 197 ? 49 : 1);
        SystemTimes::EndFrame();
    }
    nlohmann::json report;
    SystemTimes::Report(report);
    SystemTimes::Enable(false);
    EXPECT_DOUBLE_EQ(report["test.walls"]["p50"].get<double>(), 2.0);
    EXPECT_DOUBLE_EQ(report["test.walls"]["p99"].get<double>(), 50.0);
    EXPECT_FALSE(report.contains("test.idle")) << "a label that never ran is left out";
    (void)idle;
#ifdef QB_SYSTEM_TIMING
    SystemTimes::Reset();
    SystemTimes::Enable(true);
    { QB_TIME_SCOPE(walls); }
    SystemTimes::EndFrame();
    SystemTimes::Report(report);
    SystemTimes::Enable(false);
    EXPECT_TRUE(report.contains("test.walls")) << "a scope timer adds to its label";
#endif
}
