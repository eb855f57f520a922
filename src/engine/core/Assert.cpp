/*
 * Routes a failed assert to one replaceable, process-wide handler, or to the build's default when
 * none is installed. A capture swaps in a counting handler and puts the earlier one back when
 * destroyed, so captures must end in the reverse order of their creation. The count and last
 * condition live in one shared record, not in the capture object.
 */
#include "engine/core/Assert.h"

#include <cstdlib>

#include "engine/core/Log.h"

namespace {
Assert::Handler& CurrentHandler() {
    static Assert::Handler handler = nullptr;
    return handler;
}
struct Captured {
    int count = 0;
    const char* condition = "";
};
Captured& Capture() {
    static Captured c;
    return c;
}
void CountAndContinue(const AssertFailure& failure) {
    ++Capture().count;
    // Stores the pointer, not a copy: QB_ASSERT passes a string literal, which lives as long as
    // the program.
    Capture().condition = failure.condition;
    Assert::LogAndContinue(failure);
}
}   // namespace

Assert::Handler Assert::SetHandler(Handler handler) {
    Handler previous = CurrentHandler();
    CurrentHandler() = handler;
    return previous;
}

void Assert::Fail(const char* condition, std::string_view message, const char* file, int line) {
    AssertFailure failure{condition, message, file, line};
    if (Handler h = CurrentHandler())
        h(failure);
    else
        DefaultHandler(failure);
}

void Assert::LogAndContinue(const AssertFailure& f) {
    QB_ERROR("Assert", "{} ({}) at {}:{}", f.message, f.condition, f.file, f.line);
}

void Assert::DefaultHandler(const AssertFailure& failure) {
    LogAndContinue(failure);
#ifndef NDEBUG
    std::abort();
#endif
}

AssertCapture::AssertCapture() : previous_(Assert::SetHandler(&CountAndContinue)) { Capture() = {}; }
AssertCapture::~AssertCapture() { Assert::SetHandler(previous_); }
int AssertCapture::Count() const { return Capture().count; }
const char* AssertCapture::LastCondition() const { return Capture().condition; }
