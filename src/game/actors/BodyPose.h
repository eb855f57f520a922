#pragma once
// How a character's body rests: standing (and walking), seated, or on one knee.
#include <cstdint>

enum class BodyPose : int32_t { Stand = 0, Sit = 1, Kneel = 2 };
