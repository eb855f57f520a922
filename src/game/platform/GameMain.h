#pragma once
// How the game starts: the scenes it knows, its launch switches in --help, what runs first.
#include "engine/app/App.h"

namespace GameMain {
AppConfig Config();
/// The launch switches, as --help lists them.
const char* LaunchSwitchHelp();
}   // namespace GameMain
