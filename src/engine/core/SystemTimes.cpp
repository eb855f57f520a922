/*
 * Collects milliseconds per label in one process-wide table and turns them into percentiles. A
 * label's id is its index in the track list, to which tracks are only appended, so ids stay valid
 * for the life of the process. Add grows a label's running total, EndFrame moves the total into
 * that label's sample list, and Report works on a sorted copy. Nothing here locks, so the calls
 * belong on one thread.
 */
#include "engine/core/SystemTimes.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

namespace {
struct Track {
    std::string name;
    double frame = 0;            // the running frame's total, ms
    bool used = false;           // has run at least once
    std::vector<float> frames;   // one total per closed frame since it first ran
};
struct State {
    std::vector<Track> tracks;
    std::unordered_map<std::type_index, int> types;
};
State& S() {
    static State s;
    return s;
}
}   // namespace

int SystemTimes::Label(std::string_view name) {
    auto& tracks = S().tracks;
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].name == name) return static_cast<int>(i);
    Track track;
    track.name = std::string(name);
    tracks.push_back(std::move(track));
    return static_cast<int>(tracks.size() - 1);
}

void SystemTimes::LabelType(std::type_index type, std::string_view name) { S().types[type] = Label(name); }

int SystemTimes::LabelOf(std::type_index type) {
    auto& types = S().types;
    auto it = types.find(type);
    return it == types.end() ? None : it->second;
}

void SystemTimes::Enable(bool on) { enabled_ = on; }

void SystemTimes::Add(int label, double ms) {
    auto& tracks = S().tracks;
    if (label < 0 || static_cast<size_t>(label) >= tracks.size()) return;
    tracks[label].frame += ms;
    tracks[label].used = true;
}

double SystemTimes::Running(int label) {
    auto& tracks = S().tracks;
    if (label < 0 || static_cast<size_t>(label) >= tracks.size()) return 0;
    return tracks[static_cast<size_t>(label)].frame;
}

// With timing off this returns before the totals are cleared, so time already added stays for the
// next frame closed with timing on.
void SystemTimes::EndFrame() {
    if (!enabled_) return;
    for (auto& t : S().tracks) {
        if (!t.used) continue;
        t.frames.push_back(static_cast<float>(t.frame));
        t.frame = 0;
    }
}

void SystemTimes::Report(nlohmann::json& out) {
    out = nlohmann::json::object();
    for (const auto& t : S().tracks) {
        if (t.frames.empty()) continue;
        std::vector<float> ms = t.frames;
        std::sort(ms.begin(), ms.end());
        // Nearest rank on the sorted samples: with 10 of them, p99 gives 0.99 * 9 = 8.91, rounded
        // to index 9, the largest. The min keeps the index inside the list.
        auto pct = [&](double p) {
            size_t i =
                std::min(ms.size() - 1, static_cast<size_t>(std::lround(p * static_cast<double>(ms.size() - 1))));
            return std::round(ms[i] * 1000.0) / 1000.0;
        };
        out[t.name] = {{"p50", pct(0.5)}, {"p99", pct(0.99)}};
    }
}

// Clears samples but keeps tracks and the type table, so ids that callers hold still name the same
// labels.
void SystemTimes::Reset() {
    for (auto& t : S().tracks) {
        t.frames.clear();
        t.frame = 0;
        t.used = false;
    }
}

#ifdef QB_SYSTEM_TIMING
double ScopeTimer::Now() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}
#endif
