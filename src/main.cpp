// Quellbrook: the game's entry point.
#include "engine/app/App.h"
#include "game/platform/GameMain.h"

int main(int argc, char** argv) { return App::Run(argc, argv, GameMain::Config()); }
