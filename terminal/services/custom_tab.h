// The window class "CustomTab": the tab strip of the terminal setup sheet's template, a tab control under a name of
// the program's own. It exists only while the sheet runs.
#pragma once

namespace terminal {

bool RegisterCustomTabClass();
void UnregisterCustomTabClass();

}  // namespace terminal
