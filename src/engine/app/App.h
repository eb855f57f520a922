#pragma once
// The application: a window with an OpenGL ES 3.0 context (or an offscreen surface with
// --headless, or no GL at all with --no-gpu), and the frame loop:
//   time → events and input → scene loading step → fixed steps → Update → sequences →
//   LateUpdate → after-update services → render → deferred destroys → present.
#include <functional>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/AppModule.h"
#include "engine/app/AppOptions.h"

union SDL_Event;

struct AppConfig {
    std::string program = "app";              ///< the command's name, in --help
    std::string title = "App";                ///< the window's title
    std::string configFolder;                 ///< the settings folder's name (default: `program`)
    std::string dataFolder;                   ///< the data folder's name (default: `program`)
    std::vector<std::string> contentSearch;   ///< content folders relative to the executable
    std::string defaultScene;                 ///< when --scene is absent or unknown
    std::string helpExtra;                    ///< appended to --help (the game's launch switches)
    std::vector<std::string> flags;           ///< further "--" flags the program reads itself (no value)
    std::function<void()> onStart;            ///< devices are up; register loaders and resources here
    std::function<void()> onShutdown;         ///< scenes are gone, devices still up
};

class App {
public:
    /// Runs the whole application; returns the process exit code.
    static int Run(int argc, const char* const* argv, AppConfig config);

    static const AppOptions& Options();
    static bool HasGpu();   ///< a GL ES 3.0 context is current
    static void AddModule(std::unique_ptr<AppModule> module);
    template <typename T>
    static T* FindModule() {
        for (size_t i = 0; i < ModuleCount(); ++i)
            if (auto* m = dynamic_cast<T*>(ModuleAt(i))) return m;
        return nullptr;
    }
    static size_t ModuleCount();
    static AppModule* ModuleAt(size_t i);

    /// The colour the frame is cleared to when no renderer draws it.
    static inline glm::vec4 clearColor{0.07f, 0.08f, 0.10f, 1.0f};

    /// Turns one SDL event into input events, window changes or a quit; the pump and tests use it.
    static void HandleEvent(const SDL_Event& event);

    /// Runs one frame of the loop with `dt` seconds of real time (tests drive frames with it).
    static void Frame(float dt);

    /// Saves the settings, closes the scenes, the modules and the window (the end of Run; the
    /// browser build calls it when its frame loop ends).
    static void Shutdown();
};
