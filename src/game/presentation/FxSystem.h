#pragma once
// The mission's effects: throwables, breaching charges and blasts, and the visual effects
// (particles, decals, tracers, cases, flashes). One component on the bootstrap's node,
// registered as Game::Fx. Its pools are built in Init from the asset record's materials and
// meshes.
//
// The gameplay half (Throwables.cpp and here): thrown grenades from the throw to their effect,
// the breaching charges from planting to the blast, the blasts' area effects and the one shared
// blast light. The visual half (FxVisuals.cpp): eight particle pools, the bullet-hole and blood
// decal batches, tracers, spent cases, muzzle flashes, impacts, blood, glass and the smoke screen.
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "engine/scene/Component.h"
#include "game/actors/SurfaceTag.h"
#include "game/actors/ThrowKind.h"
#include "game/presentation/DecalBatch.h"

struct GameAssets;
class DoorController;
class IDamageable;
class Light;
class Mesh;
class MeshRenderer;
class Node;
class LineRenderer;
class ParticleEmitter;

class Material;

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

    /// A thrown grenade.
    struct Grenade {
        Node* t = nullptr;
        glm::vec3 vel{0};   ///< m/s
        float fuse = 0;     ///< s to detonation; for a popped smoke grenade, s until it goes
        ThrowKind kind = ThrowKind::Flash;
        bool spent = false;     ///< a smoke grenade has popped
        bool resting = false;   ///< lies still on the floor
    };
    struct TracerSlot {
        LineRenderer* line = nullptr;
        glm::vec3 from{0}, dir{0, 0, 1};
        float length = 0, travelled = 0;
        bool active = false;
    };
    struct CasingSlot {
        Node* t = nullptr;
        glm::vec3 vel{0}, spin{0};   ///< m/s; degrees per second about the world axes
        float life = 0;              ///< s left; 0 hidden
        int bounces = 0;
    };
    struct FlashSlot {
        Node* t = nullptr;
        Light* light = nullptr;
        MeshRenderer* sprite = nullptr;
        float life = 0;
    };

    static constexpr float ThrowLift = 2.4f;   ///< m/s upwards added to every throw
    static constexpr int TracerCount = 14;
    static constexpr int CasingCount = 36;
    static constexpr float TracerSpeed = 240;   ///< m/s
    static constexpr float TracerStreak = 2.4f;   ///< m
    static constexpr glm::vec4 BloodRed{0.46f, 0.03f, 0.04f, 1};

    FxSystem();
    ~FxSystem() override;
    /// Tracers, flashes, cases, grenades, the smoke screen, charges, the blast light, the motes.
    void Update() override;
    /// Steps everything by `dt` of game time (the update passes the scaled frame time).
    void Step(float dt);

    // throwables
    /// Horizontal speed of a throw: 3.2 m/s at strength 0 to 12.5 m/s at 1.
    static float ThrowSpeed(float strength);
    /// A grenade leaving `from` along the horizontal unit vector `aim`.
    void Throw(ThrowKind kind, glm::vec3 from, glm::vec3 aim, float strength);
    /// Flight, bounces and fuses, from the last grenade to the first.
    void StepGrenades(float dt);
    void Detonate(glm::vec3 p);       ///< a flashbang
    void DetonateFrag(glm::vec3 p);   ///< a fragmentation grenade
    void PopSmoke(glm::vec3 p);       ///< a smoke grenade
    /// Fragments from `p` reaching `target` at `at`: 240 within 2.2 m falling to 0 at 5.5 m,
    /// nothing through a wall.
    static bool Shrapnel(IDamageable& target, glm::vec3 at, glm::vec3 p);
    std::vector<Grenade> grenades;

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
    /// `count` particles on `ps` at `p` along `n` (spread), speeds, sizes and colour given.
    void Burst(ParticleEmitter* ps, glm::vec3 p, glm::vec3 n, int count, float vMin, float vMax, float sMin, float sMax,
               glm::vec4 c);
    void StepCasings(float dt);
    void StepSmoke(float dt);
    /// `v` on the ground plane, normalised; zero when it has (nearly) no horizontal part.
    static glm::vec3 Flat(glm::vec3 v);

    // visual pools
    ParticleEmitter *sparks = nullptr, *dust = nullptr, *chips = nullptr, *blood = nullptr, *smoke = nullptr,
                    *screen = nullptr, *motes = nullptr, *shards = nullptr;
    std::unique_ptr<DecalBatch> holes, stains;
    std::vector<TracerSlot> tracers;
    int tracerNext = 0;
    std::vector<CasingSlot> casings;
    int casingNext = 0;
    FlashSlot flashPlayer, flashEnemy;
    std::vector<float> smokeBudget;
    Mesh* grenadeMesh = nullptr;
    Material* grenadeMat = nullptr;

private:
    enum class BlastLook { Frag, Flash, Trap, Breach };
    /// The sparks, chips, dust, smoke and floor scorch of one blast.
    void BlastParticles(BlastLook look, glm::vec3 p, glm::vec3 dir);
    ParticleEmitter* MakeParticles(const char* name, Material* material, int maxParticles);
    FlashSlot MakeFlash(glm::vec3 color, float intensity);
    void InitVisuals();
    void StepTracers(float dt);
    void Puff(ParticleEmitter* ps, glm::vec3 p, glm::vec3 v, float size, glm::vec4 c, float life = -1);
    /// The floor scorch under a blast.
    void Scorch(glm::vec3 p, float size);
    /// The flat blood stain spreading under a body.
    struct Spread {
        glm::vec3 at{0};
        float size = 0, wait = 0;
        int added = 0;
    };
    void StepPools(float dt);
    std::vector<Spread> pools_;

    /// Moves, recolours and relights the shared blast light.
    void Flash(glm::vec3 p, glm::vec3 color, float life);
    void Pulse() const;   ///< the heavy blast vibration, when haptics are on

    GameAssets* assets = nullptr;
    std::unique_ptr<Mesh> chargeMesh_;   ///< a unit box for the charge and its light
};
