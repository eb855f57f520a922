#pragma once
// The UI as an application module: pointer events after input, the canvases drawn over the
// frame after the 3D renderer, and "ui" statistics for --stats.
#include <memory>

#include "engine/app/AppModule.h"

/// `gpu`: a GL ES 3.0 context is current (else the counting backend draws).
std::unique_ptr<AppModule> CreateUiModule(bool gpu);
