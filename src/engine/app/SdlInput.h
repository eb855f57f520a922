#pragma once
// SDL events → the runtime's input events. Positions become pixels from the bottom-left of
// the drawable surface; SDL's finger ids become small integers that stay stable while the
// finger is down (and forgotten when the window loses focus, as the input cancels them); mouse
// events that SDL synthesises from touches are dropped.
#include <SDL.h>
#include <optional>

#include "engine/input/Input.h"

namespace SdlInput {
/// `pixelScale` = drawable pixels per window point (high-DPI); `w`, `h` the drawable size.
std::optional<InputEvent> Translate(const SDL_Event& e, int w, int h, float pixelScale);
Key KeyFromScancode(SDL_Scancode code);
void ResetFingers();
}   // namespace SdlInput
