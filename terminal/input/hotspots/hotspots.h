// The session's hotspots: the current list, its defaults, its place in settings documents, and what the terminal
// window asks of it to mark them and to run them.
#pragma once

#include <optional>

#include "terminal/common/flags.h"
#include "terminal/input/hotspots/model/hotspot_list.h"

namespace terminal {

// None until the defaults or a document make one.
HotspotList& CurrentHotspots();

enum class DefaultHotspotsPart : unsigned {
  Options = 1,  // the four activation settings
  List = 2,
};
TERMINAL_FLAGS(DefaultHotspotsParts, DefaultHotspotsPart);
void CreateDefaultHotspots(DefaultHotspotsParts parts);

// A new hotspot of the terminal's selection, when the selection lies within one row of the screen and has not been
// copied: the selected characters (at most 80), at the selection's row and column, transmitting them and a carriage
// return; the name of a function key (f6 to f20, pf1 to pf4) gets no action.
std::optional<Hotspot> HotspotFromSelection();

// Fills the hooks of the settings documents and of the terminal window. Once, at start-up.
void InstallHotspots();

}  // namespace terminal
