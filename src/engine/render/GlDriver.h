#pragma once
// What every GL user in the engine shares about the driver itself.

/// Under the leak checker the GL driver keeps a few allocations of its own until the process
/// ends, and unloading it at shutdown would leave them unreferenced (reported as leaks from an
/// unknown module). This keeps every library loaded so far resident. Does nothing in other builds;
/// safe to call more than once.
void KeepGlDriverResident();
