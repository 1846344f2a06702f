// When a font is not to be found, the host of the client that wants it may run a font server that has it.
#pragma once

#include <memory>

#include "xserver/fonts/element/font_path_element.h"

namespace xserver {

// Probes the client's host, once, and appends its font server to the configured path. Null when there is none.
std::shared_ptr<FontPathElement> AddDefaultFontServer(const ClientRec& client);

// Forgets the hosts that were probed and the servers that were added.
void FreeFontPathNames();

}  // namespace xserver
