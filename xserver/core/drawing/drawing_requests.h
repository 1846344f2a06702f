// The core requests that clear, copy and draw figures.
#pragma once

namespace xserver {

void RegisterDrawingRequests();

}  // namespace xserver
