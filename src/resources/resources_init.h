#pragma once

namespace pixmere {

// Makes the artwork built into the ui library reachable under ":/pixmere/". The library is
// static, so its resources are registered by this call rather than by a static object the linker
// may leave out. Safe to call more than once.
void InitResources();

}  // namespace pixmere
