// The loop played without a player: the lobby deploys the selected operation, the mission
// ends, the debrief returns to the lobby, and the driver stops after the Nth mission. The
// mission here ends by the operator going down, as the test decides; playing it is the
// mission's own business.
#include "LobbyFixture.h"
#include "game/core/GameFlow.h"
#include "game/core/MissionFixture.h"
#include "game/lobby/LobbyAutoplay.h"

namespace {
class LobbyLoopTest : public LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        std::ofstream(dir.File("content/missions.json"))
            << R"({"missions": [{"id": "fixture", "scene": "FixtureMission", "nameEn": "Fixture", "nameKo": "픽스처",)"
               R"( "hostiles": 2, "hostages": 1, "rooms": 6, "plan": []}]})";
        SceneManager::AddLoader([](const std::string& name, SceneBuild& build) {
            if (name != "FixtureMission") return false;
            build.Step([](Scene& s) { fixture::BuildHouse(s); });
            build.Step([](Scene& s) { AddBootstrap(s); });
            return true;
        });
        LobbyAutoplay::ForgetLoads();
        Device::ClearQuit();
    }
    void TearDown() override {
        Device::ClearQuit();
        LobbyTest::TearDown();
    }
};
}   // namespace

TEST_F(LobbyLoopTest, AutoplayDeploysReturnsFromTheDebriefAndStopsAfterTheLastMission) {
    CommandLine::Set(std::vector<std::string>{"quellbrook", "--autoplay", "--missions", "3"});
    LobbyAutoplay* driver = LobbyAutoplay::Install();
    ASSERT_TRUE(driver->autoplay);
    ASSERT_EQ(driver->missionLimit, 3);
    OpenLobby().ShowHowTo(false);

    int deployed = 0;
    std::string last = SceneManager::ActiveName();
    for (int frame = 0; frame < 60 * 120 && !Device::QuitRequested(); ++frame) {
        Frame();
        std::string now = SceneManager::ActiveName();
        if (now != last && now == "FixtureMission") ++deployed;
        last = now;
        // the mission ends a second after it started
        if (now == "FixtureMission" && Game::Flow && Game::Flow->Playing() && Game::Flow->Elapsed() > 1)
            Game::Flow->OnPlayerDown();
    }
    EXPECT_TRUE(Device::QuitRequested());
    EXPECT_EQ(deployed, 3);
    EXPECT_EQ(driver->missionsEnded, 3);
    EXPECT_EQ(SceneManager::ActiveName(), "FixtureMission") << "it quits at the third debrief";
    int toMission = 0, toLobby = 0;
    for (const auto& l : LobbyAutoplay::Loads()) {
        toMission += l.from == "Lobby" && l.to == "FixtureMission";
        toLobby += l.from == "FixtureMission" && l.to == "Lobby";
        EXPECT_GT(l.seconds, 0);
    }
    EXPECT_EQ(toMission, 3);
    EXPECT_EQ(toLobby, 2);
}

TEST_F(LobbyLoopTest, WithoutAutoplayTheLobbyWaitsForThePlayer) {
    CommandLine::Set(std::vector<std::string>{"quellbrook", "--missions", "oops"});
    LogCapture log;
    LobbyAutoplay* driver = LobbyAutoplay::Install();
    EXPECT_FALSE(driver->autoplay);
    EXPECT_EQ(driver->missionLimit, 0);
    EXPECT_EQ(log.Warnings(), 1);
    OpenLobby().ShowHowTo(false);
    Frames(3);
    EXPECT_EQ(SceneManager::ActiveName(), "Lobby");
    EXPECT_FALSE(Fader::Busy());
}
