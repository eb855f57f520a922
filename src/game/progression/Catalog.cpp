/*
 * Holds the item, gun and title tables and the lookups over them. Each table is a function-local
 * static, built on the first call, so the pointers and references handed out stay valid until
 * exit. Items and guns are tied together by id, and lookups are linear scans that return the first
 * match. Rank and experience are converted by formula, with titles picked from the rank.
 */
#include "game/progression/Catalog.h"

#include <cmath>

#include "game/progression/Loc.h"

namespace {
// This and the next two helpers fill ItemDef by position, so their value order must follow the
// order of its fields. Each leaves the parts its kind does not use empty: colours for a beam or
// plain item, the beam colour for a painted one.
ItemDef Paint(const char* id, ItemKind kind, int index, const char* en, const char* ko, int price,
              std::vector<uint32_t> colors) {
    return {id, kind, index, en, ko, price, std::move(colors), glm::vec4(0), false};
}
ItemDef Beam(const char* id, int index, const char* en, const char* ko, int price, glm::vec4 beam) {
    return {id, ItemKind::Laser, index, en, ko, price, {}, beam, true};
}
ItemDef Plain(const char* id, ItemKind kind, int index, const char* en, const char* ko, int price) {
    return {id, kind, index, en, ko, price, {}, glm::vec4(0), false};
}
}   // namespace

std::string ItemDef::Name() const { return Loc::T(en, ko); }

int32_t GunDef::Rpm() const {
    // Guards the division; a gun without an interval reports 0.
    if (interval <= 0) return 0;
    // The carbine's 0.082 s gives 731.7, shown as 732.
    return static_cast<int32_t>(std::nearbyint(60.0f / interval));   // default rounding: halves to even
}

const std::array<ItemDef, 24>& Catalog::Items() {
    using K = ItemKind;
    // Ids must be unique, since Item stops at the first match, and must stay stable, since the
    // profile stores them for owned and equipped items. The order here is the order OfKind
    // returns, which need not follow the index: the pistol is listed second among the weapons with
    // index 3. For weapons the index equals the GunKind value, so the two have to change together.
    static const std::array<ItemDef, 24> items = {
        Paint("outfit.night", K::Outfit, 0, "NIGHT OPS", "야간 작전", 0,
              {0x3A3F36, 0x2C302A, 0x2E2A24, 0x6A5E48, 0x5A5242, 0x34322A}),
        Paint("outfit.urban", K::Outfit, 1, "URBAN GREY", "도심 회색", 1500,
              {0x4B4F55, 0x393C41, 0x26282C, 0x6C7076, 0x45484D, 0x2C2E32}),
        Paint("outfit.woodland", K::Outfit, 2, "WOODLAND", "삼림", 2000,
              {0x3E4A32, 0x2F3926, 0x2C3322, 0x5D5A3C, 0x434D36, 0x2C3324}),
        Paint("outfit.desert", K::Outfit, 3, "DESERT", "사막", 2500,
              {0x8C7B5C, 0x6E6048, 0x5E523E, 0xA79470, 0x7D6F52, 0x5A4F3B}),
        Paint("outfit.blackout", K::Outfit, 4, "BLACKOUT", "블랙아웃", 4000,
              {0x232428, 0x1A1B1E, 0x141518, 0x34363B, 0x26272B, 0x17181B}),
        Paint("outfit.arctic", K::Outfit, 5, "ARCTIC", "설원", 6000,
              {0xA9ADB1, 0x8B8F94, 0x5F6368, 0xC4C7CA, 0xB3B6BA, 0x7C8085}),
        Paint("outfit.vanguard", K::Outfit, 6, "VANGUARD", "뱅가드", 0,
              {0x1F2A3C, 0x172030, 0x141A24, 0xC0882A, 0x232F42, 0x121822}),
        Paint("finish.standard", K::Finish, 0, "STANDARD", "기본", 0, {0x26282C, 0x6E6048, 0x17181B}),
        Paint("finish.black", K::Finish, 1, "ALL BLACK", "올 블랙", 1000, {0x1E1F22, 0x1A1B1E, 0x121315}),
        Paint("finish.fde", K::Finish, 2, "FLAT DARK EARTH", "FDE", 1500, {0x7A6A50, 0x857456, 0x2A2620}),
        Paint("finish.od", K::Finish, 3, "OD GREEN", "OD 그린", 1500, {0x4A5038, 0x535A3F, 0x1E211A}),
        Paint("finish.wolf", K::Finish, 4, "WOLF GREY", "울프 그레이", 2000, {0x5B5F65, 0x6A6E74, 0x26282C}),
        Paint("finish.gilded", K::Finish, 5, "GILDED", "금장", 0, {0xA9832F, 0x1A1B1E, 0x8A6A24}),
        Beam("laser.red", 0, "RED", "레드", 0, {1.0f, 0.16f, 0.1f, 1.0f}),
        Beam("laser.green", 1, "GREEN", "그린", 800, {0.22f, 1.0f, 0.3f, 1.0f}),
        Beam("laser.cyan", 2, "CYAN", "시안", 1200, {0.18f, 0.82f, 1.0f, 1.0f}),
        Beam("laser.violet", 3, "VIOLET", "바이올렛", 2000, {0.72f, 0.3f, 1.0f, 1.0f}),
        Plain("gun.carbine", K::Weapon, 0, "CARBINE", "카빈", 0),
        Plain("gun.pistol", K::Weapon, 3, "PISTOL", "권총", 1200),
        Plain("gun.smg", K::Weapon, 1, "SMG", "기관단총", 2500),
        Plain("gun.shotgun", K::Weapon, 2, "SHOTGUN", "산탄총", 3000),
        Plain("gun.battle", K::Weapon, 4, "BATTLE RIFLE", "전투 소총", 4000),
        Plain("muzzle.open", K::Muzzle, 0, "NO SUPPRESSOR", "소음기 없음", 0),
        Plain("muzzle.suppressor", K::Muzzle, 1, "SUPPRESSOR", "소음기", 3000),
    };
    return items;
}

const std::array<GunDef, 5>& Catalog::Guns() {
    // The parameters come in the order of the GunDef fields, and many share a type, so two swapped
    // numbers in a row below would still compile.
    auto gun = [](const char* id, GunKind kind, float interval, float damage, int pellets, float spread,
                  float moveSpread, int mag, int reserve, float reload, float noise, int burst, float speed, float kick,
                  float pitch, float volume) {
        GunDef g;
        g.id = id;
        g.kind = kind;
        g.interval = interval;
        g.damage = damage;
        g.pellets = pellets;
        g.spread = spread;
        g.moveSpread = moveSpread;
        g.mag = mag;
        g.reserve = reserve;
        g.reload = reload;
        g.noise = noise;
        g.burst = burst;
        g.speed = speed;
        g.kick = kick;
        g.pitch = pitch;
        g.volume = volume;
        return g;
    };
    using G = GunKind;
    // Each id repeats that of a weapon in Items. The rows are not in GunKind order, so a kind must
    // not be used as an index; the carbine has to stay first because Gun falls back to element 0.
    // Damage counts per pellet: the shotgun's 8 pellets of 17 make 136 if all of them hit.
    static const std::array<GunDef, 5> guns = {
        gun("gun.carbine", G::Carbine, 0.082f, 38, 1, 0.7f, 1.6f, 30, 90, 1.9f, 9, 3, 1, 1, 1, 1),
        gun("gun.pistol", G::Pistol, 0.16f, 30, 1, 0.9f, 0.7f, 15, 60, 1.3f, 6.5f, 2, 1.1f, 0.8f, 1.3f, 0.8f),
        gun("gun.smg", G::Smg, 0.065f, 25, 1, 1.1f, 0.9f, 32, 128, 1.6f, 7.5f, 3, 1.06f, 0.7f, 1.15f, 0.85f),
        gun("gun.shotgun", G::Shotgun, 0.5f, 17, 8, 4.5f, 1, 8, 40, 2.4f, 10, 1, 1, 1.8f, 0.8f, 1.15f),
        gun("gun.battle", G::BattleRifle, 0.12f, 55, 1, 0.6f, 2.2f, 20, 80, 2.2f, 12, 2, 0.94f, 1.5f, 0.92f, 1.05f),
    };
    return guns;
}

const std::array<RankDef, 7>& Catalog::Titles() {
    // Sorted by rising first rank, which RankTitle depends on.
    static const std::array<RankDef, 7> titles = {{
        {1, "RECRUIT", "훈련생"},
        {3, "OPERATOR", "요원"},
        {5, "SENIOR OPERATOR", "선임 요원"},
        {8, "TEAM LEADER", "분대장"},
        {12, "BREACHER", "돌입 전문가"},
        {18, "INSTRUCTOR", "교관"},
        {26, "LEGEND", "전설"},
    }};
    return titles;
}

const ItemDef* Catalog::Item(std::string_view id) {
    for (const auto& item : Items())
        if (item.id == id) return &item;
    return nullptr;
}

const ItemDef& Catalog::Default(ItemKind kind) {
    // Preset so that a value outside the enum still names an item.
    const char* id = "laser.red";
    switch (kind) {
    case ItemKind::Outfit: id = "outfit.night"; break;
    case ItemKind::Finish: id = "finish.standard"; break;
    case ItemKind::Laser: id = "laser.red"; break;
    case ItemKind::Weapon: id = "gun.carbine"; break;
    case ItemKind::Muzzle: id = "muzzle.open"; break;
    }
    // Dereferenced without a check, so every id named above must exist in Items; renaming one
    // there means renaming it here.
    return *Item(id);
}

const GunDef& Catalog::Gun(std::string_view id) {
    for (const auto& gun : Guns())
        if (gun.id == id) return gun;
    return Guns()[0];
}

std::vector<const ItemDef*> Catalog::OfKind(ItemKind kind) {
    std::vector<const ItemDef*> list;
    // The pointers refer to the static table and are not owned by the caller. A kind with no items
    // gives an empty list.
    for (const auto& item : Items())
        if (item.kind == kind) list.push_back(&item);
    return list;
}

int64_t Catalog::XpForRank(int32_t rank) {
    // Widened before multiplying, so the product is computed in 64 bits. Rank 1 needs 0, rank 2
    // needs 800, rank 3 needs 2400 and rank 50 needs 980000.
    int64_t r = rank;
    return 400 * r * (r - 1);
}

int32_t Catalog::RankForXp(int64_t xp) {
    int32_t rank = 1;
    // Thresholds rise with rank, so the last one that passes is the highest reached: 1000 xp
    // passes 800 but not 2400 and gives rank 2. Anything below 800, negative values included,
    // stays at rank 1, and the loop's limit caps the result.
    for (int32_t r = 2; r <= MaxRank; ++r)
        if (XpForRank(r) <= xp) rank = r;
    return rank;
}

std::string Catalog::RankTitle(int32_t rank) {
    const RankDef* title = &Titles()[0];
    // Keeps the last title whose first rank is not above the given one: rank 9 passes 1, 3, 5 and
    // 8 and gets "TEAM LEADER". A rank below 1 keeps the first title.
    for (const auto& t : Titles())
        if (t.from <= rank) title = &t;
    return Loc::T(title->en, title->ko);
}

glm::u8vec4 Catalog::Hex(uint32_t rgb) {
    // Bits above the low 24 are dropped; 0xC0882A becomes 192, 136, 42.
    return {static_cast<uint8_t>((rgb >> 16) & 0xFF), static_cast<uint8_t>((rgb >> 8) & 0xFF),
            static_cast<uint8_t>(rgb & 0xFF), 255};
}
