// Feeds arbitrary text to the house source reader, then bakes what it read, writes the baked
// file, reads that back and builds the scene from it. None of it may crash; a house that
// bakes without errors must read back whole and write the same text again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "HouseBaker.h"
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
    Diagnostics diag;
    diag.file = "fuzz.json";
    HouseSource source = HouseReader::Parse(text, diag);
    BakedHouse house = HouseBaker::Bake(source, diag);
    if (!diag.Ok()) return 0;

    std::string baked = BakedHouseIo::Write(house);
    std::string error;
    auto back = BakedHouseIo::Read(baked, error);
    Check(back.has_value());
    Check(BakedHouseIo::Write(*back) == baked);

    Scene scene("Fuzz", false);
    HouseLoader::BuildScene(scene, *back);
    scene.Clear();
    return 0;
}
