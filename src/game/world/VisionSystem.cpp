/*
 * Turns the eye and aim last set by the caller into a per-frame picture of what is in sight, and
 * answers point-to-point sight questions from the same occluders. Each late update re-reads the
 * doors, advances the smoke, casts rays from the eye, builds a fan mesh from the hits and blends
 * it into one of two alternating history textures. The single ray job and the vertex, colour and
 * index arrays are shared by the main and peek fans, so each run must be turned into its mesh
 * before the next begins. Init must come first, since the map, smoke field and meshes are made
 * there.
 */
#include "game/world/VisionSystem.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <numbers>
#include <span>

#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/scene/Time.h"
#include "game/core/Game.h"
#include "game/presentation/DebugViews.h"
#include "game/world/DoorController.h"
#include "game/world/MapRuntime.h"

namespace {
constexpr glm::vec4 kMemoryTint{0.62f, 0.72f, 1.0f, 0.5f};
// Fits both fans at their ray limits: 1 + 2 × 6000 vertices for the view fan and 1 + 12000 for the
// peek fan, both 12001.
constexpr size_t kVertexCapacity = 12001;
// The view fan needs the most, nine indices a ray: 9 × 6000 = 54000. The peek fan needs 3 × 12000
// = 36000.
constexpr size_t kIndexCapacity = 54000;

float Cross(glm::vec2 v, glm::vec2 w) { return v.x * w.y - v.y * w.x; }

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The clamp has to come before the cast, because converting a float outside the range of the byte
// type is undefined in C++.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f)); }   // truncated

/// Signed degrees from angle `a` to angle `b` (radians), in (−180, 180].
float OffDegrees(float a, float b) {
    // The difference taken is a − b, then folded by at most one turn because fmod leaves it within
    // ±360. With a at 170° and b at −170° it is 340, which folds to −20; exactly −180 becomes 180.
    float d = std::fmod(glm::degrees(a - b), 360.0f);
    if (d <= -180) d += 360;
    if (d > 180) d -= 360;
    return d;
}

/// Degrees between two plan directions (neither need be unit), in double so that a point on
/// the cone's edge is not pushed over it by rounding.
double AngleBetween(glm::vec2 u, glm::vec2 v) {
    // Cosine and sine both carry the product of the two lengths, which cancels inside atan2.
    // Dropping the sign of the sine gives 0 to 180 whichever side v lies on.
    double c = static_cast<double>(u.x) * v.x + static_cast<double>(u.y) * v.y;
    double s = static_cast<double>(u.x) * v.y - static_cast<double>(u.y) * v.x;
    return std::atan2(std::fabs(s), c) * 180.0 / std::numbers::pi;
}
}   // namespace

// Defined here rather than in the header, where Mesh, Material and RenderTarget are only declared:
// unique_ptr needs the complete types to destroy them.
VisionSystem::VisionSystem() = default;
VisionSystem::~VisionSystem() = default;

std::unique_ptr<RenderTarget> VisionSystem::MakeRt(int w, int h, const std::string& name) {
    auto rt = std::make_unique<RenderTarget>(w, h, TextureFormat::RGBA8, false, name);
    rt->filter = FilterMode::Bilinear;
    rt->wrap = WrapMode::Clamp;
    return rt;
}

void VisionSystem::Init(MapRuntime* m, Shader* fan, Shader* blend) {
    map = m;
    // A missing shader leaves its material null, which ClearMemory and LateUpdate test before they
    // draw.
    if (fan) fanMaterial = std::make_unique<Material>(fan, "Vision Fan");
    if (blend) blendMaterial = std::make_unique<Material>(blend, "Vision Blend");
    segments.clear();
    if (map) {
        segments.reserve(map->visionSegments.size() + map->doors.size());
        segments.assign(map->visionSegments.begin(), map->visionSegments.end());
    }
    // Marks where the walls end and the doors begin in the list. GatherOccluders cuts back to this
    // length, so it must be taken before the first door is added.
    staticCount = segments.size();
    // The doors count from the start: with the walls alone, a room behind a closed door would be
    // seen (and cleared) through its doorway before the first frame's update.
    if (map) GatherOccluders();
    Smoke = std::make_unique<SmokeField>(map, this);

    job.Angles.reserve(4096);
    job.Hits.reserve(4096);
    vertices.reserve(kVertexCapacity);
    colours.reserve(kVertexCapacity);
    indices.reserve(kIndexCapacity);
    viewFan = std::make_unique<Mesh>("VisionFan");
    peekFan = std::make_unique<Mesh>("PeekFan");
    for (Mesh* mesh : {viewFan.get(), peekFan.get()}) {
        mesh->MarkDynamic();
        mesh->SetIndexFormat(IndexFormat::UInt32);
    }
    // Without a map ready stays false, so LateUpdate does nothing and RunJob never reaches the
    // null map.
    if (!map) return;

    const PlanRect& r = map->worldRect;
    // A map 40 m wide gets 520 pixels, while one of 100 m would need 1300 and is held to 1024. The
    // projection below still spans the whole rectangle, so the clamp costs sharpness, not
    // coverage.
    int w = std::clamp(static_cast<int>(std::ceil(r.width * PixelsPerMetre)), 64, 1024);
    int h = std::clamp(static_cast<int>(std::ceil(r.height * PixelsPerMetre)), 64, 1024);
    current = MakeRt(w, h, "VisionCurrent");
    historyA = MakeRt(w, h, "VisionHistoryA");
    historyB = MakeRt(w, h, "VisionHistoryB");
    fanVp = Graphics::GpuProjection(glm::ortho(r.x, r.x + r.width, r.z, r.z + r.height, -1.0f, 1.0f), true);

    // Scale and offset from plan metres to 0..1 across the map: x · iw − r.x · iw is 0 at the left
    // edge and 1 at the right. An empty rectangle gives zeros instead of a division by zero.
    float iw = r.width > 0 ? 1 / r.width : 0, ih = r.height > 0 ? 1 / r.height : 0;
    Shader::SetGlobalVector("_QB_VisionST", {iw, ih, -r.x * iw, -r.z * ih});
    Shader::SetGlobalColor("_QB_MemoryTint", kMemoryTint);
    Shader::SetGlobalVector("_QB_VisionTune", {0.13f, 0.62f, 0.02f, RevealAll});
    // Must precede ClearMemory, which draws the outdoor mesh into all three textures.
    BuildOutdoor();
    ClearMemory();
    ready = true;
}

void VisionSystem::RegisterDebugView() {
    // the eye, the first 3 m of the cone's edges, and the outline of the view fan where its rays stop
    DebugViews::Register("vision", [](DebugCanvas& c) {
        const VisionSystem* v = Game::Vision;
        if (!v || !v->viewFan) return;
        const glm::vec4 eyeColour{1, 1, 0.3f, 1}, edgeColour{1, 0.55f, 0.1f, 1}, fanColour{0.3f, 0.9f, 1, 0.8f};
        const float y = 0.06f;
        c.PlanLine(v->Eye - glm::vec2(0.2f, 0), v->Eye + glm::vec2(0.2f, 0), eyeColour, 0.05f, y);
        c.PlanLine(v->Eye - glm::vec2(0, 0.2f), v->Eye + glm::vec2(0, 0.2f), eyeColour, 0.05f, y);
        for (float side : {-1.0f, 1.0f}) {
            // Turns the aim by 52° to either side, the hard edge that CanSee uses, not the outer
            // end of the soft edge.
            float a = glm::radians(ConeHalfAngle) * side;
            glm::vec2 d{v->AimDir.x * std::cos(a) - v->AimDir.y * std::sin(a),
                        v->AimDir.x * std::sin(a) + v->AimDir.y * std::cos(a)};
            c.PlanLine(v->Eye, v->Eye + d * 3.0f, edgeColour, 0.04f, y);
        }
        // Relies on the layout made by BuildViewFan: vertex 0 is the eye, odd ones lie on the near
        // ring and even ones at the hits. Stepping by two from 2 therefore follows the hits; the
        // gap between the last and the first is left open.
        const std::vector<glm::vec3>& fan = v->viewFan->Vertices();
        for (size_t k = 2; k + 2 < fan.size(); k += 2)
            c.PlanLine({fan[k].x, fan[k].y}, {fan[k + 2].x, fan[k + 2].y}, fanColour, 0.025f, y);
    });
}

void VisionSystem::BuildOutdoor() {
    outdoor = std::make_unique<Mesh>("VisionOutdoor");
    outdoor->SetIndexFormat(IndexFormat::UInt32);
    std::vector<glm::vec3> v;
    std::vector<Color32> c;
    std::vector<uint32_t> tris;
    const int w = map->gridW, h = map->gridH;
    const float cell = map->cellSize;
    // A cell beyond the end of the room grid counts as room 0, and a room number past the room
    // list counts as outdoor.
    auto isOutdoor = [&](int x, int z) {
        size_t i = map->Index(x, z);
        int room = i < map->roomGrid.size() ? map->roomGrid[i] : 0;
        return room >= static_cast<int>(map->rooms.size()) || map->rooms[room].outdoor;
    };
    for (int z = 0; z < h; ++z)
        for (int x = 0; x < w;) {
            if (!isOutdoor(x, z)) {
                ++x;
                continue;
            }
            // Joins a run of outdoor cells in the row into one quad, to keep the mesh small: cells
            // 3 to 7 at 0.25 m become a single quad 1.25 m wide. The scan leaves x just after the
            // run, which is why the for loop has no step of its own.
            int x0 = x;
            while (x < w && isOutdoor(x, z)) ++x;
            float ax = map->gridOrigin.x + static_cast<float>(x0) * cell,
                  bx = map->gridOrigin.x + static_cast<float>(x) * cell;
            float az = map->gridOrigin.y + static_cast<float>(z) * cell, bz = az + cell;
            auto base = static_cast<uint32_t>(v.size());
            for (glm::vec3 p :
                 {glm::vec3(ax, az, 0), glm::vec3(bx, az, 0), glm::vec3(bx, bz, 0), glm::vec3(ax, bz, 0)}) {
                v.push_back(p);
                c.push_back({0, 0, 255, 255});
            }
            for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) tris.push_back(base + k);
        }
    outdoor->SetVertices(v);
    outdoor->SetColors(c);
    outdoor->SetTriangles(std::span<const uint32_t>(tris));
    outdoor->RecalculateBounds();
}

// All three textures receive the same picture, so publishing historyA is right whichever way swap
// stands, and swap need not be reset.
void VisionSystem::ClearMemory() {
    if (!current || !fanMaterial) {
        if (historyA) Shader::SetGlobalTexture("_QB_VisionTex", historyA.get());
        return;
    }
    fanMaterial->SetMatrix("_QB_FanVP", fanVp);
    commands.Clear();
    for (RenderTarget* rt : {historyA.get(), historyB.get(), current.get()}) {
        commands.SetRenderTarget(rt);
        commands.ClearRenderTarget(false, true, glm::vec4(0));
        commands.DrawMesh(outdoor.get(), glm::mat4(1), fanMaterial.get());
    }
    Graphics::Execute(commands);
    Shader::SetGlobalTexture("_QB_VisionTex", historyA.get());
}

void VisionSystem::OnDestroy() {
    // The global texture is unbound only if it is one of ours, so a texture published by someone
    // else survives. This must happen before the resets, while the pointers can still be compared.
    for (const char* name : {"_QB_VisionTex"}) {
        const Texture* t = Shader::GetGlobalTexture(name);
        if (t && (t == historyA.get() || t == historyB.get() || t == current.get()))
            Shader::SetGlobalTexture(name, nullptr);
    }
    if (Smoke) Smoke->Dispose();
    commands.Clear();
    current.reset();
    historyA.reset();
    historyB.reset();
    viewFan.reset();
    peekFan.reset();
    outdoor.reset();
    segments = {};
    vertices = {};
    colours = {};
    indices = {};
    ready = false;
}

void VisionSystem::SetView(glm::vec3 eye, glm::vec3 aim) {
    Eye = {eye.x, eye.z};
    // The plan's second coordinate is world z; height is dropped. The test is on the squared
    // length, so an aim shorter than 0.01 in the plan, such as straight down, keeps the old
    // direction instead of normalizing a near-zero vector.
    if (aim.x * aim.x + aim.z * aim.z > 1e-4f) AimDir = glm::normalize(glm::vec2(aim.x, aim.z));
}

void VisionSystem::SetPeek(glm::vec2 eye, glm::vec2 dir, float amount) {
    peekEye = eye;
    if (glm::length(dir) >= 0.01f) peekDir = glm::normalize(dir);
    peekAmount = Clamp01(amount);
    // The peek lapses by itself: unless SetPeek is called again next frame, PeekThisFrame turns
    // false. There is no call to end it.
    peekFrame = Time::frameCount;
}

bool VisionSystem::PeekThisFrame() const { return peekFrame >= 0 && peekFrame == Time::frameCount; }

bool VisionSystem::PeekSees(glm::vec3 world) const {
    if (!PeekThisFrame() || peekAmount < 0.5f) return false;
    glm::vec2 p{world.x, world.z};
    glm::vec2 to = p - peekEye;
    if (glm::length(to) > PeekRange) return false;
    // A point exactly at the camera has no direction and skips the angle test. The small allowance
    // keeps points on the 75° edge inside despite rounding.
    if (glm::length(to) > 0 && AngleBetween(peekDir, to) > 75 + 1e-4) return false;
    return ClearSight(peekEye, p);
}

// Solves p + t·r = a + u·s by cross products and asks for both parameters in 0..1. For p (0,0), q
// (4,0), a (1,−1), b (1,1): den is 8, t is 2/8 = 0.25 and u is 4/8 = 0.5, so they cross. A segment
// of no length gives den 0 and crosses nothing.
bool VisionSystem::SegmentsCross(glm::vec2 p, glm::vec2 q, glm::vec2 a, glm::vec2 b) {
    glm::vec2 r = q - p, s = b - a;
    float den = Cross(r, s);
    if (std::fabs(den) < 1e-7f) return false;
    float t = Cross(a - p, s) / den;
    float u = Cross(a - p, r) / den;
    return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

bool VisionSystem::LineOfSight(glm::vec2 a, glm::vec2 b) const {
    for (const auto& s : segments)
        if (SegmentsCross(a, b, {s.x, s.y}, {s.z, s.w})) return false;
    return true;
}

bool VisionSystem::ClearSight(glm::vec2 a, glm::vec2 b) const {
    // Smoke is asked only once walls and doors let the line through. Before Init there is no smoke
    // field, and the occluders alone decide.
    return LineOfSight(a, b) && !(Smoke && Smoke->Blocks(a, b));
}

bool VisionSystem::CanSee(glm::vec3 world, bool ignoreCone, float nearReach) const {
    glm::vec2 p{world.x, world.z};
    glm::vec2 to = p - Eye;
    float d = glm::length(to);
    if (d > SightRange) return false;
    // The cone ends sharply at 52° here, while the drawn fan fades out until 59°: a point at 55°
    // can be partly lit and still not count as seen.
    if (d > nearReach && !ignoreCone && d > 0 && AngleBetween(AimDir, to) > ConeHalfAngle + 1e-4) return false;
    return ClearSight(Eye, p);
}

void VisionSystem::GatherOccluders() {
    // Drops last frame's doors and keeps the walls in place, so the list does not grow from frame
    // to frame. Needs a map; null doors are skipped.
    segments.resize(staticCount);
    for (DoorController* door : map->doors)
        if (door) segments.push_back(door->Segment());
}

void VisionSystem::RunJob(glm::vec2 eye, float range) {
    // The job borrows raw pointers to the segments and the smoke grid, so they are set afresh
    // before every run: refilling either array may move its storage.
    job.Segs = segments.data();
    job.Count = static_cast<int>(segments.size());
    job.Eye = eye;
    job.Range = range;
    job.Uniform = UniformRays;
    const std::vector<uint8_t>& grid = Smoke->Grid();
    job.Smoke = grid.empty() ? nullptr : grid.data();
    job.AnySmoke = Smoke->Any();
    job.GridW = map->gridW;
    job.GridH = map->gridH;
    job.GridOrigin = map->gridOrigin;
    job.Cell = map->cellSize;
    job.Run();
}

void VisionSystem::BuildViewFan() {
    vertices.clear();
    colours.clear();
    indices.clear();
    // Rays past the limit are dropped from the end of the ascending angles, and the closing
    // triangles then bridge that gap.
    const int n = std::min(static_cast<int>(job.Hits.size()), MaxViewRays);
    vertices.emplace_back(Eye.x, Eye.y, 0);
    colours.push_back({255, 255, 0, 255});
    const float aim = std::atan2(AimDir.y, AimDir.x);
    const float cone = glm::radians(ConeHalfAngle), soft = glm::radians(ConeSoftEdge);
    for (int k = 0; k < n; ++k) {
        const glm::vec3& hit = job.Hits[k];
        const float t = hit.z;
        const float off = OffDegrees(aim, job.Angles[k]);
        // 0 inside the cone, 1 from 59° outwards: at 55.5° off the aim it is 3.5 / 7 = 0.5.
        const float m = Clamp01((glm::radians(std::fabs(off)) - cone) / soft);
        // Fades the last stretch before the 24 m sight range: 0 up to 19.68 m, 0.5 at 21.84 m, 1
        // at 24 m.
        const float u = Clamp01((t - 19.68f) / 4.32f);
        glm::vec2 h{hit.x, hit.y};
        // The point where the ray leaves the near ring, or the hit itself if that is nearer. A hit
        // at 4.6 m puts it halfway. Hits almost at the eye use the eye, to avoid dividing by zero.
        glm::vec2 inner = t <= 1e-4f ? Eye : Eye + (h - Eye) * (std::min(t, NearRing) / t);
        vertices.emplace_back(inner.x, inner.y, 0);
        // Red stays at 0.72 or more on the ring, even behind the operator, where it comes to 183.
        colours.push_back({Byte(std::max(1 - m, 0.72f) * 255), 255, 0, 255});
        vertices.emplace_back(h.x, h.y, 0);
        // At the hit both fades apply to red but only distance to green: with m and u both 0.5,
        // red is 63 and green 127.
        colours.push_back({Byte((1 - m) * (1 - u) * 255), Byte((1 - u) * 255), 0, 255});
    }
    // Each ray and its neighbour give one triangle from the eye to the ring and two from the ring
    // to the hits. The modulo closes the circle: with four rays, k = 3 joins vertex 7 to vertex 1.
    // With no rays the loop does not run, so the modulo never sees zero.
    for (int k = 0; k < n; ++k) {
        auto a = static_cast<uint32_t>(2 * k + 1), b = static_cast<uint32_t>(2 * ((k + 1) % n) + 1);
        for (uint32_t i : {0u, a, b, a, a + 1, b + 1, a, b + 1, b}) indices.push_back(i);
    }
    viewFan->SetVertices(vertices);
    viewFan->SetColors(colours);
    viewFan->SetTriangles(std::span<const uint32_t>(indices));
}

void VisionSystem::BuildPeekFan() {
    vertices.clear();
    colours.clear();
    indices.clear();
    const int n = std::min(static_cast<int>(job.Hits.size()), MaxPeekRays);
    const uint8_t w = Byte(peekAmount * 255);
    vertices.emplace_back(peekEye.x, peekEye.y, 0);
    colours.push_back({w, w, 0, 255});
    const float dir = std::atan2(peekDir.y, peekDir.x);
    for (int k = 0; k < n; ++k) {
        const glm::vec3& hit = job.Hits[k];
        // Full strength up to 75° off the camera's direction, gone at 85°. PeekSees stops at 75°,
        // so the faded rim is only drawn.
        const float f = Clamp01((std::fabs(OffDegrees(dir, job.Angles[k])) - 75) / 10);
        const float g = Clamp01((hit.z - 6.4f) / 1.6f);
        // At full amount, a hit 80° off and 7.2 m away is halved by both fades: 0.25 × 255, stored
        // as 63.
        const uint8_t v = Byte(peekAmount * (1 - f) * (1 - g) * 255);
        vertices.emplace_back(hit.x, hit.y, 0);
        colours.push_back({v, v, 0, 255});
    }
    for (int k = 0; k < n; ++k) {
        auto a = static_cast<uint32_t>(k + 1), b = static_cast<uint32_t>((k + 1) % n + 1);
        for (uint32_t i : {0u, a, b}) indices.push_back(i);
    }
    peekFan->SetVertices(vertices);
    peekFan->SetColors(colours);
    peekFan->SetTriangles(std::span<const uint32_t>(indices));
}

// The order matters: doors and smoke are brought up to date before rays are cast, and the view fan
// is built before the peek run overwrites the job's hits.
void VisionSystem::LateUpdate() {
    if (!ready) return;
    GatherOccluders();
    Smoke->Tick(Time::deltaTime);

    RunJob(Eye, SightRange);
    BuildViewFan();
    // When false, the old peek mesh is kept but not drawn. Drawing starts above 0.01, well before
    // PeekSees begins to answer at 0.5.
    peekBuilt = PeekThisFrame() && peekAmount > 0.01f;
    if (peekBuilt) {
        RunJob(peekEye, PeekRange);
        BuildPeekFan();
    }

    if (fanMaterial && blendMaterial) {
        commands.Clear();
        commands.SetRenderTarget(current.get());
        commands.ClearRenderTarget(false, true, glm::vec4(0));
        fanMaterial->SetMatrix("_QB_FanVP", fanVp);
        commands.DrawMesh(viewFan.get(), glm::mat4(1), fanMaterial.get());
        if (peekBuilt) commands.DrawMesh(peekFan.get(), glm::mat4(1), fanMaterial.get());
        // The two histories trade places each frame, because the blend reads the last result while
        // writing the new one and a texture cannot safely be both at once.
        RenderTarget* read = swap ? historyB.get() : historyA.get();
        RenderTarget* write = swap ? historyA.get() : historyB.get();
        swap = !swap;
        float dt = Time::unscaledDeltaTime;
        // Exponential rates make the fade independent of frame rate: at 60 frames a second they
        // are about 0.22 and 0.10, and two half-length steps add up to one full step. Unscaled
        // time keeps the fade going when game time is slowed or stopped.
        blendMaterial->SetVector("_QB_BlendRates", {1 - std::exp(-15 * dt), 1 - std::exp(-6.5f * dt), 0, 0});
        blendMaterial->SetTexture("_History", read);
        commands.Blit(current.get(), write, blendMaterial.get());
        Graphics::Execute(commands);
        Shader::SetGlobalTexture("_QB_VisionTex", write);
    }
    // Sent again every frame, even when nothing is drawn, so that a change to the public RevealAll
    // takes effect.
    Shader::SetGlobalVector("_QB_VisionTune", {0.13f, 0.62f, 0.02f, RevealAll});
}
