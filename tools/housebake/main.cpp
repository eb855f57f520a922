// housebake: validates authored houses and bakes them into what the game loads.
//
//   housebake --check HOUSE.json...                    validate only
//   housebake --out DIR HOUSE.json...                  validate and write DIR/<id>.json
//   housebake --index FILE HOUSE.json...               write the scene index (scene -> baked file)
//   housebake --missions CATALOG [--write] HOUSE.json...   check (or update) the catalog's derived fields
//
// Every problem is printed as one line "<file>: <record>: <field>: <message>"; the exit code is
// 0 when all is well, 1 when a house or the catalog has a fault, 2 for a wrong command line.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "HouseBaker.h"
#include "MissionSync.h"

namespace fs = std::filesystem;

namespace {
int Usage() {
    std::fprintf(stderr, "usage: housebake --check HOUSE.json...\n"
                         "       housebake --out DIR HOUSE.json...\n"
                         "       housebake --index FILE HOUSE.json...\n"
                         "       housebake --missions CATALOG [--write] HOUSE.json...\n");
    return 2;
}

void Print(const Diagnostics& d) {
    for (auto& e : d.errors) std::fprintf(stderr, "%s\n", e.c_str());
}

/// Writes through a temporary file and a rename, so that a reader never sees half a file.
bool WriteFile(const fs::path& path, const std::string& text) {
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    fs::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out || !(out << text) || !out.flush()) {
            std::fprintf(stderr, "%s: cannot be written\n", path.string().c_str());
            return false;
        }
    }
    fs::rename(tmp, path, ec);
    if (ec) {
        std::fprintf(stderr, "%s: cannot be written: %s\n", path.string().c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

/// Houses must not share an id or a scene name.
bool CheckUnique(const std::vector<HouseSource>& houses) {
    std::map<std::string, std::string> ids, scenes;
    bool ok = true;
    for (auto& h : houses) {
        if (!h.id.empty() && !ids.emplace(h.id, h.file).second) {
            std::fprintf(stderr, "%s: house: id: \"%s\" is also the id of %s\n", h.file.c_str(), h.id.c_str(),
                         ids[h.id].c_str());
            ok = false;
        }
        if (!h.scene.empty() && !scenes.emplace(h.scene, h.file).second) {
            std::fprintf(stderr, "%s: house: scene: \"%s\" is also the scene of %s\n", h.file.c_str(), h.scene.c_str(),
                         scenes[h.scene].c_str());
            ok = false;
        }
    }
    return ok;
}
}   // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string mode, target;
    bool write = false;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--check")
            mode = a;
        else if (a == "--write")
            write = true;
        else if (a == "--out" || a == "--index" || a == "--missions") {
            if (i + 1 >= args.size()) return Usage();
            mode = a;
            target = args[++i];
        } else if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "housebake: unknown option %s\n", a.c_str());
            return Usage();
        } else {
            files.push_back(a);
        }
    }
    if (mode.empty() || files.empty() || (write && mode != "--missions")) return Usage();

    bool ok = true;
    std::vector<HouseSource> sources;
    for (auto& file : files) {
        Diagnostics d;
        HouseSource source = HouseReader::Load(file, d);
        if (d.Ok() && mode != "--index") {
            BakedHouse baked = HouseBaker::Bake(source, d);
            if (d.Ok() && mode == "--out")
                ok = WriteFile(fs::path(target) / (baked.map.mapId + ".json"), BakedHouseIo::Write(baked)) && ok;
        }
        Print(d);
        ok = ok && d.Ok();
        sources.push_back(std::move(source));
    }
    ok = CheckUnique(sources) && ok;

    if (mode == "--index" && ok) {
        nlohmann::ordered_json scenes = nlohmann::ordered_json::object();
        for (auto& h : sources) scenes[h.scene] = h.id + ".json";
        ok = WriteFile(target, nlohmann::ordered_json{{"scenes", scenes}}.dump(2) + "\n");
    }
    if (mode == "--missions") {
        std::ifstream in(target, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        Diagnostics d;
        d.file = target;
        if (!in)
            d.Error("", "", "cannot be read");
        else {
            std::string catalog = text.str();
            MissionSync::Sync(catalog, sources, write, d);
            if (d.Ok() && write) ok = WriteFile(target, catalog) && ok;
        }
        Print(d);
        ok = ok && d.Ok();
    }
    return ok ? 0 : 1;
}
