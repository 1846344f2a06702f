// The messages that concern one X window: painting, activation, placement, keys and the mouse.
#pragma once

#include <windows.h>

namespace xserver {

struct WindowMessage {
  HWND hwnd;
  UINT id;
  WPARAM wParam;
  LPARAM lParam;

  LRESULT ToWindows() const { return DefWindowProcA(hwnd, id, wParam, lParam); }
  // Of WM_SYSCOMMAND, whose low bits Windows keeps for itself.
  UINT SystemCommand() const { return wParam & 0xFFF0; }
};

LRESULT ClientWindowMessage(const WindowMessage& message);

}  // namespace xserver
