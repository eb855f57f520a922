/*
 * Feeds command lines to AppOptions::Parse and checks the resulting options together with the
 * warnings logged on the way. Good values must land in their fields silently, while a bad or
 * missing value must cost one warning, leave the default in place and not disturb the flags after
 * it. Each test creates its LogCapture before parsing, since the warning counts depend on what was
 * logged while it was alive. The help text is checked last, for the app's own flags and the game's
 * switches.
 */
#include <gtest/gtest.h>

#include "engine/app/AppOptions.h"
#include "support/TestSupport.h"

namespace {
// Puts a program name in front, as argv has it, so tests list only the flags.
AppOptions Parse(std::vector<std::string> words) {
    words.insert(words.begin(), "quellbrook");
    return AppOptions::Parse(words);
}
}   // namespace

TEST(AppOptions, ReadsEveryFlag) {
    LogCapture log;
    // -qbdpi brings a value of its own, so 2.5 must pass without a warning just as the switch
    // does.
    auto o = Parse({"--headless", "--no-gpu",     "--frames",    "120",     "--fixed-dt", "0.02",    "--scene",
                    "Lobby",      "--screenshot", "out.png",     "--stats", "--log",      "run.log", "--size",
                    "1280x720",   "--fullscreen", "--audio-out", "mix.wav", "-qbnohud",   "-qbdpi",  "2.5"});
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.noGpu);
    EXPECT_EQ(o.frames, 120);
    EXPECT_FLOAT_EQ(o.fixedDt, 0.02f);
    EXPECT_EQ(o.scene, "Lobby");
    EXPECT_EQ(o.screenshot, "out.png");
    EXPECT_TRUE(o.stats);
    EXPECT_EQ(o.logPath, "run.log");
    EXPECT_EQ(o.width, 1280);
    EXPECT_EQ(o.height, 720);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_EQ(o.audioOut, "mix.wav");
    EXPECT_FALSE(o.help);
    EXPECT_EQ(log.Warnings(), 0) << "launch switches are the game's, not the app's";
    EXPECT_TRUE(Parse({"-h"}).help);
    EXPECT_TRUE(Parse({"--help"}).help);
}

// Covers values that do not parse, such as abc and 12x, values that parse but fall outside the
// accepted range, such as 32x32, a value too big for an int, a missing value and an unknown flag.
TEST(AppOptions, BadValuesWarnOnceAndKeepTheDefault) {
    struct Case {
        std::vector<std::string> words;
        const char* flag;
    };
    const Case cases[] = {
        {{"--frames", "abc"}, "--frames"},
        {{"--frames", "0"}, "--frames"},
        {{"--frames", "-3"}, "--frames"},
        {{"--frames", "12x"}, "--frames"},
        {{"--frames", "99999999999"}, "--frames"},
        {{"--frames"}, "--frames"},
        {{"--fixed-dt", "0"}, "--fixed-dt"},
        {{"--fixed-dt", "nan"}, "--fixed-dt"},
        {{"--fixed-dt", "2"}, "--fixed-dt"},
        {{"--fixed-dt", "0.5s"}, "--fixed-dt"},
        {{"--size", "0x0"}, "--size"},
        {{"--size", "1920"}, "--size"},
        {{"--size", "1920x"}, "--size"},
        {{"--size", "x1080"}, "--size"},
        {{"--size", "-640x480"}, "--size"},
        {{"--size", "100000x100"}, "--size"},
        {{"--size", "32x32"}, "--size"},
        {{"--scene"}, "--scene"},
        {{"--bogus"}, "--bogus"},
    };
    const AppOptions defaults;
    for (const auto& c : cases) {
        // A new capture for each case keeps the count at exactly one and lets the first line be
        // checked for the flag's name.
        LogCapture log;
        auto o = Parse(c.words);
        EXPECT_EQ(log.Warnings(), 1) << c.words[0] << " " << (c.words.size() > 1 ? c.words[1] : "");
        EXPECT_TRUE(log.Lines().size() == 1 && log.Lines()[0].starts_with("[App] warning: ") &&
                    log.Lines()[0].find(c.flag) != std::string::npos)
            << (log.Lines().empty() ? "" : log.Lines()[0]);
        EXPECT_EQ(o.frames, defaults.frames);
        EXPECT_EQ(o.fixedDt, defaults.fixedDt);
        EXPECT_EQ(o.width, defaults.width);
        EXPECT_EQ(o.height, defaults.height);
        EXPECT_EQ(o.scene, defaults.scene);
    }
}

TEST(AppOptions, ABadValueDoesNotEatTheNextFlag) {
    LogCapture log;
    // The second --frames still takes effect after the first one failed, and each bad value is
    // reported once, which makes two warnings.
    auto o = Parse({"--frames", "abc", "--headless", "--size", "0x0", "--frames", "7"});
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 7);
    EXPECT_EQ(o.width, 1920);
    EXPECT_EQ(log.Warnings(), 2);

    // A word that is itself a flag is not taken as a value: --frames and --screenshot each warn
    // and keep their defaults, while --headless and --no-gpu still apply. The same capture is
    // running, so the count goes from 2 to 4.
    auto missing = Parse({"--frames", "--headless", "--screenshot", "--no-gpu"});
    EXPECT_TRUE(missing.headless);
    EXPECT_TRUE(missing.noGpu);
    EXPECT_EQ(missing.frames, -1);
    EXPECT_EQ(missing.screenshot, "");
    EXPECT_EQ(log.Warnings(), 4);
}

// The second argument is the game's own text, which must appear in the help beside the app's
// flags.
TEST(AppOptions, HelpListsFlagsAndTheGamesSwitches) {
    std::string help = AppOptions::Help("quellbrook", "launch switches:\n  -qbnohud   no HUD\n");
    for (const char* flag : {"--headless", "--no-gpu", "--frames", "--fixed-dt", "--scene", "--screenshot", "--stats",
                             "--log", "--size", "--help", "-qbnohud"})
        EXPECT_NE(help.find(flag), std::string::npos) << flag;
    EXPECT_TRUE(help.starts_with("usage: quellbrook"));
}
