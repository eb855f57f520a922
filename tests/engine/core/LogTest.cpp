/*
 * Checks that a log call becomes one tagged line, that it reaches both the capture and an open
 * file, and that warnings and errors are counted. The log is process-wide, so the tests silence or
 * redirect it for a while and compare differences in its counter.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "support/TestSupport.h"

TEST(Log, LinesAreTaggedAndSingle) {
    EXPECT_EQ(Log::Format(LogLevel::Info, "Round", "seed 7"), "[Round] seed 7");
    EXPECT_EQ(Log::Format(LogLevel::Warning, "Profile", "bad\nfile\r"), "[Profile] warning: bad file ");
    // The explicit length of 10 keeps the text from ending at its embedded NUL. Each control byte
    // becomes one space, which disarms the escape sequence but leaves its printable part.
    EXPECT_EQ(Log::Format(LogLevel::Info, "Storage", std::string("a\0b\x1b[2Jc\t\x7f", 10)), "[Storage] a b [2Jc  ");
    EXPECT_EQ(Log::Format(LogLevel::Info, "Loc", "한국어 ✓"), "[Loc] 한국어 ✓");   // UTF-8 passes whole
    EXPECT_EQ(Log::Format(LogLevel::Error, "Post", "x"), "[Post] error: x");
}

TEST(Log, CountsWarningsAndWritesTheFile) {
    TempDir dir;
    LogCapture capture;
    Log::SetEcho(false);
    // The counter may already hold warnings from earlier tests.
    int before = Log::Warnings();
    ASSERT_TRUE(Log::OpenFile(dir.File("run.log")));
    QB_INFO("Flow", "start {}", 1);
    QB_WARN("Flow", "odd {}", 2);
    QB_ERROR("Flow", "broken");
    Log::CloseFile();
    QB_INFO("Flow", "after close");
    Log::SetEcho(true);
    EXPECT_EQ(Log::Warnings() - before, 2);
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"[Flow] start 1", "[Flow] warning: odd 2",
                                                         "[Flow] error: broken", "[Flow] after close"}));
    std::ifstream in(dir.File("run.log"));
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "[Flow] start 1\n[Flow] warning: odd 2\n[Flow] error: broken\n");
}

TEST(Log, UnopenableFileIsAWarning) {
    TempDir dir;
    LogCapture capture;
    EXPECT_FALSE(Log::OpenFile(dir.File("missing/folder/run.log")));
    EXPECT_EQ(capture.Warnings(), 1);
    EXPECT_TRUE(capture.Contains("[Log] warning: cannot open log file"));
}
