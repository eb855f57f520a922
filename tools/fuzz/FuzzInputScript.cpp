// Feeds arbitrary text to the input script reader, then plays the whole script into the input
// layer. Neither may crash; the events come out in time order with finite times.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/input/Input.h"
#include "engine/input/InputScript.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}
}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    InputScript script;
    size_t count = script.Parse(text, "fuzz");
    Check(count == script.Entries().size());
    double last = -INFINITY;
    for (const auto& e : script.Entries()) {
        Check(std::isfinite(e.time) && e.time >= last);
        last = e.time;
    }
    script.Feed(INFINITY, 1080);
    Check(script.Done());
    return 0;
}
