/*
 * Tests a mission summary against a fixed table of rules and keeps a count per badge id in the
 * profile. Award walks the table, raises the counts and returns what was earned, with pointers
 * into the table; the other methods turn a count into a level or progress text, or look up a
 * badge. The table is static, so those pointers stay valid until the program exits.
 */
#include "game/progression/Badges.h"

#include <algorithm>
#include <fmt/format.h>

#include "game/progression/Loc.h"
#include "game/progression/Profile.h"

std::string BadgeDef::Name() const { return Loc::T(en, ko); }
std::string BadgeDef::Note() const { return Loc::T(noteEn, noteKo); }

const std::array<BadgeDef, 10>& Badges::All() {
    using S = const MissionSummary&;
    // The rules do not test for a clear themselves; Award does that first. Some ask for more than
    // their note says: the marksman rule also needs 10 shots, which keeps its division away from
    // zero, and the rescuer rule needs at least one rescue, so a mission without hostages does not
    // earn it.
    static const std::array<BadgeDef, 10> all = {{
        {"badge.swift", "SWIFT", "신속", "Clear inside three minutes.", "3분 안에 클리어",
         [](S s) { return s.time <= 180; }},
        {"badge.sidearm", "SIDEARM", "권총 한 자루", "Clear with the pistol.", "권총으로 클리어",
         [](S s) { return s.gun == GunKind::Pistol; }},
        {"badge.untouched", "UNTOUCHED", "무피해", "Clear without being hit.", "한 대도 안 맞고 클리어",
         [](S s) { return s.damage <= 0; }},
        {"badge.book", "BY THE BOOK", "원칙대로", "Two arrests, no excessive force.", "2명 이상 체포, 과잉 진압 없이",
         [](S s) { return s.arrests >= 2 && s.excessive == 0; }},
        {"badge.marksman", "MARKSMAN", "명사수", "Clear at 75% accuracy or better.", "명중률 75% 이상으로 클리어",
         [](S s) { return s.shots >= 10 && static_cast<float>(s.hits) / static_cast<float>(s.shots) >= 0.75f; }},
        {"badge.breacher", "BREACHER", "돌파 전문가", "Blow a door on the way to the clear.", "문을 폭파하고 클리어",
         [](S s) { return s.breaches >= 1; }},
        {"badge.rescuer", "RESCUER", "구조자", "Bring every hostage out alive.", "인질 전원 구출",
         [](S s) { return s.rescued >= 1 && s.hostagesLost == 0; }},
        {"badge.closequarters", "CLOSE QUARTERS", "근접전", "Clear with the shotgun.", "산탄총으로 클리어",
         [](S s) { return s.gun == GunKind::Shotgun; }},
        {"badge.elite", "ELITE", "정예", "Clear on hard.", "어려움 난이도 클리어",
         [](S s) { return s.difficulty == 2; }},
        {"badge.flawless", "FLAWLESS", "완벽", "Clear with an S rating.", "S 등급으로 클리어",
         [](S s) { return s.rating >= 4; }},
    }};
    return all;
}

// Counts 1 to 9 give level 1, 10 gives 2, and 40 or more gives 5.
int32_t Badges::Level(int32_t count) { return count <= 0 ? 0 : std::min(5, count / 10 + 1); }

std::string Badges::Progress(int32_t count) {
    if (count >= 40) return std::to_string(count);
    // The target is the count at which the next level starts: 10 is already level 2, so it reads
    // "10/20".
    return fmt::format("{}/{}", count, 10 * Level(count));
}

int32_t Badges::Count(std::string_view id) {
    for (const auto& b : Profile::Data().badges)
        if (b.id == id) return b.count;
    return 0;
}

int32_t Badges::IndexOf(const BadgeDef* badge) {
    const auto& all = All();
    // The id comparison also finds a copy of a table entry; null matches neither test and gives
    // −1.
    for (size_t i = 0; i < all.size(); ++i)
        if (&all[i] == badge || (badge && all[i].id == badge->id)) return static_cast<int32_t>(i);
    return -1;
}

std::vector<BadgeAward> Badges::Award(const MissionSummary& s) {
    std::vector<BadgeAward> awards;
    if (!s.cleared) return awards;
    auto& counts = Profile::Data().badges;
    for (const auto& badge : All()) {
        if (!badge.earned(s)) continue;
        auto it = std::find_if(counts.begin(), counts.end(), [&](const BadgeCount& c) { return c.id == badge.id; });
        if (it == counts.end()) {
            counts.push_back({badge.id, 0});
            // push_back may move the vector's storage, so the iterator is taken afresh.
            it = counts.end() - 1;
        }
        int32_t old = it->count;
        it->count += 1;
        // Compares levels on both sides of the increment: 9 to 10 levels up, 10 to 11 does not,
        // and a first award does, going from level 0 to 1.
        awards.push_back({&badge, it->count, Level(old) < Level(it->count)});
    }
    return awards;
}
