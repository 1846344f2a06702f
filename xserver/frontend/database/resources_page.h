// The resources page of the settings dialog: it shows the server's resource database, loads a file into it, removes
// it, and opens a viewer from which it can be saved.
#pragma once

#include <windows.h>

namespace xserver {

void SelectResourcesPage(HWND page);
LRESULT RunResourcesPageCommand(int id, HWND page);

}  // namespace xserver
