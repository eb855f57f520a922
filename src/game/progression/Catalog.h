#pragma once
// The fixed list of everything the player can own — 24 loadout items in five kinds — with
// the statistics of the five guns and the seven rank titles. Built once, never changed.
#include <array>
#include <cstdint>
#include <glm/gtc/type_precision.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <string_view>
#include <vector>

enum class ItemKind : int32_t { Outfit = 0, Finish = 1, Laser = 2, Weapon = 3, Muzzle = 4 };
enum class GunKind : int32_t { Carbine = 0, Smg = 1, Shotgun = 2, Pistol = 3, BattleRifle = 4 };

struct ItemDef {
    std::string id;   ///< kind word, point, name: "outfit.night"
    ItemKind kind = ItemKind::Outfit;
    int32_t index = 0;   ///< place within its kind; selects the model variant
    std::string en, ko;
    int32_t price = 0;              ///< credits; 0 = owned from the start
    std::vector<uint32_t> colors;   ///< 0xRRGGBB: six for an outfit, three for a finish
    glm::vec4 laser{0};             ///< beam colour of a laser item
    bool hasLaser = false;          ///< `laser` is set (laser items only)

    std::string Name() const;   ///< localised
};

struct GunDef {
    std::string id;   ///< the weapon item's id
    GunKind kind = GunKind::Carbine;
    float interval = 0;   ///< s between shots
    float damage = 0;     ///< per pellet
    int32_t pellets = 1;
    float spread = 0;       ///< degrees at rest
    float moveSpread = 0;   ///< extra degrees at a full run
    int32_t mag = 0;        ///< rounds per magazine
    int32_t reserve = 0;    ///< spare rounds at the start
    float reload = 0;       ///< s
    float noise = 0;        ///< radius of the shot's noise, m
    int32_t burst = 0;      ///< shots of one tap burst
    float speed = 1;        ///< movement speed factor
    float kick = 1;         ///< recoil factor
    float pitch = 1;        ///< of the shot sound
    float volume = 1;       ///< of the shot sound

    int32_t Rpm() const;   ///< 60 / interval, halves to even
    int32_t MaxReserve() const { return reserve + 2 * mag; }
};

struct RankDef {
    int32_t from = 1;   ///< lowest rank with this title
    std::string en, ko;
};

class Catalog {
public:
    static const std::array<ItemDef, 24>& Items();
    static const std::array<GunDef, 5>& Guns();
    static const std::array<RankDef, 7>& Titles();

    static const ItemDef* Item(std::string_view id);   ///< null when not in the catalog
    static const ItemDef& Default(ItemKind kind);      ///< "laser.red" for a kind outside 0..4
    static const GunDef& Gun(std::string_view id);     ///< the carbine when not found
    static std::vector<const ItemDef*> OfKind(ItemKind kind);

    static int64_t XpForRank(int32_t rank);       ///< 400 · r · (r − 1)
    static int32_t RankForXp(int64_t xp);         ///< 1..50
    static std::string RankTitle(int32_t rank);   ///< localised
    static glm::u8vec4 Hex(uint32_t rgb);         ///< opaque

    static constexpr int32_t MaxRank = 50;
};
