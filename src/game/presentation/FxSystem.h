#pragma once
// The mission's effects: throwables, breaching charges and blasts, and the visual effects
// (particles, decals, tracers, cases, flashes). One component on the bootstrap's node,
// registered as Game::Fx. Its pools are built in Init from the asset record's materials and
// meshes.
//
// Here so far: the breaching charges from planting to the blast, the door's breach blast and
// the booby-trap blast with their damage rules, and the one shared blast light. The particle
// bursts, decals and the other visual effects are drawn by the effect pools; until those
// pools exist the visual calls below show nothing.
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "engine/scene/Component.h"
#include "game/actors/SurfaceTag.h"

struct GameAssets;
class DoorController;
class IDamageable;
class Light;
class Mesh;
class MeshRenderer;
class Node;

class FxSystem final : public Component {
public:
    /// A planted breaching charge.
    struct Charge {
        DoorController* door = nullptr;
        glm::vec3 actor{0};   ///< where the operator stood when planting
        float fuse = 1.5f;    ///< s to the blast
        float nextBeep = 0;   ///< s to the next beep
        Node* t = nullptr;    ///< the charge's body
        MeshRenderer* led = nullptr;
    };

    FxSystem();
    ~FxSystem() override;
    void Update() override;   ///< the charges, then the blast light

    void Init(GameAssets* assets);
    GameAssets* Assets() const { return assets; }

    // breaching charges
    bool Charged(const DoorController* door) const;   ///< a charge is planted on that door
    /// A charge on `door`, planted by the operator standing at `actor`; it blows in 1.5 s.
    void PlantCharge(DoorController* door, glm::vec3 actor);
    /// Counts the fuses down; a charge that runs out blows its door.
    void StepCharges(float dt);
    // blasts
    /// The flash and debris of a blown door, along `dir`. No damage, no noise of its own.
    void BreachBlast(glm::vec3 p, glm::vec3 dir);
    /// A door's booby trap going off at `p`, firing along `side` (zero: all around): hurts every
    /// live hostile, hostage and the operator it reaches, and is heard 30 m away.
    void TrapBlast(glm::vec3 p, glm::vec3 side);

    /// The ground-plane distance from `flat` to `at` is under `reach` and nothing stands between
    /// them (walls and doors as they are now; smoke does not shield).
    static bool InBlast(glm::vec3 at, glm::vec3 flat, float reach);
    /// A trap blast at `p` reaching `target` standing at `at`: 75 × (1 − d / 3.2) × scale,
    /// nothing behind a directed trap (more than 0.2 m on the far side of `side`).
    static bool TrapHit(IDamageable& target, glm::vec3 at, glm::vec3 p, glm::vec3 side, float scale);

    // visual effects (drawn by the effect pools)
    void DustBurst(glm::vec3 p, glm::vec3 dir, int count);
    void BloodHit(glm::vec3 point, glm::vec3 normal, glm::vec3 direction);
    void BloodKill(glm::vec3 point, glm::vec3 direction);
    void BloodPool(glm::vec3 p, float size);
    void GlassShatter(glm::vec3 center, glm::vec3 span, glm::vec3 up, glm::vec3 dir);

    std::vector<Charge> charges;
    Light* blastLight = nullptr;   ///< one shared point light, off while idle
    float blastLife = 0;           ///< s the blast light stays lit

    // shot effects
    void MuzzleFlash(Node* muzzle, bool player, bool suppressed);
    void Tracer(glm::vec3 from, glm::vec3 to, bool player);
    void Casing(glm::vec3 pos, glm::vec3 dir);
    void Impact(glm::vec3 p, glm::vec3 n, SurfaceKind kind, Node* surface);

private:
    /// Moves, recolours and relights the shared blast light.
    void Flash(glm::vec3 p, glm::vec3 color, float life);
    void Pulse() const;   ///< the heavy blast vibration, when haptics are on

    GameAssets* assets = nullptr;
    std::unique_ptr<Mesh> chargeMesh_;   ///< a unit box for the charge and its light
};
