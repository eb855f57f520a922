#pragma once
#include <cstdint>

/// How a mission ended; None until the mission flow decides.
enum class MissionResult : int32_t { None = 0, Cleared = 1, OperatorDown = 2 };

/// "Cleared", "OperatorDown" or "None".
inline const char* MissionResultName(MissionResult r) {
    switch (r) {
    case MissionResult::Cleared: return "Cleared";
    case MissionResult::OperatorDown: return "OperatorDown";
    default: return "None";
    }
}
