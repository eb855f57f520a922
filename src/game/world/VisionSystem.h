#pragma once
// What the operator can see. Every frame it computes the operator's visibility polygon in the
// plan (walls and doors block it, smoke shortens it), draws it as a coloured triangle fan into a
// small top-down texture, folds that into a history texture that fades over time, and publishes
// the result to the world shaders, which darken and tint what lies outside the view. A second,
// smaller fan shows what the under-door camera sees while it is in use. Its sight queries
// (LineOfSight, ClearSight, CanSee, PeekSees) serve the hostiles, room clearing, explosions and
// sound occlusion. It owns the smoke field.
//
// The sight queries run on the occluder segments gathered at Init and again after every frame's
// updates: the house's static walls and every door's current leaf.
//
// Texture channels: r in the view cone and in sight, g in sight in any direction, b outdoor
// ground (drawn by the outdoor mesh only), a 255.
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Color.h"
#include "engine/render/CommandBuffer.h"
#include "engine/scene/Component.h"
#include "game/world/SmokeField.h"
#include "game/world/VisibilityJob.h"

class MapRuntime;
class Material;
class Mesh;
class RenderTarget;
class Shader;

class VisionSystem final : public Component {
public:
    static constexpr int UniformRays = 420;
    static constexpr float PixelsPerMetre = 13;
    static constexpr float SightRange = 24;      ///< m, the operator
    static constexpr float PeekRange = 8;        ///< m, the under-door camera
    static constexpr float ConeHalfAngle = 52;   ///< degrees
    static constexpr float ConeSoftEdge = 7;     ///< degrees
    static constexpr float NearRing = 2.3f;      ///< m: everything in sight this near is lit
    static constexpr int MaxViewRays = 6000;
    static constexpr int MaxPeekRays = 12000;

    VisionSystem();
    ~VisionSystem() override;

    int LateExecutionOrder() const override { return 200; }
    void LateUpdate() override;   ///< occluders, smoke, both fans, the textures
    void OnDestroy() override;

    /// `fan` draws the fans into the vision texture, `blend` folds it into the history; without
    /// them the sight queries still work and nothing is drawn.
    void Init(MapRuntime* map, Shader* fan, Shader* blend);
    /// The operator's eye and aim; an aim too short to have a direction keeps the last one.
    void SetView(glm::vec3 eye, glm::vec3 aim);
    /// The under-door camera this frame: its eye, direction (kept when too short) and amount 0..1.
    void SetPeek(glm::vec2 eye, glm::vec2 dir, float amount);
    /// The under-door camera, set this frame with amount ≥ 0.5, sees the point: within 8 m,
    /// at most 75° off its direction, in clear sight.
    bool PeekSees(glm::vec3 world) const;
    /// The plan segment a–b crosses none of the current occluders. Smoke does not count.
    bool LineOfSight(glm::vec2 a, glm::vec2 b) const;
    /// LineOfSight, and no smoke in between.
    bool ClearSight(glm::vec2 a, glm::vec2 b) const;
    /// The operator sees the point: within 24 m, inside the 52° cone unless nearer than
    /// `nearReach` or `ignoreCone`, and in clear sight.
    bool CanSee(glm::vec3 world, bool ignoreCone, float nearReach) const;
    /// Touching end points count as crossing; parallel segments never cross.
    static bool SegmentsCross(glm::vec2 p, glm::vec2 q, glm::vec2 a, glm::vec2 b);
    /// A w × h colour target for the vision textures: RGBA8, bilinear, clamped, no mipmaps.
    static std::unique_ptr<RenderTarget> MakeRt(int w, int h, const std::string& name);
    /// Forgets everything seen: every texture cleared, outdoor ground marked.
    void ClearMemory();
    /// The developer overlay "vision" (--debug vision): the eye, the cone's edges, the fan's outline.
    static void RegisterDebugView();

    // inspection (tests, debug views)
    const Mesh* ViewFan() const { return viewFan.get(); }
    const Mesh* PeekFan() const { return peekFan.get(); }
    const Mesh* OutdoorMesh() const { return outdoor.get(); }
    const RenderTarget* Current() const { return current.get(); }
    /// The history texture written last: what the world shaders read.
    const RenderTarget* History() const { return swap ? historyB.get() : historyA.get(); }
    const VisibilityJob& Job() const { return job; }
    int SegmentCount() const { return static_cast<int>(segments.size()); }
    bool PeekBuilt() const { return peekBuilt; }

    glm::vec2 Eye{0};
    glm::vec2 AimDir{0, 1};
    float RevealAll = 0;   ///< 1 shows the whole house regardless of sight
    std::unique_ptr<SmokeField> Smoke;

private:
    void GatherOccluders();
    void RunJob(glm::vec2 eye, float range);
    void BuildViewFan();
    void BuildPeekFan();
    void BuildOutdoor();
    bool PeekThisFrame() const;

    MapRuntime* map = nullptr;
    std::unique_ptr<Material> fanMaterial, blendMaterial;
    std::unique_ptr<Mesh> viewFan, peekFan, outdoor;
    std::unique_ptr<RenderTarget> current, historyA, historyB;
    bool swap = false;
    CommandBuffer commands{"Vision"};
    glm::mat4 fanVp{1};
    // occluders: the static walls, then every door's current leaf
    std::vector<glm::vec4> segments;
    size_t staticCount = 0;
    VisibilityJob job;
    // fan geometry, refilled in place
    std::vector<glm::vec3> vertices;
    std::vector<Color32> colours;
    std::vector<uint32_t> indices;
    // the under-door camera
    glm::vec2 peekEye{0}, peekDir{0, 1};
    float peekAmount = 0;
    int64_t peekFrame = -1;
    bool peekBuilt = false;
    bool ready = false;
};
