// The resources page of the settings dialog: it shows the server's resource database, loads a file into it, removes
// it, and opens a viewer from which it can be saved.
#pragma once

#include <windows.h>

namespace xserver {

enum ResourcesPageControl : int {
  kResourceFileEdit = 32405,
  kResourceLoadButton = 32406,
  kResourceViewButton = 32409,
  kResourceRemoveButton = 32410,
  kResourceList = 32426,
};

void SelectResourcesPage(HWND page);
LRESULT RunResourcesPageCommand(int id, HWND page);

}  // namespace xserver
