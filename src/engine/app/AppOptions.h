#pragma once
// The application's command-line flags. Anything else on the line (the game's "-qb" launch
// switches among it) stays in CommandLine for whoever reads it.
#include <string>
#include <vector>

struct AppOptions {
    bool headless = false;             ///< no window: SDL's offscreen video driver, still rendering with GL
    bool noGpu = false;                ///< no GL at all: the GL-less renderer
    int frames = -1;                   ///< quit after this many frames; < 0 runs until closed
    float fixedDt = 0;                 ///< > 0: every frame advances time by exactly this much
    std::string scene;                 ///< start in this scene
    std::string screenshot;            ///< write the last frame here as PNG
    bool stats = false;                ///< print one JSON line of frame statistics at exit
    std::string logPath;               ///< also write the log here
    std::string audioOut;              ///< write the whole run's mix here as WAV
    int width = 1920, height = 1080;   ///< window or offscreen surface, px
    bool seeded = false;               ///< --seed given: the shared cosmetic generator starts from `seed`
    int seed = 0;
    std::string inputScript;   ///< play this script of device events (--input)
    bool fullscreen = false;
    bool help = false;

    /// Parses argv; malformed values are logged and left at their defaults.
    /// `known` lists further flags the program reads itself, so they are not warned about.
    static AppOptions Parse(const std::vector<std::string>& words, const std::vector<std::string>& known = {});
    static std::string Help(const std::string& program, const std::string& extra);
};
