// Reference pictures of a mission as the game itself plays it: the real program, headless with
// rendering, the bot at the controls, fixed seeds and a fixed time step, at a small size. The
// gameplay frame in English and the same frame in Korean, the pause menu (a scripted Escape),
// the revive offer (a scripted walk into the hostiles on hard), and the debrief of a cleared
// mission. Where the moment depends on the bot (down, cleared), a fast run without a GPU finds
// its frame in the event trace first; the drawn run then stops a fixed time after it.
//
// Re-bless after an intended change (the bot, a house, the HUD): scripts/bless-goldens
// (QB_UPDATE_GOLDEN=1 on these tests). Without a GPU they skip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "../../engine/ui/GoldenCompare.h"
#include "support/TestSupport.h"

namespace {
// The bot clears OP 01 on this round (the bot's own checks use the same seeds).
constexpr const char* Scene = "HarbourFlat";
constexpr const char* ClearRound = "3";
constexpr const char* Step = "0.025";   // s a frame
constexpr float StepSeconds = 0.025f;
constexpr const char* Size = "640x400";

std::string Quote(const std::string& word) {
    std::string q = "'";
    for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

/// One run of the game in fresh folders under `dir`; returns the exit code, the log in `log`.
int RunGame(const TempDir& dir, const std::string& name, const std::vector<std::string>& args, int difficulty,
            std::string& log) {
    std::string home = dir.File(name);
    std::filesystem::create_directories(home + "/config");
    std::filesystem::create_directories(home + "/data");
    std::ofstream(home + "/config/settings.json") << "{ \"qb.difficulty\": " << difficulty << " }\n";
    std::ofstream(home + "/data/profile.json") << "{ \"version\": 1, \"howToSeen\": true }\n";
    std::string command = "QB_CONFIG_DIR=" + Quote(home + "/config") + " QB_DATA_DIR=" + Quote(home + "/data") +
                          " FONTCONFIG_FILE=" + Quote(std::string(QB_SOURCE_DIR) + "/content/fonts.conf") + " " +
                          Quote(QB_GAME_EXE);
    for (const std::string& a : args) command += " " + Quote(a);
    std::string logFile = home + "/log.txt";
    command += " >" + Quote(logFile) + " 2>&1";
    int rc = std::system(command.c_str());
    std::ifstream in(logFile);
    log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::vector<std::string> Mission(const std::string& round, const std::string& scene = Scene) {
    return {"--headless",   "--scene", scene,        "--deploy", "--autoplay", "--seed", "1",
            "--round-seed", round,     "--fixed-dt", Step,       "--size",     Size};
}

/// The frame of the first trace line that matches `pattern`; −1 when none does.
int FrameOf(const std::string& trace, const std::string& pattern) {
    std::ifstream in(trace);
    std::regex want(pattern), frame("\"frame\":([0-9]+)");
    std::smatch m;
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, want) && std::regex_search(line, m, frame)) return std::stoi(m[1]);
    return -1;
}

/// Plays the mission without a GPU to find the frame of an event of the trace.
int FindFrame(const TempDir& dir, const std::vector<std::string>& mission, int difficulty, const std::string& pattern) {
    std::vector<std::string> args = mission;
    std::string trace = dir.File("find.jsonl");
    args.insert(args.end(), {"--no-gpu", "--missions", "1", "--frames", "16000", "--trace", trace});
    std::string log;
    EXPECT_EQ(RunGame(dir, "find", args, difficulty, log), 0) << log;
    return FrameOf(trace, pattern);
}

/// What the drawn run must have played: the event of `pattern` at `frame` (none when empty).
struct Moment {
    std::string pattern;
    int frame = -1;
};

/// Draws the mission to `frames` and compares its last frame with the stored picture `name`.
void Expect(const TempDir& dir, const std::string& name, std::vector<std::string> args, int frames, int difficulty = 1,
            const Moment& moment = {}) {
    std::string shot = dir.File(name), trace = dir.File(name + ".jsonl");
    args.insert(args.end(), {"--frames", std::to_string(frames), "--screenshot", shot, "--trace", trace});
    std::string log;
    ASSERT_EQ(RunGame(dir, name + ".run", args, difficulty, log), 0) << log;
    if (log.find("running without GPU") != std::string::npos || !std::filesystem::exists(shot))
        GTEST_SKIP() << "no GL ES 3.0 context here";
    if (!moment.pattern.empty()) {
        ASSERT_EQ(FrameOf(trace, moment.pattern), moment.frame)
            << name << ": the drawn run did not play the mission the way the run without a GPU did";
    }
    std::string stored = std::string(QB_TEST_DIR) + "/fixtures/ui/bot";
    std::filesystem::create_directories(stored);
    GoldenDiff diff = CompareWithGolden(shot, stored + "/" + name, 24);
    ASSERT_EQ(diff.error, "") << name;
    // A driver's rounding passes; a moved figure, a changed digit or a wrong colour does not.
    EXPECT_LT(diff.off, 200u) << name << ": channels that differ by more than 24";
    EXPECT_LT(diff.mean, 0.15) << name << ": mean difference per channel";
}
}   // namespace

TEST(BotGolden, GameplayInEnglishAndTheSameFrameInKorean) {
    TempDir dir;
    // Ten seconds in: the bot on its way through the flat, the HUD round it.
    Expect(dir, "gameplay_en.png", Mission(ClearRound), 400);
    Expect(
        dir, "gameplay_ko.png",
        [] {
            auto args = Mission(ClearRound);
            args.push_back("-qbko");
            return args;
        }(),
        400);
}

TEST(BotGolden, PauseMenu) {
    TempDir dir;
    std::string script = dir.File("pause.txt");
    std::ofstream(script) << "# the player pauses eight seconds in\n8.0 key Escape down\n8.1 key Escape up\n";
    auto args = Mission(ClearRound);
    args.insert(args.end(), {"--input", script});
    Expect(dir, "pause.png", args, 360);
}

TEST(BotGolden, ReviveOffer) {
    TempDir dir;
    // The bot no longer falls on the rounds it plays, so the player does: on hard, with auto-fire
    // off, he walks left into the flat without firing until the hostiles put him down. A second
    // later the offer counts 7.
    std::string script = dir.File("walk.txt");
    std::ofstream(script) << "# walks in without firing\n0.5 key A down\n30 key A up\n";
    std::vector<std::string> walk{"--headless", "--scene", "HarbourFlat",  "--deploy", "-qbnoauto",
                                  "--seed",     "1",       "--round-seed", "3",        "--fixed-dt",
                                  Step,         "--size",  Size,           "--input",  script};
    const std::string downed = "\"ev\":\"operator\",\"why\":\"down\"";
    int down = FindFrame(dir, walk, 2, downed);
    ASSERT_GT(down, 0) << "the operator walking into the flat was not put down";
    Expect(dir, "revive.png", walk, down + static_cast<int>(1.0f / StepSeconds), 2, {downed, down});
}

TEST(BotGolden, DebriefOfAClearedMission) {
    TempDir dir;
    const std::string opened = "\"ev\":\"debrief\",\"cleared\":true";
    int clear = FindFrame(dir, Mission(ClearRound), 1, opened);
    ASSERT_GT(clear, 0) << "the bot did not clear round " << ClearRound;
    // The debrief fades in over half a second and counts its reward up; the bot leaves at 1.5 s.
    Expect(dir, "debrief.png", Mission(ClearRound), clear + static_cast<int>(1.2f / StepSeconds), 1, {opened, clear});
}
