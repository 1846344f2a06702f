// ZYV-ADMIN: a local administration client reads and writes the server's settings, has the running
// server take some over, and shuts the server down.
#pragma once

namespace xserver {

void AdminExtensionInit();

}  // namespace xserver
