// Placing windows and controls.
#pragma once

#include "base/win/guards.h"

namespace terminal::usek {

// A window's frame in the client coordinates of its parent.
RECT RectInParent(HWND window);
void PlaceAt(HWND window, const RECT& frame);
void MoveBy(HWND window, int right, int down);
void GrowBy(HWND window, int wider, int taller);

// The rectangle moved, and if need be shrunk, into the work area of the screen nearest to it.
RECT FitToScreen(RECT rect);
// Centres a window over another, or over the screen when that one is not to be seen.
void CenterOver(HWND window, HWND other);

// Keeps a window from repainting, and repaints it whole at the end.
class RepaintHold : win::Guard {
 public:
  explicit RepaintHold(HWND window);
  ~RepaintHold();

 private:
  HWND window_;
};

}  // namespace terminal::usek
