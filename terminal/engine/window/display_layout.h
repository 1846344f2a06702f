// How the terminal's cells and its scroll bars share the display window.
#pragma once

#include <windows.h>

#include "terminal/engine/window/fonts.h"

namespace terminal {

struct DisplayLayout {
  TerminalFontRecord font;  // to be made current
  SIZE cell;
  int rows;  // of the page that fit, beside the status rows
  int columns;
  bool horizontalBar;
  POINT origin;  // of the first cell
};

// For a window of this size, scroll bars included.
DisplayLayout LayOutDisplay(SIZE window);
// Stores the rows and columns that suit a window which the user has sized.
void ChooseTerminalSize(SIZE window);

}  // namespace terminal
