/*
 * Checks how the device layer derives a language tag from the locale variables, which addresses it
 * passes to the URL opener, and that quitting only sets a flag. All of this rests on process-wide
 * state, namely environment variables, replaceable hooks and the quit flag, so each test restores
 * or clears what it changed.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Device.h"
#include "support/TestSupport.h"

TEST(Device, SystemLanguageFromTheLocale) {
    struct Case {
        const char* lcAll;
        const char* lang;
        const char* tag;
    };
    const Case cases[] = {
        {nullptr, "ko_KR.UTF-8", "ko-KR"},
        {nullptr, "pt_BR", "pt-BR"},
        {"zh_TW.UTF-8@x", "de_DE", "zh-TW"},
        {nullptr, "C", ""},
        {nullptr, "POSIX", ""},
        {nullptr, "th", "th"},
    };
    auto saved = Device::systemLanguageSource;
    // With no override installed, SystemLanguage falls back to the environment.
    Device::systemLanguageSource = nullptr;
    // Copies the value, because the pointer from getenv may not survive a later setenv. The flag
    // tells an unset variable from an empty one, so that restore can unset it again.
    auto keep = [](const char* var) {
        const char* v = std::getenv(var);
        return std::make_pair(v != nullptr, std::string(v ? v : ""));
    };
    auto lcAll = keep("LC_ALL"), lcMessages = keep("LC_MESSAGES"), lang = keep("LANG");
    // Left set, it could take precedence over LANG and spoil the cases.
    unsetenv("LC_MESSAGES");
    for (auto [all, l, tag] : cases) {
        all ? setenv("LC_ALL", all, 1) : unsetenv("LC_ALL");
        setenv("LANG", l, 1);
        EXPECT_EQ(Device::SystemLanguage(), tag) << l;
    }
    auto restore = [](const char* var, const std::pair<bool, std::string>& v) {
        v.first ? setenv(var, v.second.c_str(), 1) : unsetenv(var);
    };
    restore("LC_ALL", lcAll);
    restore("LC_MESSAGES", lcMessages);
    restore("LANG", lang);
    Device::systemLanguageSource = saved;
}

TEST(Device, OnlyWebAddressesAreOpened) {
    std::vector<std::string> opened;
    Device::urlOpener = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    LogCapture log;
    EXPECT_TRUE(Device::OpenUrl("https://example.org/quellbrook/privacy"));
    EXPECT_TRUE(Device::OpenUrl("http://example.org/"));
    for (const char* bad :
         {"file:///etc/passwd", "javascript:alert(1)", "-e x", "https://a b", "https://a\nb", "ftp://example.org", ""})
        EXPECT_FALSE(Device::OpenUrl(bad)) << bad;
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/quellbrook/privacy", "http://example.org/"}));
    // One warning for each of the seven refused addresses.
    EXPECT_EQ(log.Warnings(), 7);
    // The opener refers to a local vector, so it must not outlive this test.
    Device::urlOpener = nullptr;
}

TEST(Device, QuitIsARequest) {
    Device::ClearQuit();
    EXPECT_FALSE(Device::QuitRequested());
    Device::Quit();
    EXPECT_TRUE(Device::QuitRequested());
    Device::ClearQuit();
}
