/*
 * Sets up the state a scene change needs, then hands the target scene and a localized caption to
 * Fader::Go.
 */
#include "game/core/SceneFlow.h"

#include "engine/scene/Time.h"
#include "game/core/Round.h"
#include "game/presentation/AudioDirector.h"
#include "game/presentation/Fader.h"
#include "game/progression/Loc.h"
#include "game/progression/MissionCatalog.h"

void SceneFlow::Deploy(const MissionInfo& m) {
    FromLobby = true;
    // Replaces the current round even when it is for the same map, whereas Round::For would keep
    // it.
    Round::Roll(m.id);
    Fader::Go(m.scene, Loc::T("MOVING TO TARGET", "작전 지역으로 이동 중"));
}

void SceneFlow::DeployDaily(const MissionInfo& m) {
    FromLobby = true;
    Round::StartDaily(m.id);
    Fader::Go(m.scene, Loc::T("MOVING TO TARGET", "작전 지역으로 이동 중"));
}

void SceneFlow::ToLobby() {
    FromLobby = false;
    Time::SetTimeScale(1);
    AudioDirector::SetPaused(false);
    Fader::Go(LobbyScene, Loc::T("RETURNING TO BASE", "기지로 복귀 중"));
}
