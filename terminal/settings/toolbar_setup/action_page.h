// The page of the toolbar customisation on which the action of the current button is chosen with the action chooser.
// The customisation dialog gets its window procedure from ToolbarHostCallback and works it through page messages.
#pragma once

#include <windows.h>

#include "terminal/companions/tbrk6x/toolbar_data.h"

namespace terminal {

enum ActionPageMessage : UINT {
  kCurrentButtonChanged = 3891,
  kStoreButtonAction = 3892,
  kTakeCustomizationState = 3893,  // lParam: the CustomizationState, which lasts while the page does
};

// The number under which the customisation dialog shows the action page.
inline constexpr int kActionPageNumber = 3;

// What the customisation dialog hands its action page.
struct CustomizationState {
  HWND dialog = nullptr;
  ToolbarButton* button = nullptr;  // none when no button is selected
};

// The page's own messages, the sheet's page start (3419) and end (3420, 3421), and WM_PAINT, WM_HELP,
// WM_CONTEXTMENU, WM_COMMAND and WM_ACTIVATE; 0 for any other.
LRESULT CALLBACK QueryPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace terminal
