#pragma once
// Ten fixed achievements, each a rule over the summary of one cleared mission. Each time a
// clear satisfies a rule its count in the profile goes up by one; the count gives the badge
// a level from 1 to 5, one level every ten awards.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/progression/Economy.h"

struct BadgeDef {
    std::string id;   ///< stored in the profile
    std::string en, ko;
    std::string noteEn, noteKo;   ///< the rule in words
    bool (*earned)(const MissionSummary&) = nullptr;

    std::string Name() const;
    std::string Note() const;
};

struct BadgeAward {
    const BadgeDef* badge = nullptr;
    int32_t count = 0;   ///< after this award
    bool levelledUp = false;
};

class Badges {
public:
    /// In icon order.
    static const std::array<BadgeDef, 10>& All();

    static int32_t Level(int32_t count);             ///< 0 for none, then 1..5
    static std::string Progress(int32_t count);      ///< "7/10", "38/40", or the count from 40 on
    static int32_t Count(std::string_view id);       ///< the profile's count; 0 when never earned
    static int32_t IndexOf(const BadgeDef* badge);   ///< −1 when not one of All()
    /// Counts every badge this cleared mission earns into the profile (not saved).
    static std::vector<BadgeAward> Award(const MissionSummary& s);
};
