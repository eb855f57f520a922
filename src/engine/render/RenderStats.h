#pragma once
// What the render device counts. Per-frame counts start at zero with every frame; memory is
// what lives on the device now.
#include <cstdint>

struct RenderStats {
    // this frame
    int drawCalls = 0;
    int64_t triangles = 0;
    int stateChanges = 0;      ///< switches of program, material values, mesh, render target or render state
    int shadowMaps = 0;        ///< shadow maps drawn
    int64_t uploadedBytes = 0; ///< mesh and texel data sent to the device
    // live
    int64_t textureBytes = 0;  ///< textures, render targets and their depth buffers
    int64_t bufferBytes = 0;   ///< vertex and index buffers
    int objects = 0;           ///< meshes, textures, targets and programs held by the device
};
