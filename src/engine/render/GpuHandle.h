#pragma once
// What a resource keeps of its GPU side: a slot in the render device's table. Zero is none.
// The device number tells a handle of a device that has since shut down from a live one.
#include <cstdint>

struct GpuHandle {
    uint32_t index = 0, generation = 0, device = 0;
    explicit operator bool() const { return generation != 0; }
};

/// Frees the slot on the device that made it, if that device still runs; clears the handle.
void ReleaseGpuHandle(GpuHandle& handle);
