/*
 * Rates missions, turns their outcomes into credits and experience, and handles daily claims and
 * purchases. All of it works on the one shared profile, changed in memory and then written with
 * Profile::Save. Claims and purchases test their condition first and return false with credits
 * untouched when it fails. Buy relies on Equip for its save.
 */
#include "game/progression/Economy.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "game/progression/Profile.h"

float Economy::DifficultyMultiplier(int32_t difficulty) {
    return difficulty == 0 ? 0.75f : difficulty == 2 ? 1.5f : 1.0f;
}

std::string Economy::RatingLetter(int32_t rating) {
    switch (rating) {
    case 1: return "C";
    case 2: return "B";
    case 3: return "A";
    case 4: return "S";
    default: return "-";
    }
}

int32_t Economy::Rate(bool cleared, float elapsed, float parTime, float damage, int32_t shots, int32_t hits,
                      int32_t hostagesLost, int32_t excessive) {
    if (!cleared) return 0;
    // Avoids dividing by zero; a mission without shots counts as accuracy 0 and loses the full 22
    // points.
    float acc = shots > 0 ? static_cast<float>(hits) / static_cast<float>(shots) : 0.0f;
    float score = 100.0f - 0.25f * std::max(0.0f, elapsed - parTime) - 0.35f * damage - 22.0f * (1.0f - acc) -
                  40.0f * static_cast<float>(hostagesLost) - 25.0f * static_cast<float>(excessive);
    // For example, 40 s over par, 20 damage and 30 hits from 40 shots give 100 − 10 − 7 − 5.5 =
    // 77.5, which is rating 3.
    return score >= 80 ? 4 : score >= 64 ? 3 : score >= 46 ? 2 : 1;
}

Reward Economy::Settle(const MissionOutcome& o) {
    ProfileData& p = Profile::Data();
    Reward r;
    // Read before any experience is added, because the rank bonus below needs the rank on both
    // sides of the payment.
    r.rankBefore = Profile::Rank();
    r.multiplier = DifficultyMultiplier(o.difficulty);
    r.situation = o.situation > 0 ? o.situation : 1.0f;
    // These parts count for failed missions too; the block below adds what only a clear earns.
    r.combat = 3 * o.rooms + 4 * o.kills;
    r.arrestBonus = 20 * o.arrests;
    r.penalty = 40 * o.excessive;
    r.trapBonus = 15 * o.disarmed;
    if (o.cleared) {
        r.pay = 120;
        r.ratingBonus = RatingBonus[std::clamp(o.rating, 0, 4)];
        r.rescueBonus = 40 * o.rescued;
        MissionRecord* record = Profile::Record(o.map, o.difficulty, true);
        // Has to be tested before the clear is counted on the next line.
        if (record->clears == 0) r.firstClear = 300;
        record->clears += 1;
        record->bestRating = std::max(record->bestRating, o.rating);
        // A best time of 0 or less means none is stored yet, so the first clear always sets it.
        if (!(record->bestTime > 0 && record->bestTime < o.time)) record->bestTime = o.time;
        p.clears += 1;
        r.bonus = o.bonus;
        std::string today = Profile::Today();
        // Storing today's date limits the daily factor to one clear per day.
        if (o.daily && p.dailyOp != today) {
            r.daily = 2;
            p.dailyOp = today;
        }
    }
    int64_t sum = int64_t{r.pay} + r.ratingBonus + r.rescueBonus + r.combat + r.arrestBonus + r.trapBonus +
                  r.firstClear + r.bonus - r.penalty;
    // The penalty can use up the pay but not turn it negative. A failed mission with 4 rooms, 5
    // kills, 1 arrest and 1 excessive use of force sums to 12 + 20 + 20 − 40 = 12.
    sum = std::max<int64_t>(0, sum);
    float total = r.daily * (r.situation * (r.multiplier * static_cast<float>(sum)));
    r.total = static_cast<int32_t>(std::nearbyint(total));   // halves to even

    p.missions += 1;
    p.kills += o.kills;
    p.rescues += o.rescued;
    p.shots += o.shots;
    p.hits += o.hits;
    p.playSeconds += o.time;
    p.credits += r.total;
    p.xp += r.total;

    r.rankAfter = Profile::Rank();
    // Pays for each rank passed, not just the last: going from 4 to 6 gives 500 + 600 = 1100. It
    // goes to credits alone, so it cannot raise the rank again.
    for (int32_t rank = r.rankBefore + 1; rank <= r.rankAfter; ++rank) r.rankBonus += 100 * rank;
    p.credits += r.rankBonus;
    if (r.total > 0) {
        // Credits receive the total a second time here, while experience got it once.
        p.credits += r.total;
        r.doubled = true;
    }
    Profile::Save();
    QB_INFO("Economy", "mission paid {}{} rank {}->{} credits={}", r.total, r.doubled ? " x2" : "", r.rankBefore,
            r.rankAfter, Profile::Data().credits);
    return r;
}

bool Economy::DailyFreeReady() {
    // Runs before the flag is read; ClaimDailyFree gets the same order by calling this method
    // first.
    Profile::TouchDaily();
    return !Profile::Data().dailyFree;
}

int32_t Economy::DailyAdsLeft() {
    Profile::TouchDaily();
    return std::max(0, DailyAdClaims - Profile::Data().dailyAds);
}

bool Economy::ClaimDailyFree() {
    if (!DailyFreeReady()) return false;
    ProfileData& p = Profile::Data();
    p.dailyFree = true;
    p.credits += DailyFreeCredits;
    Profile::Save();
    return true;
}

bool Economy::ClaimDailyAd() {
    if (DailyAdsLeft() <= 0) return false;
    ProfileData& p = Profile::Data();
    p.dailyAds += 1;
    p.credits += DailyAdCredits;
    Profile::Save();
    return true;
}

bool Economy::CanAfford(const ItemDef* item) { return item && Profile::Data().credits >= item->price; }

bool Economy::Buy(const ItemDef* item) {
    if (!item || Profile::Owns(item->id) || !CanAfford(item)) return false;
    ProfileData& p = Profile::Data();
    p.credits -= item->price;
    p.owned.push_back(item->id);
    // The id must already be in the owned list, because Equip ignores items that are not owned.
    // Its save also writes the new balance and the purchase.
    Equip(item);
    QB_INFO("Economy", "bought {} for {}", item->id, item->price);
    return true;
}

void Economy::Equip(const ItemDef* item) {
    if (!item || !Profile::Owns(item->id)) return;
    ProfileData& p = Profile::Data();
    switch (item->kind) {
    case ItemKind::Outfit: p.outfit = item->id; break;
    case ItemKind::Finish: p.finish = item->id; break;
    case ItemKind::Weapon: p.weapon = item->id; break;
    case ItemKind::Muzzle: p.muzzle = item->id; break;
    // Takes the laser kind, the one without a case of its own.
    default: p.laser = item->id; break;
    }
    Profile::Save();
}
