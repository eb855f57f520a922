#pragma once
// The operator figure standing in the lobby, dressed in the equipped outfit, finish, laser,
// weapon and muzzle. It sways gently; every 7–12 s of idling it turns towards lower headings
// and raises the weapon to look it over for 2.6 s, as it does whenever a weapon item is
// previewed; and it follows the player's drag, up to 170° either way, swinging back on release.
// It rebuilds the figure only when the outfit, finish, gun or muzzle changes; a laser only
// recolours.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>

#include "engine/scene/Component.h"

struct GameAssets;
class CharacterMotor;
class LaserSight;
struct ItemDef;

class OperatorDisplay final : public Component {
public:
    void Update() override;

    void Init(GameAssets* assets, glm::vec3 position, float facing);
    /// The profile's equipped items.
    void ShowEquipped();
    /// Item ids; rebuilds when outfit, finish, gun or muzzle differ from those shown.
    void Show(const std::string& outfit, const std::string& finish, const std::string& laserColor,
              const std::string& gun, const std::string& muzzle);
    /// The equipped items with `item` in its slot; any kind but an outfit starts a weapon check.
    void Preview(const ItemDef& item);
    void Rebuild(const std::string& outfit, const std::string& finish, const std::string& gun,
                 const std::string& muzzle);
    /// Adds to the drag offset, kept within ±170°.
    void Spin(float degrees);
    void Release() { spin = 0; }

    glm::vec3 Spot() const { return spot; }
    float Facing() const { return baseYaw; }
    Node* Body() const { return body; }
    int Rebuilds() const { return rebuilds; }   ///< figures built so far

    GameAssets* a = nullptr;
    glm::vec3 spot{0};
    float baseYaw = 180;   ///< degrees, the resting heading
    float yaw = 180, yawVel = 0;
    float spin = 0;   ///< degrees of drag offset
    float idleT = 0;
    float nextCheck = 6;   ///< idle time of the next weapon check
    float checkT = -1;     ///< s into the weapon check; < 0 none
    float raise = 0;       ///< 0..1, how far the weapon is raised to be looked at
    Node* body = nullptr;
    Node* weapon = nullptr;
    CharacterMotor* motor = nullptr;   ///< poses the figure; null while there is no rigged model
    LaserSight* laser = nullptr;       ///< on the weapon; null without one
    std::string outfitId, finishId, laserId, gunId, muzzleId;
    glm::vec4 laserColor{1, 0.16f, 0.1f, 1};   ///< the beam colour shown

private:
    int rebuilds = 0;
};
