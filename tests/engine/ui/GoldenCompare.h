#pragma once
// Compares a screenshot with its stored picture, channel by channel. QB_UPDATE_GOLDEN=1 first
// copies the screenshot over the stored picture (to accept an intended change).
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

struct GoldenDiff {
    std::string error;     ///< empty when both pictures loaded and have the same size
    size_t off = 0;        ///< channels that differ by more than the tolerance
    size_t channels = 0;   ///< channels compared
    double mean = 0;       ///< mean absolute difference per channel
};

inline GoldenDiff CompareWithGolden(const std::string& shot, const std::string& golden, int tolerance) {
    const char* update = std::getenv("QB_UPDATE_GOLDEN");
    if (update && *update == '1')
        std::filesystem::copy_file(shot, golden, std::filesystem::copy_options::overwrite_existing);

    GoldenDiff diff;
    int w = 0, h = 0, n = 0, gw = 0, gh = 0, gn = 0;
    stbi_uc* got = stbi_load(shot.c_str(), &w, &h, &n, 4);
    stbi_uc* want = stbi_load(golden.c_str(), &gw, &gh, &gn, 4);
    if (!got)
        diff.error = "the screenshot " + shot + " does not load";
    else if (!want)
        diff.error = "no stored picture; run with QB_UPDATE_GOLDEN=1 to write " + golden;
    else if (w != gw || h != gh)
        diff.error = "size " + std::to_string(w) + "x" + std::to_string(h) + ", stored " + std::to_string(gw) + "x" +
                     std::to_string(gh);
    if (diff.error.empty()) {
        diff.channels = static_cast<size_t>(w) * h * 4;
        double total = 0;
        for (size_t i = 0; i < diff.channels; ++i) {
            int d = std::abs(static_cast<int>(got[i]) - static_cast<int>(want[i]));
            total += d;
            diff.off += d > tolerance;
        }
        diff.mean = total / static_cast<double>(diff.channels);
    }
    if (got) stbi_image_free(got);
    if (want) stbi_image_free(want);
    return diff;
}
