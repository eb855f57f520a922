#pragma once
#include <cstdint>

/// What a throwable is; indexes the operator's counts.
enum class ThrowKind : int32_t { Flash = 0, Frag = 1, Smoke = 2 };
