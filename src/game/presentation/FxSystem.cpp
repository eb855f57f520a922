#include "game/presentation/FxSystem.h"

void FxSystem::Init(GameAssets* record) { assets = record; }

// The shot effects are drawn by the effect pools; until those are built they show nothing.
void FxSystem::MuzzleFlash(Node* /*muzzle*/, bool /*player*/, bool /*suppressed*/) {}
void FxSystem::Tracer(glm::vec3 /*from*/, glm::vec3 /*to*/, bool /*player*/) {}
void FxSystem::Casing(glm::vec3 /*pos*/, glm::vec3 /*dir*/) {}
void FxSystem::Impact(glm::vec3 /*p*/, glm::vec3 /*n*/, SurfaceKind /*kind*/, Node* /*surface*/) {}
