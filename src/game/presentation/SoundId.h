#pragma once
#include <cstdint>

/// Every sound of the game; the value indexes the bank table of the audio director.
enum class SoundId : int32_t {
    ShotPlayer = 0, ShotEnemy = 1, DryFire = 2, MagOut = 3, MagIn = 4, BoltRack = 5, Casing = 6,
    DoorOpen = 7, DoorKick = 8, GlassBreak = 9, BodyHit = 10,
    ImpactPlaster = 11, ImpactWood = 12, ImpactTile = 13, ImpactMetal = 14, ImpactFabric = 15,
    StepWood = 16, StepTile = 17, StepCarpet = 18, StepConcrete = 19, StepGrass = 20,
    Flashbang = 21, PinPull = 22, GrenadeBounce = 23, EnemyAlert = 24, Effort = 25, Secure = 26,
    RadioClear = 27, RadioHouseClear = 28, UiTap = 29, UiConfirm = 30, Stinger = 31,
    ShotTailPlayer = 32, ShotTailEnemy = 33, FragBlast = 34, SmokeHiss = 35, Shout = 36,
    Count = 37,
};
