/*
 * Builds the application's configuration, including the start callback that wires the game
 * together. That callback registers debug views, scene loaders and replay switches first, then the
 * bootstraps, autoplay and modules that a run with --overview leaves out. Loaders only describe
 * build steps for a scene name they recognise; the bootstrap components added by those steps take
 * over from there. Two modules work beside the scenes: one turns the autoplay's load records into
 * statistics, the other feeds made-up mission results through the economy every frame.
 */
#include "game/platform/GameMain.h"

#include <charconv>
#include <cmath>

#include "engine/app/AppModule.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Time.h"
#include "game/core/GameBootstrap.h"
#include "game/core/MissionStats.h"
#include "game/core/QualityGovernor.h"
#include "game/core/Round.h"
#include "game/core/SceneFlow.h"
#include "game/core/SystemLabels.h"
#include "game/core/Trace.h"
#include "game/lobby/LobbyAutoplay.h"
#include "game/lobby/LobbyBootstrap.h"
#include "game/presentation/DebugViews.h"
#include "game/progression/Economy.h"
#include "game/progression/MissionCatalog.h"
#include "game/progression/Profile.h"
#include "game/world/HouseBehaviours.h"
#include "game/world/HouseLoader.h"
#include "game/world/VisionSystem.h"

#include <nlohmann/json.hpp>

namespace {
// The start screen until the lobby exists: the frame's colour answers the player's input,
// so a fresh build can be seen to run, draw and listen.
class StartScreen final : public Component {
public:
    void Update() override {
        // Unscaled time keeps the pulse going when game time is slowed or stopped. The sine is
        // mapped to 0..1 and repeats about every 4.2 seconds (2π / 1.5).
        float pulse = 0.5f + 0.5f * std::sin(static_cast<float>(Time::unscaledTime) * 1.5f);
        glm::vec4 colour{0.06f + 0.03f * pulse, 0.08f + 0.03f * pulse, 0.11f + 0.04f * pulse, 1};
        glm::vec2 mouse = Input::MousePosition();
        // The size checks keep the divisions below from dividing by zero; without a pointer the
        // colour keeps its plain pulse.
        if (Screen::width > 0 && Screen::height > 0 && Input::MousePresent()) {
            colour.r += 0.12f * mouse.x / Screen::width;
            colour.b += 0.12f * mouse.y / Screen::height;
        }
        // Input sets the flash to full and the next line already takes off this frame's share, so
        // at 60 frames a second the first frame shows 0.95. Holding a touch renews it every frame;
        // otherwise it is gone after a third of a second.
        if (Input::AnyKeyDown() || Input::TouchCount() > 0) flash = 1;
        flash = std::max(0.0f, flash - Time::unscaledDeltaTime * 3);
        colour += glm::vec4(0.35f, 0.22f, 0.05f, 0) * flash;
        App::clearColor = colour;
        if (Input::GetKeyDown(Key::Escape)) Device::Quit();
    }
    float flash = 0;
};

/// Adds every lobby ↔ mission switch and its time to the --stats line.
class LoopStats final : public AppModule {
public:
    const char* Name() const override { return "loop"; }
    void AddStats(nlohmann::json& stats) override {
        nlohmann::json loads = nlohmann::json::array();
        // Both are the longest load of their direction, not an average, and stay 0 when no such
        // switch happened.
        double toMission = 0, toLobby = 0;
        for (const auto& l : LobbyAutoplay::Loads()) {
            // Rounded to whole milliseconds: 1.23456 becomes 1235 / 1000 = 1.235.
            loads.push_back({{"from", l.from}, {"to", l.to}, {"seconds", std::round(l.seconds * 1000) / 1000}});
            // A lobby reloaded from the lobby counts in neither direction, though it is still
            // listed in the array.
            if (l.from == SceneFlow::LobbyScene && l.to != SceneFlow::LobbyScene)
                toMission = std::max(toMission, l.seconds);
            // An empty origin means there was no scene to come from, so such a load of the lobby
            // is not taken for a return from a mission.
            if (l.to == SceneFlow::LobbyScene && l.from != SceneFlow::LobbyScene && !l.from.empty())
                toLobby = std::max(toLobby, l.seconds);
        }
        stats["scene_loads"] = loads;
        stats["lobby_to_mission_s"] = std::round(toMission * 1000) / 1000;
        stats["mission_to_lobby_s"] = std::round(toLobby * 1000) / 1000;
        stats["missions_ended"] = LobbyAutoplay::MissionsEnded();
    }
};
}   // namespace

namespace {
/// --settle-loop: settles one finished mission into the profile every frame, through the
/// economy's own path (which saves before it returns), and logs the count once the save is
/// done. It is how the save is proven against a process killed at any instant.
class SettleLoop final : public AppModule {
public:
    // Logs what the profile holds before this run settles anything, so it can be compared with the
    // last "saved mission" line of an earlier run. Clears are also summed over the records, giving
    // a second count to hold against the profile's own total.
    SettleLoop() {
        if (auto catalog = MissionCatalog::Load())
            for (const auto& m : catalog->missions) maps.push_back(m.id);
        // EndFrame takes a remainder by the number of maps, so the list must not stay empty when
        // the catalog is missing or has no missions.
        if (maps.empty()) maps.push_back("practice");
        const ProfileData& d = Profile::Data();
        int64_t recordClears = 0;
        for (const auto& r : d.records) recordClears += r.clears;
        QB_INFO("Profile", "settle-loop: profile holds {} missions, {} clears, {} in its records", d.missions, d.clears,
                recordClears);
    }
    const char* Name() const override { return "settle-loop"; }
    // Derives every field of the outcome from the counter, so each run settles the same sequence
    // for the same catalog. For n = 9 the difficulty is 0, the mission is cleared, the rating is 4
    // and the time is 62 seconds.
    void EndFrame() override {
        MissionOutcome o;
        o.map = maps[static_cast<size_t>(n % static_cast<int64_t>(maps.size()))];
        o.difficulty = static_cast<int32_t>(n % 3);
        // Every fourth mission fails (n = 3, 7, 11 and so on), so both kinds of outcome reach the
        // profile; a failed one has rating 0.
        o.cleared = n % 4 != 3;
        o.rating = o.cleared ? static_cast<int32_t>(n % 5) : 0;
        o.time = 60.0f + static_cast<float>(n % 7);
        o.rooms = 3;
        o.shots = 10;
        o.hits = 6;
        Economy::Settle(o);
        ++n;
        // Must stay after Settle: the line vouches for a save that is already done, so a kill
        // between the two can leave the profile ahead of the log but not behind it.
        QB_INFO("Profile", "settle-loop: saved mission {}", Profile::Data().missions);
    }

private:
    std::vector<std::string> maps;
    // Missions settled in this run, starting at 0 again after a restart, unlike the profile's
    // total that gets logged.
    int64_t n = 0;
};
}   // namespace

namespace {
/// --round-seed and --trace, and the mission object of --stats.
void StartReplaySwitches() {
    if (CommandLine::Has("--round-seed")) {
        auto v = CommandLine::After("--round-seed");
        int32_t seed = 0;
        // from_chars reports errors without throwing. A missing value yields a default result
        // whose error code also reads as success, which is why the test below checks v first.
        auto [p, ec] = v ? std::from_chars(v->data(), v->data() + v->size(), seed) : std::from_chars_result{};
        // The whole text must be consumed: "12abc" parses as 12 but stops at the "a" and is
        // refused. A number too large for 32 bits is refused through the error code.
        if (v && ec == std::errc() && p == v->data() + v->size()) {
            Round::seedForced = true;
            Round::forcedSeed = seed;
        } else {
            QB_WARN("Round", "--round-seed wants a whole number, not \"{}\"; rounds draw their seeds", v.value_or(""));
        }
    }
    if (CommandLine::Has("--trace")) {
        auto v = CommandLine::After("--trace");
        // Finding "--" at position 0 means the next switch follows directly, as in "--trace
        // --autoplay"; it must not become the name of the trace file.
        if (v && v->rfind("--", 0) != 0)
            Trace::Open(*v);
        else
            QB_WARN("Trace", "--trace needs a file; tracing off");
    }
    // Added whether or not either switch was given, since the mission statistics do not depend on
    // them.
    App::AddModule(std::make_unique<MissionStats>());
}
}   // namespace

// The raw literal keeps its line breaks and columns as typed, so its alignment is part of the
// output. The double-dash switches named here are the same ones that Config lists in its flags; a
// new one belongs in both places.
const char* GameMain::LaunchSwitchHelp() {
    return R"(launch switches:
  -qbclean            no mission card during deployment
  -qbnohud            the mission HUD is built but not drawn
  -qbnoauto           automatic fire off, whatever the setting
  -qbdpi VALUE        screen density used for UI scaling
  -qblang CODE        language code, ahead of the stored setting
  -qbko               Korean, ahead of the stored setting

playing without a player:
  --autoplay          a bot plays: in the lobby it deploys the selected operation, in a
                      mission it plays the operator, at the debrief it returns
  --missions N        quit once the Nth mission has ended
  --settle-loop       settle a finished mission into the profile and save it every frame
                      (for proving the save against a killed process)

developer views:
  --deploy            a mission scene starts deployed, as arriving from the lobby does
                      (no title card)
  --overview          a house scene without its mission: the floor plan from above under
                      flat light (for checking a house's layout)
  --debug LIST        draw developer overlays, comma-separated: walk (the walk grid and
                      blocked cells), sight (sight segments, doors as they stand), rooms (room
                      ids, states and clearing samples); F3 shows or hides them in a window

replays:
  --round-seed N      every round rolled takes the seed N
  --trace FILE        write the mission's events to FILE, one JSON object a line

load:
  --load-ms MS        every frame takes at least MS milliseconds (22.2 makes 45 fps), to
                      watch the frame governor lower the render scale
)";
}

// Only fills in values and callbacks; no loader or module is registered until onStart is called.
// The callbacks capture nothing, so the returned copy does not depend on this function's locals.
AppConfig GameMain::Config() {
    AppConfig config;
    config.program = "quellbrook";
    config.title = "Quellbrook";
    config.configFolder = "quellbrook";
    config.dataFolder = "quellbrook";
    config.contentSearch = {"content", "../share/quellbrook/content"};
    config.defaultScene = SceneFlow::LobbyScene;
    config.helpExtra = LaunchSwitchHelp();
    config.flags = {"--overview", "--deploy",   "--debug",       "--round-seed", "--trace",
                    "--autoplay", "--missions", "--settle-loop", "--load-ms"};
    config.onShutdown = [] { Trace::Close(); };
    config.onStart = [] {
        SystemLabels::Register();
        VisionSystem::RegisterDebugView();
        DebugViews::Install();
        // Answers only to the name "Start". The default scene is the lobby, so the start screen
        // appears only when it is asked for by name.
        SceneManager::AddLoader([](const std::string& name, SceneBuild& build) {
            if (name != "Start") return false;
            build.Step([](Scene& scene) { scene.CreateNode("Start")->AddComponent<StartScreen>(); });
            return true;
        });
        // Registered ahead of the bare lobby loader further down, which accepts the lobby's name
        // unconditionally and is meant to serve only as the fallback.
        HouseLoader::Register();
        StartReplaySwitches();
        // Sets the same flag as an arrival from the lobby, so the mission scene skips its title
        // card.
        if (CommandLine::Has("--deploy")) SceneFlow::FromLobby = true;
        // Without a bootstrap the loader shows the house from above under flat light.
        if (CommandLine::Has("--overview")) return;
        // With --overview the callback has already returned, so nothing from here on is set up: no
        // bootstraps, bare lobby, autoplay, loop statistics, settle loop or frame load.
        HouseBehaviours::SetBootstrap("GameBootstrap", [](Node& node, Camera& camera) {
            node.AddComponent<GameBootstrap>()->mainCamera = &camera;
        });
        HouseBehaviours::SetBootstrap("LobbyBootstrap", [](Node& node, Camera& camera) {
            node.AddComponent<LobbyBootstrap>()->mainCamera = &camera;
        });
        // Without its baked house the lobby still opens, on a bare stage at the origin.
        SceneManager::AddLoader([](const std::string& name, SceneBuild& build) {
            if (name != SceneFlow::LobbyScene) return false;
            build.Step([](Scene& scene) {
                // The camera is made before the bootstrap because the bootstrap is handed a
                // pointer to it.
                auto* cam = scene.CreateNode("Main Camera")->AddComponent<Camera>();
                cam->main = true;
                scene.CreateNode("Bootstrap")->AddComponent<LobbyBootstrap>()->mainCamera = cam;
            });
            return true;
        });
        LobbyAutoplay::Install();
        App::AddModule(std::make_unique<LoopStats>());
        // Opt-in only, because it writes invented missions into the profile in use.
        if (CommandLine::Has("--settle-loop")) App::AddModule(std::make_unique<SettleLoop>());
        QualityGovernor::InstallLoad();
    };
    return config;
}
