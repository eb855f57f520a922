#pragma once
// What the game may ask of the device: the screen, the frame-rate settings, the system
// language and date, and a few requests (screen sleep, opening a web page, quitting). The
// application fills and serves these; until it runs they hold desktop defaults.
#include <functional>
#include <string>

struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;   ///< px, origin bottom-left
};

struct Screen {
    static inline int width = 1920;   ///< px of the drawable surface
    static inline int height = 1080;
    static inline float dpi = 96;                          ///< dots per inch; 0 when unknown
    static inline ScreenRect safeArea{0, 0, 1920, 1080};   ///< the part clear of notches and rounded corners
    static inline bool fullScreen = false;
    static inline bool neverSleep = false;   ///< keep the screen awake (the app applies it)
};

struct LocalDate {
    int year = 1970, month = 1, day = 1;
};

class Device {
public:
    // frame pacing, read by the frame loop
    static inline int targetFrameRate = -1;   ///< frames per second; ≤ 0 is as fast as the display allows
    static inline int vSyncCount = 1;         ///< 0 off, 1 wait for every vertical blank

    static inline bool isMobilePlatform = false;
    static inline bool focused = true;

    /// The user's preferred language as a BCP 47 tag ("ko-KR", "zh-Hant-TW", "en"), or "" unknown.
    static std::string SystemLanguage();
    static LocalDate Today();
    /// Opens a page in the user's browser; only http and https addresses are passed on.
    static bool OpenUrl(const std::string& url);
    static void Quit();
    static bool QuitRequested();
    static void ClearQuit();

    /// The application replaces these with the platform's own (tests may too).
    static inline std::function<std::string()> systemLanguageSource;
    static inline std::function<bool(const std::string&)> urlOpener;
};
