/*
 * Drives the lobby and mission loop by polling once a frame. Update either counts down to a
 * deployment in a built lobby or passes the running mission to MissionFrame, which detects its
 * end, counts it and schedules the return. LateUpdate separately times scene loads. The driver
 * lives in the persistent scene, so its counters and a half-finished timing survive the switch;
 * the load list and the total of ended missions are static and outlive even the driver.
 */
#include "game/lobby/LobbyAutoplay.h"

#include <charconv>

#include "engine/core/CommandLine.h"
#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Time.h"
#include "game/core/Game.h"
#include "game/core/GameFlow.h"
#include "game/core/SceneFlow.h"
#include "game/lobby/LobbyUi.h"
#include "game/presentation/Fader.h"
#include "game/presentation/Hud.h"
#include "game/progression/Profile.h"

namespace {
Weak<LobbyAutoplay> instance;
std::vector<LobbyAutoplay::Load>& LoadList() {
    static std::vector<LobbyAutoplay::Load> loads;
    return loads;
}
}   // namespace

const std::vector<LobbyAutoplay::Load>& LobbyAutoplay::Loads() { return LoadList(); }
// Also zeroes the static mission total, but not the driver's own missionsEnded, which the mission
// limit is tested against.
void LobbyAutoplay::ForgetLoads() {
    LoadList().clear();
    ended = 0;
}
LobbyAutoplay* LobbyAutoplay::Instance() { return instance.Get(); }

// Repeated calls return the living driver without reading the switches again.
LobbyAutoplay* LobbyAutoplay::Install() {
    if (LobbyAutoplay* a = instance.Get()) return a;
    auto* driver = SceneManager::Persistent().CreateNode("Autoplay")->AddComponent<LobbyAutoplay>();
    instance = driver;
    driver->autoplay = CommandLine::Has("--autoplay");
    if (CommandLine::Has("--missions")) {
        std::optional<std::string> word = CommandLine::After("--missions");
        int n = 0;
        const char* end = word ? word->data() + word->size() : nullptr;
        // The whole word must be a number: "3x" stops before the end, and "0" and "-2" fail the
        // sign test. A number too large for int leaves n at 0 and is refused as well.
        if (word && std::from_chars(word->data(), end, n).ptr == end && n > 0)
            driver->missionLimit = n;
        else
            QB_WARN("Autoplay", "--missions wants a whole number above 0, not \"{}\"; no limit", word.value_or(""));
    }
    return driver;
}

void LobbyAutoplay::LateUpdate() {
    // Scene switches: from the frame the load starts to the first frame of the new scene.
    if (!loading && SceneManager::Loading()) {
        loading = true;
        loadFrom = SceneManager::ActiveName();
        loadStart = std::chrono::steady_clock::now();
    } else if (loading && !SceneManager::Loading()) {
        loading = false;
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - loadStart).count();
        LoadList().push_back({loadFrom, SceneManager::ActiveName(), s});
        QB_INFO("Autoplay", "{} -> {} loaded in {:.3f} s", loadFrom, SceneManager::ActiveName(), s);
    }
}

void LobbyAutoplay::Update() {
    float dt = Time::unscaledDeltaTime;
    Scene* active = SceneManager::Active();
    // Resetting here makes the lobby wait start only after loading and fading are over.
    if (!active || SceneManager::Loading() || Fader::Busy()) {
        lobbyT = 0;
        return;
    }
    if (LobbyUi* ui = active->FindComponent<LobbyUi>(); ui && ui->Built()) {
        if (!autoplay) return;
        lobbyT += dt;
        if (lobbyT < lobbyWait || !ui->mission || ui->dailyOn) return;
        if (!ui->Unlocked(ui->missionIndex))
            for (int i = ui->missionIndex; i >= 0; --i)
                if (ui->Unlocked(i)) {
                    ui->SelectMission(i);
                    break;
                }
        ui->Deploy();
        lobbyT = 0;
        return;
    }
    if (Game::Flow) MissionFrame(*Game::Flow, dt);
}

void LobbyAutoplay::MissionFrame(GameFlow& flow, float dt) {
    // A new mission: the profile's count is noted now, so a later rise, say 12 to 13, shows that
    // this one was paid.
    if (watching.Get() != &flow) {
        watching = &flow;
        missionsAtStart = Profile::Data().missions;
        resultT = returnT = -1;
    }
    if (counted.Get() != &flow) {
        if (flow.Result() == MissionResult::None) return;
        resultT = resultT < 0 ? 0 : resultT + dt;
        bool settled = Profile::Data().missions > missionsAtStart;
        // A settled mission counts at once. Unsettled, it counts after 4 s with the debrief
        // visible, or 8 s without it, given the default settleWait.
        bool debrief = Game::Hud && Game::Hud->DebriefVisible();
        // Where the debrief settles the mission, wait for the pay; else for the debrief, or a while.
        if (!settled && resultT < settleWait && !(debrief && resultT >= settleWait * 0.5f)) return;
        // Marks this flow as done, so later frames skip the counting and only run the return
        // timer.
        counted = &flow;
        ++missionsEnded;
        ++ended;
        QB_INFO("Autoplay", "mission {} ended ({})", missionsEnded, settled ? "settled" : "not settled");
        if (missionLimit > 0 && missionsEnded >= missionLimit) {
            Device::Quit();
            return;
        }
        if (autoplay) returnT = debriefWait;
        return;
    }
    if (returnT >= 0) {
        returnT -= dt;
        // The timer is now negative, so the test above fails next frame and the lobby is requested
        // once.
        if (returnT < 0) SceneFlow::ToLobby();
    }
}
