// The image extension inside the X server: registers it in each generation and gives it the
// server's resources, clients and output.
#pragma once

namespace xserver {

void XieInit();

}  // namespace xserver
