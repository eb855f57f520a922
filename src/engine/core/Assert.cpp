#include "engine/core/Assert.h"

#include <cstdlib>

#include "engine/core/Log.h"

void QbAssertReport(const char* cond, std::string_view message, const char* file, int line) {
    QB_ERROR("Assert", "{} ({}) at {}:{}", message, cond, file, line);
}

void QbAssertAbort(const char* cond, std::string_view message, const char* file, int line) {
    QbAssertReport(cond, message, file, line);
    std::abort();
}
