/*
 * Answers what the game asks of the platform: language, date, opening a page, quitting. An
 * installed hook takes precedence for language and pages; otherwise environment variables and
 * xdg-open, or a browser tab under Emscripten, serve. Quit only raises a flag, which stays up
 * until ClearQuit.
 */
#include "engine/core/Device.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <spawn.h>
#include <sys/wait.h>

#include "engine/core/Log.h"

extern char** environ;

namespace {
bool quitRequested = false;

// LANG-style "ko_KR.UTF-8" → "ko-KR".
std::string FromPosixLocale(std::string value) {
    // Drops the charset or modifier: "sr_RS@latin" ends as "sr-RS".
    auto dot = value.find_first_of(".@");
    if (dot != std::string::npos) value.resize(dot);
    for (char& c : value)
        if (c == '_') c = '-';
    // Tested after the cut, so "C.UTF-8" counts as unknown too.
    if (value == "C" || value == "POSIX") return {};
    return value;
}
}   // namespace

std::string Device::SystemLanguage() {
    if (systemLanguageSource) return systemLanguageSource();
    // The first non-empty variable decides, even when it is "C" and the answer is therefore empty.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(var); v && *v) return FromPosixLocale(v);
    return {};
}

LocalDate Device::Today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

bool Device::OpenUrl(const std::string& url) {
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        QB_WARN("Platform", "refused to open \"{}\": not a web address", url);
        return false;
    }
    // iscntrl needs an unsigned char value; a UTF-8 byte held in a plain char may be negative.
    for (unsigned char c : url)
        if (std::iscntrl(c) || c == ' ') {
            QB_WARN("Platform", "refused to open a web address with spaces or control characters");
            return false;
        }
    // Comes after the checks, so an installed opener receives only addresses that passed them.
    if (urlOpener) return urlOpener(url);
#ifdef __EMSCRIPTEN__
    // In the browser a new tab opens it; the address goes over as a string, never as script.
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
    return true;
#else
    // The address is one argument of xdg-open; no shell sees it.
    pid_t pid = 0;
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        QB_WARN("Platform", "cannot open a browser (xdg-open missing)");
        return false;
    }
    return true;
#endif
}

void Device::Quit() { quitRequested = true; }
bool Device::QuitRequested() { return quitRequested; }
void Device::ClearQuit() { quitRequested = false; }
