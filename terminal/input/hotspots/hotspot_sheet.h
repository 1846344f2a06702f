// The hotspot setup sheet: the list of hotspots with its definition dialog, and the options that say which click
// runs them. It edits the session's hotspots in place and puts everything back on Cancel.
#pragma once

namespace terminal {

// Page 0 opens the page shown last.
void ShowHotspotSheet(int page = 0);

}  // namespace terminal
