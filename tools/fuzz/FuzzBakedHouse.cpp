// Feeds arbitrary text to the baked-house reader. It must never crash or throw; a file it
// accepts must write back to text that reads the same, and must build into a scene.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/scene/Scene.h"
#include "game/world/BakedHouse.h"
#include "game/world/HouseLoader.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}
}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto house = BakedHouseIo::Read(text, error);
    if (!house) {
        Check(!error.empty());
        return 0;
    }
    std::string written = BakedHouseIo::Write(*house);
    auto again = BakedHouseIo::Read(written, error);
    Check(again.has_value());
    Check(BakedHouseIo::Write(*again) == written);

    Scene scene("Fuzz", false);
    HouseLoader::BuildScene(scene, *house);
    scene.Clear();
    return 0;
}
