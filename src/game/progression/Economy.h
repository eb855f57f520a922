#pragma once
// The rule book that rates a finished mission, pays it in credits and experience, grants
// the daily supply and sells catalog items. Every change goes into the profile and is saved
// before the call returns. Nothing here draws a random number.
#include <cstdint>
#include <string>

#include "game/progression/Catalog.h"

/// What the debrief hands to the economy once per finished mission.
struct MissionOutcome {
    std::string map;          ///< mission id
    int32_t difficulty = 1;   ///< 0 easy, 1 normal, 2 hard
    bool cleared = false;
    int32_t rating = 0;   ///< 0..4; 0 when not cleared
    float time = 0;       ///< elapsed s
    int32_t kills = 0;    ///< hostiles down minus arrests
    int32_t arrests = 0;
    int32_t excessive = 0;   ///< excessive-force count
    int32_t disarmed = 0;    ///< traps disarmed
    int32_t rescued = 0;
    int32_t rooms = 0;   ///< rooms cleared
    int32_t shots = 0;
    int32_t hits = 0;
    float situation = 1;   ///< the round's situation multiplier
    int32_t bonus = 0;     ///< bonus goal credits when met, else 0
    bool daily = false;    ///< started as the daily op
};

/// What the debrief hands to the badge rules right after settling.
struct MissionSummary {
    bool cleared = false;
    float time = 0;     ///< s
    float damage = 0;   ///< taken by the operator
    GunKind gun = GunKind::Carbine;
    int32_t arrests = 0;
    int32_t excessive = 0;
    int32_t shots = 0;
    int32_t hits = 0;
    int32_t breaches = 0;   ///< breaching charges used
    int32_t rescued = 0;
    int32_t hostagesLost = 0;
    int32_t difficulty = 1;
    int32_t rating = 0;

    float Accuracy() const { return shots > 0 ? static_cast<float>(hits) / static_cast<float>(shots) : 0.0f; }
};

/// The economy's answer, shown by the debrief.
struct Reward {
    int32_t pay = 0;   ///< base pay of a clear
    int32_t ratingBonus = 0;
    int32_t rescueBonus = 0;
    int32_t combat = 0;   ///< rooms and kills
    int32_t arrestBonus = 0;
    int32_t trapBonus = 0;
    int32_t penalty = 0;   ///< subtracted
    int32_t firstClear = 0;
    int32_t bonus = 0;
    float multiplier = 1;   ///< difficulty
    float situation = 1;
    float daily = 1;     ///< 2 on the first paid clear of today's daily op
    int32_t total = 0;   ///< mission pay after the multipliers
    int32_t rankBefore = 0;
    int32_t rankAfter = 0;
    int32_t rankBonus = 0;   ///< credits for the ranks gained
    bool doubled = false;    ///< the mission pay was credited twice
};

class Economy {
public:
    static constexpr int32_t RatingBonus[5] = {0, 20, 40, 70, 100};
    static constexpr int32_t DailyFreeCredits = 200;
    static constexpr int32_t DailyAdCredits = 150;
    static constexpr int32_t DailyAdClaims = 3;

    static float DifficultyMultiplier(int32_t difficulty);   ///< 0.75 / 1 / 1.5
    static std::string RatingLetter(int32_t rating);         ///< "C" "B" "A" "S", else "-"
    /// 4 (S) to 1 (C) for a clear, from time over par, damage, accuracy, lost hostages and
    /// excessive force; 0 when not cleared.
    static int32_t Rate(bool cleared, float elapsed, float parTime, float damage, int32_t shots, int32_t hits,
                        int32_t hostagesLost, int32_t excessive);

    /// Pays the mission into the profile and saves it.
    static Reward Settle(const MissionOutcome& o);

    static bool DailyFreeReady();
    static int32_t DailyAdsLeft();
    static bool ClaimDailyFree();
    static bool ClaimDailyAd();

    static bool CanAfford(const ItemDef* item);
    static bool Buy(const ItemDef* item);     ///< buys and equips; false when refused
    static void Equip(const ItemDef* item);   ///< owned items only; saves
};
