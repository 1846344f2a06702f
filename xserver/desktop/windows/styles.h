// How the Windows window of a top-level X window looks: its style and its system menu.
#pragma once

#include <windows.h>

#include "xserver/core/records/window.h"

namespace xserver {

struct WindowStyle {
  DWORD style = 0;
  DWORD extended = 0;

  bool operator==(const WindowStyle&) const = default;
};

// Only at map time has the client had the chance to name the window.
WindowStyle ComputeWindowStyle(WindowRec& window, bool atMapTime);
// Whether a window of that style has a caption or a sizing border.
bool StyleHasFrame(DWORD style);

// Adds the server's commands and takes away what the Motif hints forbid; and undoes both.
void PrepareSystemMenu(WindowRec& window);
void RevertSystemMenu(const WindowRec& window);
// For WM_INITMENUPOPUP.
void UpdateServerMenuItems(HWND hwnd, HMENU menu);

}  // namespace xserver
