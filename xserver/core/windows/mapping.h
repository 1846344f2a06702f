// Mapping and unmapping windows, which realizes and unrealizes their subtrees.
#pragma once

#include "xserver/core/dispatch/client.h"
#include "xserver/core/records/window.h"

namespace xserver {

void MapWindow(WindowRec& window, ClientRec& client);
void MapSubwindows(WindowRec& parent, ClientRec& client);
// `fromConfigure`: the parent is being resized, and validates the tree itself.
void UnmapWindow(WindowRec& window, bool fromConfigure = false);
void UnmapSubwindows(WindowRec& parent);

}  // namespace xserver
