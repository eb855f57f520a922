#pragma once
// QB_ASSERT(cond, "message") is for programmer errors. Debug builds log and abort; release
// builds log an error and carry on, so the caller follows it with a safe fallback:
//     QB_ASSERT(index < count, "bone index out of range");
//     if (index >= count) return;
#include <string_view>

[[noreturn]] void QbAssertAbort(const char* cond, std::string_view message, const char* file, int line);
void QbAssertReport(const char* cond, std::string_view message, const char* file, int line);

#ifdef NDEBUG
#define QB_ASSERT(cond, message) ((cond) ? (void)0 : ::QbAssertReport(#cond, message, __FILE__, __LINE__))
#else
#define QB_ASSERT(cond, message) ((cond) ? (void)0 : ::QbAssertAbort(#cond, message, __FILE__, __LINE__))
#endif
