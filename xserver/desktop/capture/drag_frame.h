// The rubber band: a patterned frame that is inverted on the screen, so that drawing it again removes it.
#pragma once

#include <windows.h>

#include "base/win/guards.h"
#include "base/win/handles.h"

namespace xserver {

class DragFrame : win::Guard {
 public:
  // `thickness` is that of the side bars (x), and of the top and bottom ones (y). A null window means the screen.
  DragFrame(HWND window, POINT thickness);
  ~DragFrame() { MoveTo({}); }

  // In the window's coordinates, the screen's for the screen. Only what differs from the last place is inverted, so
  // the frame does not flicker.
  void MoveTo(const RECT& rect);

 private:
  HWND window_;
  POINT thickness_;
  HBRUSH pattern_;
  win::Region drawn_;
};

}  // namespace xserver
