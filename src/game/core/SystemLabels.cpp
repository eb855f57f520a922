/*
 * Gives each component type the name under which its frame time is reported. The label belongs to
 * the type, not to an object, so all instances of a type share one row.
 */
#include "game/core/SystemLabels.h"

#include "engine/core/SystemTimes.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/EnemyBrain.h"
#include "game/actors/HostageBrain.h"
#include "game/actors/PlayerController.h"
#include "game/core/AutoPlay.h"
#include "game/core/GameFlow.h"
#include "game/presentation/AudioDirector.h"
#include "game/presentation/CameraRig.h"
#include "game/presentation/FxSystem.h"
#include "game/presentation/Hud.h"
#include "game/presentation/InputHub.h"
#include "game/world/RoomTracker.h"
#include "game/world/VisionSystem.h"
#include "game/world/WallCutSystem.h"

void SystemLabels::Register() {
    SystemTimes::LabelType<InputHub>("input");
    SystemTimes::LabelType<PlayerController>("operator");
    SystemTimes::LabelType<EnemyBrain>("hostiles");
    SystemTimes::LabelType<HostageBrain>("hostages");
    SystemTimes::LabelType<VisionSystem>("vision");
    SystemTimes::LabelType<RoomTracker>("rooms");
    SystemTimes::LabelType<WallCutSystem>("walls");
    SystemTimes::LabelType<CameraRig>("camera");
    SystemTimes::LabelType<FxSystem>("effects");
    SystemTimes::LabelType<AudioDirector>("audio");
    SystemTimes::LabelType<Hud>("hud");
    SystemTimes::LabelType<GameFlow>("flow");
    // Motors are components of their own on the operator, hostiles and hostages alike, so their
    // time forms one shared row, apart from the rows of the behaviours that steer them.
    SystemTimes::LabelType<CharacterMotor>("motors");
    SystemTimes::LabelType<AutoPlay>("bot");   // the player's hands, not the game's own work
}
