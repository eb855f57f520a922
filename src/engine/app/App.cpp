/*
 * Starts SDL and an OpenGL ES 3.0 context, runs the program frame by frame and shuts it down,
 * falling back to running without a GPU where graphics are missing. Everything shares one
 * AppState, reached through A(). Run fills it from the command line, opens the window, installs
 * the modules, loads the first scene and loops; Frame passes the time step to FrameStep, which
 * works through AppFrameHost to reach events, input, scenes and drawing. In a browser,
 * BrowserFrame takes the place of the loop. Modules are created once the context is settled and
 * shut down in reverse before it goes.
 */
#include "engine/app/App.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb/stb_image_write.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "engine/app/SdlInput.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SystemTimes.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/FrameStep.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Time.h"
#include "engine/storage/DataDir.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/UiModule.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

namespace {
using Clock = std::chrono::steady_clock;

// The options are not just what the user asked for: the start-up fallbacks set noGpu and headless
// in them. Whether there is a GPU is decided by gl being non-null.
struct AppState {
    AppOptions options;
    AppConfig config;
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    // True once SDL's video part has started, even if a headless run then got no window.
    bool sdlVideo = false;
    std::vector<std::unique_ptr<AppModule>> modules;
    bool paused = false;
    // Starts at a value ApplyPacing never computes, so its first call with a context sets the
    // interval.
    int appliedSwapInterval = -2;
    // Drawable pixels per window unit: a window 1440 wide with a drawable of 2880 gives 2. Input
    // translation receives it.
    float pixelScale = 1;
    std::vector<float> cpuMs;
    std::vector<float> frameMs;   ///< the whole frame: work, screenshot and present (not pacing)
    bool offscreenSwap = false;   ///< the driver's swap presents nothing and waits for nothing
    GLsync lastFrame = nullptr;   ///< the previous offscreen frame's end
};
// Built on first use, so callers do not depend on the order of static constructors.
AppState& A() {
    static AppState a;
    return a;
}

// Takes the size from the drawable when there is a context, from the window when there is none,
// and from the options when there is no window. Modules hear of it only if the size in pixels
// changed.
void UpdateScreenSize() {
    auto& a = A();
    int w = a.options.width, h = a.options.height;
    if (a.window) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(a.window, &ww, &wh);
        if (a.gl)
            SDL_GL_GetDrawableSize(a.window, &w, &h);
        else
            w = ww, h = wh;
        // Set before the early return below, as the scale can change while the pixel size stays
        // the same.
        a.pixelScale = ww > 0 ? static_cast<float>(w) / ww : 1.0f;
    }
    if (w == Screen::width && h == Screen::height) return;
    Screen::width = w;
    Screen::height = h;
    // The whole screen until something narrows it; in a browser ReadPageScreen does so on each
    // frame.
    Screen::safeArea = {0, 0, static_cast<float>(w), static_cast<float>(h)};
    for (auto& m : a.modules) m->OnResize(w, h);
}

// Losing focus and being minimised can both report the same pause, so a repeated state is ignored.
// Settings are saved on the way in, because a system may end a background program without another
// event. Modules are told before scenes.
void SetPaused(bool paused) {
    auto& a = A();
    if (a.paused == paused) return;
    a.paused = paused;
    Device::focused = !paused;
    if (paused) SettingsStore::Save();
    for (auto& m : a.modules) m->OnPause(paused);
    for (Scene* s : SceneManager::Scenes()) s->SendApplicationPause(paused);
}

void ToggleFullscreen() {
    auto& a = A();
    if (!a.window || a.options.headless) return;
    // SDL's desktop flag includes the plain fullscreen bit, so the test is true in either
    // fullscreen mode.
    bool full = SDL_GetWindowFlags(a.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(a.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    Screen::fullScreen = !full;
}

// Returns false only when a visible run gets no window at all. Other failures set noGpu and return
// true, so the caller must look at gl and window rather than the result to know what it has.
bool CreateWindowAndContext() {
    auto& a = A();
    // SDL reads these when it creates the window and context, so they must be set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    // With high density allowed, the drawable can have more pixels than the window has units;
    // UpdateScreenSize therefore asks for both sizes.
    uint32_t flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (!a.options.noGpu) flags |= SDL_WINDOW_OPENGL;
    if (!a.options.headless) flags |= SDL_WINDOW_RESIZABLE;
    if (a.options.fullscreen && !a.options.headless) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    int w = a.options.width, h = a.options.height;
#ifdef __EMSCRIPTEN__
    // The page's canvas fills the browser's window; SDL keeps it so as the window resizes.
    w = EM_ASM_INT({ return window.innerWidth; });
    h = EM_ASM_INT({ return window.innerHeight; });
    flags |= SDL_WINDOW_RESIZABLE;
#else
    if (!a.options.headless && !a.options.fullscreen) {
        // Fit the window to the display, keeping the landscape shape.
        SDL_Rect usable;
        // Both sides get the same factor, leaving a margin of at least a tenth. For 1728 × 1080 on
        // a usable area of 1440 × 900 it is 0.75, giving 1296 × 810. Headless runs keep the exact
        // size asked for.
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && (w > usable.w || h > usable.h)) {
            float s = std::min(usable.w * 0.9f / w, usable.h * 0.9f / h);
            w = static_cast<int>(w * s);
            h = static_cast<int>(h * s);
        }
    }
#endif
    // Captures by reference, so the second attempt below sees the flags without OpenGL.
    auto create = [&] {
        return SDL_CreateWindow(a.config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    };
    a.window = create();
    if (!a.window && (flags & SDL_WINDOW_OPENGL)) {
        // No GL driver at all (no EGL, no Mesa): the logic still runs, like --no-gpu.
        QB_WARN("App", "no OpenGL ES 3.0 window ({}); running without GPU", SDL_GetError());
        a.options.noGpu = true;
        flags &= ~SDL_WINDOW_OPENGL;
        a.window = create();
    }
    // A headless run can do without even a plain window; its screen size then comes from the
    // options.
    if (!a.window && a.options.headless) {
        QB_WARN("App", "no offscreen surface ({}); running without one", SDL_GetError());
        a.options.noGpu = true;
        return true;
    }
    if (!a.window) {
        QB_ERROR("App", "cannot create a window: {}", SDL_GetError());
        return false;
    }
    if (a.options.noGpu) return true;
    a.gl = SDL_GL_CreateContext(a.window);
    if (!a.gl) {
        QB_WARN("App", "no OpenGL ES 3.0 context ({}); running without GPU", SDL_GetError());
        a.options.noGpu = true;
        return true;
    }
    SDL_GL_MakeCurrent(a.window, a.gl);
    // epoxy reports 3.0 as 30 and needs a current context to ask, hence the call just before. The
    // window is kept when the context is dropped.
    if (epoxy_gl_version() < 30) {
        QB_WARN("App", "the GL context is below ES 3.0; running without GPU");
        SDL_GL_DeleteContext(a.gl);
        a.gl = nullptr;
        a.options.noGpu = true;
        return true;
    }
    QB_INFO("App", "GL: {} / {}", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
            reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return true;
}

/// Ends a frame on a surface whose swap does nothing (SDL's offscreen driver): a real swap hands
/// the frame to the GPU and lets at most one frame queue behind it. Without this the software
/// driver queues every frame's commands, unexecuted, for the whole run (memory grows by megabytes
/// a frame, and the eventual flush stalls for seconds).
void EndOffscreenFrame() {
    auto& a = A();
    // Frame N waits for the fence of frame N-1 and then leaves its own, so at most one frame is
    // pending. The first frame has nothing to wait for.
    if (a.lastFrame) {
        glClientWaitSync(a.lastFrame, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
        glDeleteSync(a.lastFrame);
    }
    a.lastFrame = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Hands the commands and the new fence to the driver now rather than at the next wait.
    glFlush();
}

// Called before each native frame, so a change of vSyncCount during play takes effect. Headless
// and fixed-step runs get interval 0, as they should not wait for a display.
void ApplyPacing() {
    auto& a = A();
    if (!a.gl) return;
    int interval = Device::vSyncCount > 0 && a.options.fixedDt <= 0 && !a.options.headless ? 1 : 0;
    if (interval == a.appliedSwapInterval) return;
    a.appliedSwapInterval = interval;
    if (SDL_GL_SetSwapInterval(interval) != 0 && interval == 1) SDL_GL_SetSwapInterval(0);
}

// Must run before the buffers are swapped, since the back buffer's contents are undefined
// afterwards. Returns false without a context or when the file cannot be written.
bool WriteScreenshot(const std::string& path) {
    auto& a = A();
    if (!a.gl) {
        QB_WARN("App", "no screenshot without a GPU (--no-gpu)");
        return false;
    }
    int w = Screen::width, h = Screen::height;
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows run bottom-up; PNG rows top-down. The picture is opaque.
    std::vector<uint8_t> flipped(pixels.size());
    for (int y = 0; y < h; ++y)
        std::copy_n(&pixels[static_cast<size_t>(h - 1 - y) * w * 4], static_cast<size_t>(w) * 4,
                    &flipped[static_cast<size_t>(y) * w * 4]);
    // Every fourth byte is alpha. Blending can leave it below 255, which would make parts of the
    // PNG see-through.
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    if (!stbi_write_png(path.c_str(), w, h, 4, flipped.data(), w * 4)) {
        QB_WARN("App", "cannot write screenshot {}", path);
        return false;
    }
    QB_INFO("App", "screenshot written to {}", path);
    return true;
}

// Prints one line of JSON to standard output. Shutdown calls it while the modules still exist,
// because they add their own figures.
void PrintStats() {
    auto& a = A();
    // Takes a copy, so sorting leaves the recorded order alone.
    auto percentiles = [](std::vector<float> ms) {
        std::sort(ms.begin(), ms.end());
        auto pct = [&](double p) {
            // Nearest rank, with 0 for no samples. With 10 samples p90 is index lround(0.9 × 9) =
            // 8, the ninth smallest, while p99 rounds to 9, the largest.
            if (ms.empty()) return 0.0;
            size_t i =
                std::min(ms.size() - 1, static_cast<size_t>(std::lround(p * static_cast<double>(ms.size() - 1))));
            return std::round(ms[i] * 1000.0) / 1000.0;
        };
        return nlohmann::json{{"p50", pct(0.5)}, {"p90", pct(0.9)}, {"p99", pct(0.99)}, {"max", pct(1.0)}};
    };
    // Linux gives the peak in kilobytes. Dividing by 102.4 makes tenths of a megabyte, so 204800
    // becomes 2000 and is printed as 200.0.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    nlohmann::json stats = {
        {"frames", Time::frameCount},
        {"cpu_ms", percentiles(a.cpuMs)},
        {"frame_ms", percentiles(a.frameMs)},
        {"draw_calls", 0},
        {"triangles", 0},
        {"peak_rss_mb", std::round(usage.ru_maxrss / 102.4) / 10.0},
        {"warnings", Log::Warnings()},
        {"gpu", a.gl != nullptr},
    };
    // Indexing creates the "systems" entry that Report fills. Modules come after and can replace
    // the zero draw call and triangle counts set above.
    SystemTimes::Report(stats["systems"]);
    for (auto& m : a.modules) m->AddStats(stats);
    std::printf("%s\n", stats.dump().c_str());
    std::fflush(stdout);
}

// The engine services every program gets. Each area adds its module here.
void InstallModules() {
    // The order here is the order in which modules are fed, begun, drawn and ended in a frame, and
    // shutdown reverses it. The context must already be settled, as the renderer and UI are told
    // once whether it exists.
    App::AddModule(RenderSystem::Create(A().gl != nullptr));
    App::AddModule(std::make_unique<AudioModule>(A().options.audioOut));
    App::AddModule(CreateUiModule(A().gl != nullptr));   // keep last: the UI draws over the frame
}
}   // namespace

const AppOptions& App::Options() { return A().options; }
bool App::HasGpu() { return A().gl != nullptr; }
void App::AddModule(std::unique_ptr<AppModule> module) { A().modules.push_back(std::move(module)); }
size_t App::ModuleCount() { return A().modules.size(); }
// No range check: i must be below ModuleCount().
AppModule* App::ModuleAt(size_t i) { return A().modules[i].get(); }

// Handles what concerns the application, then offers the event to input as well. The fullscreen
// keys are the exception: they return early, so the game does not see them.
void App::HandleEvent(const SDL_Event& e) {
    auto& a = A();
    switch (e.type) {
    // This only asks for the end; the main loop reads the request after the frame, so the frame
    // under way is completed.
    case SDL_QUIT: Device::Quit(); break;
    case SDL_APP_WILLENTERBACKGROUND: SetPaused(true); break;
    case SDL_APP_DIDENTERFOREGROUND: SetPaused(false); break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: Device::Quit(); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED: SetPaused(true); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED: SetPaused(false); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        // SDL can send both events for one resize; the second finds the size unchanged and does
        // nothing more.
        case SDL_WINDOWEVENT_RESIZED: UpdateScreenSize(); break;
        default: break;
        }
        break;
    case SDL_KEYDOWN:
        // Ignoring key repeats keeps a held key from switching back and forth.
        if (!e.key.repeat && (e.key.keysym.scancode == SDL_SCANCODE_F11 ||
                              (e.key.keysym.scancode == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
            ToggleFullscreen();
            return;
        }
        break;
    default: break;
    }
    // Events that mean nothing to input translate to nothing and are dropped here.
    if (auto input = SdlInput::Translate(e, Screen::width, Screen::height, a.pixelScale)) Input::Push(*input);
}

namespace {
/// The application's side of the shared frame step.
class AppFrameHost final : public FrameHost {
public:
    void PumpEvents() override {
        auto& a = A();
        // Without video the event part may still be running, and quit requests arrive through it.
        if (a.sdlVideo || SDL_WasInit(SDL_INIT_EVENTS)) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) App::HandleEvent(e);
        }
    }
    void FeedInput() override {
        // The script follows unscaled time, so slowing the game does not shift its inputs.
        InputScript::Played().Feed(Time::unscaledTime, Screen::height);
        for (auto& m : A().modules) m->FeedInput();
    }
    void BeginFrame() override {
        for (auto& m : A().modules) m->BeginFrame();
        SceneManager::StepLoading();
    }
    void CollectScenes(std::vector<Scene*>& out) override { SceneManager::CollectScenes(out); }
    // Clears once, then the modules draw over each other in list order. They are called without a
    // context too, so each must cope with having no GPU.
    void Render(const std::vector<Scene*>& scenes) override {
        auto& a = A();
        if (a.gl) {
            // Drawing may have left another framebuffer bound, and the clear must reach the
            // screen's.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, Screen::width, Screen::height);
            glClearColor(App::clearColor.r, App::clearColor.g, App::clearColor.b, App::clearColor.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        }
        for (auto& m : a.modules) m->Render(scenes);
    }
    void EndFrame() override {
        for (auto& m : A().modules) m->EndFrame();
    }
};
}   // namespace

// The time recorded covers the step alone: events, logic and drawing commands, not the screenshot,
// the swap or the pacing sleep.
void App::Frame(float dt) {
    auto& a = A();
    auto start = Clock::now();
    static AppFrameHost host;
    FrameStep::Run(dt, host);

    // Kept only for --stats: a windowed session runs for hours.
    if (a.options.stats) a.cpuMs.push_back(std::chrono::duration<float, std::milli>(Clock::now() - start).count());
}

#ifdef __EMSCRIPTEN__
namespace {
/// What the page tells the engine about the screen: its density, whether it is a phone, the
/// part clear of notches. Read every frame; the page fills Module.qbScreen (web/index.html).
void ReadPageScreen() {
    float dpr = static_cast<float>(emscripten_get_device_pixel_ratio());
    // A CSS pixel is a ninety-sixth of an inch on a desktop and about a hundred-and-sixtieth on a
    // phone held at reading distance; the game sizes its thumb controls by it.
    bool phone = EM_ASM_INT({ return window.matchMedia && window.matchMedia("(pointer: coarse)").matches ? 1 : 0; });
    Device::isMobilePlatform = phone;
    Screen::dpi = (phone ? 160.0f : 96.0f) * dpr;
    float inset[4] = {0, 0, 0, 0};   // left, top, right, bottom, CSS px
    for (int i = 0; i < 4; ++i)
        inset[i] = static_cast<float>(EM_ASM_DOUBLE({ return Module.qbScreen ? (Module.qbScreen()[$0] || 0) : 0; }, i));
    float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
    // The rectangle starts at the bottom left, so y is the bottom inset. With density 3, a 2532 ×
    // 1170 screen and insets of 47 left, 0 top, 47 right and 21 bottom, it is x 141, y 63, width
    // 2250, height 1107.
    ScreenRect safe{inset[0] * dpr, inset[3] * dpr, w - (inset[0] + inset[2]) * dpr, h - (inset[1] + inset[3]) * dpr};
    // A result that leaves half the screen or less in either direction is not believed, and the
    // earlier area stays.
    if (safe.width > w / 2 && safe.height > h / 2) Screen::safeArea = safe;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    SetPaused(e->hidden != 0);
    return EM_FALSE;
}

// One turn of the native loop, called by the browser, which also presents the picture and sets the
// pace; hence no swap and no sleep here.
void BrowserFrame() {
    auto& a = A();
    // Set on the first call, so the first measured step is close to zero instead of covering the
    // loading time.
    static double last = emscripten_get_now();
    double now = emscripten_get_now();
    float dt = a.options.fixedDt > 0 ? a.options.fixedDt : static_cast<float>((now - last) / 1000.0);
    last = now;
    if (a.window) {
        // SDL follows the browser window's size; pick up what changed since the last frame.
        int cw = 0, ch = 0;
        SDL_GL_GetDrawableSize(a.window, &cw, &ch);
        if (cw != Screen::width || ch != Screen::height) UpdateScreenSize();
    }
    ReadPageScreen();
    App::Frame(dt);
    // A browser tab can be closed at any moment without a word to the program: settings changed
    // in play are written (and mirrored to IndexedDB) within half a second of real time, however
    // slowly the frames come, not only at the end.
    static double lastSave = now;
    if (now - lastSave >= 500) {
        lastSave = now;
        SettingsStore::Save();
    }
    bool lastFrame = (a.options.frames > 0 && Time::frameCount >= a.options.frames) || Device::QuitRequested();
    if (lastFrame && !a.options.screenshot.empty()) WriteScreenshot(a.options.screenshot);
    if (lastFrame) {
        // Stop the callbacks before the state they use is torn down; the page is told last.
        emscripten_cancel_main_loop();
        App::Shutdown();
        EM_ASM({
            if (Module.qbEnded) Module.qbEnded();
        });
    }
}

[[noreturn]] void RunInBrowser() {
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    EM_ASM({
        if (Module.qbStarted) Module.qbStarted();
    });
    // Zero frames per second means following the browser's animation frames. The final 1 makes
    // Emscripten leave by throwing, so control never comes back to Run.
    emscripten_set_main_loop(BrowserFrame, 0, 1);
    __builtin_unreachable();
}
}   // namespace
#endif

// Returns 0 after a normal end or after printing the help, and 1 when a visible run cannot get a
// window.
int App::Run(int argc, const char* const* argv, AppConfig config) {
    auto& a = A();
    a.config = std::move(config);
    // The program says who it is: where its settings, its data and its content live.
    SettingsStore::SetFolderName(a.config.configFolder.empty() ? a.config.program : a.config.configFolder);
    DataDir::SetFolderName(a.config.dataFolder.empty() ? a.config.program : a.config.dataFolder);
    if (!a.config.contentSearch.empty()) Resources::SetContentSearch(a.config.contentSearch);
    CommandLine::Set(argc, argv);
    a.options = AppOptions::Parse(CommandLine::Words(), a.config.flags);
    if (a.options.help) {
        std::printf("%s", AppOptions::Help(a.config.program, a.config.helpExtra).c_str());
        return 0;
    }
    if (!a.options.logPath.empty()) Log::OpenFile(a.options.logPath);
    SystemTimes::Enable(a.options.stats);
    // Time and the quit flag outlive a run: a request left from an earlier one would end this loop
    // before its first frame.
    Time::Reset();
    Device::ClearQuit();
    if (a.options.seeded) Rng::Shared().Seed(a.options.seed);
    if (!a.options.inputScript.empty()) InputScript::Played().Load(a.options.inputScript);

    // The last 0 keeps a driver already chosen in the environment. It must precede SDL_Init, which
    // picks the driver.
    if (a.options.headless) SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // SDL can invent mouse events from touches and the reverse; with both off, one finger is not
    // reported twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    uint32_t subsystems = SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER;
    // Video is skipped only if both flags are given: without a GPU alone, a window still opens.
    bool wantVideo = !(a.options.noGpu && a.options.headless);
    if (wantVideo) subsystems |= SDL_INIT_VIDEO;
    if (SDL_Init(subsystems) != 0) {
        QB_WARN("App", "SDL could not start ({}); running headless without GPU", SDL_GetError());
        a.options.headless = a.options.noGpu = true;
        SDL_Init(SDL_INIT_EVENTS);
        wantVideo = false;
    }
    a.sdlVideo = wantVideo;
    if (wantVideo && !CreateWindowAndContext()) {
        SDL_Quit();
        return 1;
    }
    if (a.window && !a.options.headless) {
        float ddpi = 0;
        if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(a.window), &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
            Screen::dpi = ddpi;
    }
    // Zeroed so that UpdateScreenSize sees a change and fills in the size and safe area, whatever
    // was there before.
    Screen::width = Screen::height = 0;
    UpdateScreenSize();
    // Asks for the driver in use, not the headless flag, since the environment may have chosen it.
    if (const char* driver = a.sdlVideo ? SDL_GetCurrentVideoDriver() : nullptr)
        a.offscreenSwap = a.gl && std::string_view(driver) == "offscreen";
    Device::systemLanguageSource = [] {
        if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
            std::string tag;
            // Takes the first preferred locale: language "pt" and country "BR" give "pt-BR", and
            // without a country just "pt".
            if (locales[0].language) {
                tag = locales[0].language;
                if (locales[0].country) tag += std::string("-") + locales[0].country;
            }
            SDL_free(locales);
            if (!tag.empty()) return tag;
        }
        Device::systemLanguageSource = nullptr;   // fall back to the environment
        std::string tag = Device::SystemLanguage();
        return tag;
    };

    InstallModules();
    // Runs with the screen size and modules in place and before the first scene loads.
    if (a.config.onStart) a.config.onStart();

    // A scene from the command line wins over the default. An unknown name falls back to the
    // default with a warning, and an empty one loads nothing.
    std::string first = a.options.scene.empty() ? a.config.defaultScene : a.options.scene;
    if (!first.empty() && !SceneManager::Knows(first)) {
        QB_WARN("App", "unknown scene \"{}\"; starting in \"{}\"", first, a.config.defaultScene);
        first = a.config.defaultScene;
    }
    if (!first.empty()) SceneManager::Load(first);

#ifdef __EMSCRIPTEN__
    RunInBrowser();   // the browser calls each frame from here on; this never returns
#endif
    auto last = Clock::now();
    // Matches the hint above, which lets the screen saver run, so SDL is called only when the wish
    // changes.
    bool neverSleepApplied = false;
    while (!Device::QuitRequested()) {
        ApplyPacing();
        if (Screen::neverSleep != neverSleepApplied && a.sdlVideo) {
            neverSleepApplied = Screen::neverSleep;
            neverSleepApplied ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
        }
        auto frameStart = Clock::now();
        // Measured from start to start, so it includes the swap and any sleep. A fixed step makes
        // runs repeatable however fast the machine is.
        float dt = a.options.fixedDt > 0 ? a.options.fixedDt : std::chrono::duration<float>(frameStart - last).count();
        last = frameStart;
        Frame(dt);

        // Checked again after the frame, so a quit during it still gets its screenshot, taken
        // before the swap.
        bool lastFrame = (a.options.frames > 0 && Time::frameCount >= a.options.frames) || Device::QuitRequested();
        if (lastFrame && !a.options.screenshot.empty()) WriteScreenshot(a.options.screenshot);
        if (a.gl) {
            SDL_GL_SwapWindow(a.window);
            if (a.offscreenSwap) EndOffscreenFrame();
        }
        if (a.options.stats)
            a.frameMs.push_back(std::chrono::duration<float, std::milli>(Clock::now() - frameStart).count());
        if (lastFrame) break;

        // Without vertical sync, hold the target frame rate ourselves (never in fixed-step runs).
        if (a.options.fixedDt <= 0 && Device::targetFrameRate > 0 && a.appliedSwapInterval != 1) {
            // At 60 frames a second the budget is 16.7 ms, so a frame that took 6 ms sleeps for
            // about 10.7.
            auto budget = std::chrono::duration<double>(1.0 / Device::targetFrameRate);
            auto elapsed = Clock::now() - frameStart;
            if (elapsed < budget) std::this_thread::sleep_for(budget - elapsed);
        }
        // Frames go on while paused so that the event which resumes the program is seen; the extra
        // sleep keeps the processor mostly idle.
        if (a.paused && !a.options.headless) std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }

    Shutdown();
    return 0;
}

// Ends native and browser runs alike, and the order matters: scenes and the program's own hook
// finish while modules and context are alive, statistics are read before the modules go, and GL
// objects are deleted before their context.
void App::Shutdown() {
    auto& a = A();
    SettingsStore::Save();
    SceneManager::Shutdown();
    if (a.config.onShutdown) a.config.onShutdown();
    if (a.options.stats) PrintStats();
    // All modules are shut down, last installed first, before any is destroyed.
    for (auto it = a.modules.rbegin(); it != a.modules.rend(); ++it) (*it)->Shutdown();
    a.modules.clear();
    if (a.lastFrame) glDeleteSync(a.lastFrame);
    a.lastFrame = nullptr;
    if (a.gl) SDL_GL_DeleteContext(a.gl);
    if (a.window) SDL_DestroyWindow(a.window);
    a.gl = nullptr;
    a.window = nullptr;
    SDL_Quit();
    Log::CloseFile();
}
