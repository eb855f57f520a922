// locscan: the game's translation keys and the check of the translation tables.
//
//   locscan [--root DIR]                     every key <TAB> where it is used
//   locscan --template [--out FILE]          key <TAB><TAB> note, the form a new table starts from
//   locscan --check DIR [--all] [--keys FILE]
//       checks DIR/<code>.txt for each table language present (every one of them with --all):
//       a key the game uses that a table lacks, an entry no code uses, placeholders that differ
//       from the key's, lines that do not parse. --keys takes the keys from a list instead of
//       scanning the game. Exit 1 with one line per problem.
//   locscan --table FILE [--keys FILE]       the same check for one table
//   locscan --verify-list FILE               fails when the keys of FILE are not the game's keys
//   locscan --indirect                       the non-literal calls and what supplies their texts
//   locscan --bypass                         literal texts put on screen without Loc
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "LocScan.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    std::string root = QB_SOURCE_ROOT, out, checkDir, keysFile, verify;
    std::vector<std::string> tables;
    bool templ = false, all = false, indirect = false, bypass = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "locscan: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--root")
            root = next();
        else if (a == "--template")
            templ = true;
        else if (a == "--out")
            out = next();
        else if (a == "--check")
            checkDir = next();
        else if (a == "--all")
            all = true;
        else if (a == "--keys")
            keysFile = next();
        else if (a == "--table")
            tables.push_back(next());
        else if (a == "--verify-list")
            verify = next();
        else if (a == "--indirect")
            indirect = true;
        else if (a == "--bypass")
            bypass = true;
        else {
            std::fprintf(stderr, "locscan: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    std::vector<std::string> problems;
    LocScan::Scan scan = keysFile.empty() ? LocScan::Run(root) : LocScan::FromKeyFile(keysFile, problems);
    problems.insert(problems.end(), scan.problems.begin(), scan.problems.end());

    if (indirect) {
        for (const auto& d : scan.indirect)
            std::printf("%s\t%s\t%s\n", d.where.c_str(), d.argument.c_str(),
                        d.resolved.empty() ? "UNRESOLVED" : d.resolved.c_str());
    } else if (bypass) {
        for (const auto& b : scan.bypass) std::printf("%s\n", b.c_str());
    } else if (!checkDir.empty() || !tables.empty()) {
        if (!checkDir.empty()) {
            int present = 0;
            for (const std::string& code : LocScan::TableCodes()) {
                fs::path p = fs::path(checkDir) / (code + ".txt");
                if (!fs::exists(p)) {
                    if (all) problems.push_back(p.string() + ": missing table");
                    continue;
                }
                ++present;
                tables.push_back(p.string());
            }
            if (present == 0 && !all) problems.push_back(checkDir + ": no tables");
        }
        for (const std::string& t : tables) {
            auto p = LocScan::CheckTable(scan, t);
            problems.insert(problems.end(), p.begin(), p.end());
        }
        if (problems.empty()) std::printf("locscan: %zu table(s) hold all %zu keys\n", tables.size(), scan.keys.size());
    } else {
        std::string text = templ || !verify.empty() ? LocScan::TemplateText(scan) : LocScan::ListText(scan);
        if (!verify.empty()) {
            // The keys must agree; the notes (with their line numbers) may drift.
            std::vector<std::string> listed;
            LocScan::Scan list = LocScan::FromKeyFile(verify, listed);
            problems.insert(problems.end(), listed.begin(), listed.end());
            for (const LocScan::Key& k : scan.keys)
                if (!list.Find(k.en))
                    problems.push_back(verify + ": lacks the key \"" + LocScan::Escape(k.en) + "\" (" +
                                       (k.uses.empty() ? std::string() : k.uses.front().where) + ")");
            for (const LocScan::Key& k : list.keys)
                if (!scan.Find(k.en))
                    problems.push_back(k.uses.front().where + ": the key \"" + LocScan::Escape(k.en) +
                                       "\" is no longer used");
            if (!problems.empty()) problems.push_back("write it again: locscan --template --out " + verify);
        } else if (out.empty()) {
            std::fwrite(text.data(), 1, text.size(), stdout);
        } else {
            std::ofstream o(out, std::ios::binary);
            o << text;
            if (!o) problems.push_back(out + ": cannot write");
        }
    }
    for (const std::string& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
    if (!problems.empty() && (!checkDir.empty() || !tables.empty()))
        std::fprintf(stderr, "locscan: %zu problem(s)\n", problems.size());
    return problems.empty() ? 0 : 1;
}
