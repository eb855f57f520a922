#pragma once
// QB_ASSERT(cond, "message") is for programmer errors. Debug builds log and abort; release
// builds log an error and carry on, so the caller follows it with a safe fallback:
//     QB_ASSERT(index < count, "bone index out of range");
//     if (index >= count) return;
// The handler is replaceable: a test installs one (AssertCapture) that logs and carries on as a
// release build does, so the fallback after an assert can be checked in a debug build too.
#include <string_view>

struct AssertFailure {
    const char* condition;
    std::string_view message;
    const char* file;
    int line;
};

class Assert {
public:
    /// Called for every failed assert. When it returns, the program carries on past the assert.
    using Handler = void (*)(const AssertFailure& failure);

    /// Installs `handler` (nullptr: the build's default) and returns the one it replaces.
    static Handler SetHandler(Handler handler);
    static void Fail(const char* condition, std::string_view message, const char* file, int line);

    /// The build's default: logs an error, then aborts in a debug build and carries on in a release one.
    static void DefaultHandler(const AssertFailure& failure);
    /// Logs the error and carries on (the release behaviour, in any build).
    static void LogAndContinue(const AssertFailure& failure);
};

/// While it lives, failed asserts are logged and counted and the program carries on, as in a
/// release build. Not nestable across threads; asserts are main-thread business.
class AssertCapture {
public:
    AssertCapture();
    ~AssertCapture();
    AssertCapture(const AssertCapture&) = delete;
    AssertCapture& operator=(const AssertCapture&) = delete;
    int Count() const;
    const char* LastCondition() const;

private:
    Assert::Handler previous_;
};

#define QB_ASSERT(cond, message) ((cond) ? (void)0 : ::Assert::Fail(#cond, message, __FILE__, __LINE__))
