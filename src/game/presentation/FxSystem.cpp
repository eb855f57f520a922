#include "game/presentation/FxSystem.h"

void FxSystem::Init(GameAssets* record) { assets = record; }
