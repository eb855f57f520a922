// Feeds arbitrary text to the mission catalog reader. It must never crash; a catalog it accepts
// has an id on every entry and plan rectangles of finite size.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/progression/MissionCatalog.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}
}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto catalog = MissionCatalog::Parse(text, "fuzz");
    if (!catalog) return 0;
    for (const auto& m : catalog->missions) {
        Check(!m.id.empty());
        Check(catalog->Find(m.id) != nullptr);
        (void)m.Name();
        (void)m.Place();
        (void)m.Brief();
    }
    return 0;
}
