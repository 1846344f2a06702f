// The font services of the server: finding, reading, scaling and converting fonts, and the requests that use them.
#pragma once

namespace xserver {

// Fills the core's font hooks and registers the requests. Called once, before the first generation.
void InstallFontServices();

}  // namespace xserver
