/*
 * Answers the first hit on a window pane: pane and blocker are switched off, then the effect,
 * sound, trace and noise go out from the window's position.
 */
#include "game/world/BreakableGlass.h"

#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "game/core/Game.h"
#include "game/core/Trace.h"
#include "game/presentation/AudioDirector.h"
#include "game/presentation/FxSystem.h"

void BreakableGlass::TakeHit(HitInfo& hit) {
    if (Broken) return;
    // Set before the effects, so a hit arriving during them is ignored.
    Broken = true;
    if (pane) pane->SetEnabled(false);
    if (blocker) blocker->SetEnabled(false);
    glm::vec3 at = Position();
    if (Game::Fx) Game::Fx->GlassShatter(at, GetNode().Right() * size.x, glm::vec3(0, size.y, 0), hit.direction);
    if (Game::Audio) Game::Audio->Play(SoundId::GlassBreak, at, 1);
    Trace::Event("window").Add("event", "broken").Add("at", at).Add("byPlayer", hit.fromPlayer);
    Game::Noise(at, 9, NoiseKind::Glass);
}
