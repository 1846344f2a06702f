// Keeps the X stacking order and the Windows Z order in step, whichever changes first.
#pragma once

#include <windows.h>

#include "xserver/core/windows/configure.h"

namespace xserver {

// Restacks the Windows window, then the X window; gives the first window whose clip may change.
WindowRec* gdiRestackHook(WindowRec& window, WindowRec* nextSib);

// Restacks the X windows as Windows has them, down to `changed`, or all of them when that is null.
// What `changed` itself needs is not applied but added to `changes`.
void RestackWin32Windows(WindowRec* changed = nullptr, WindowChanges* changes = nullptr);

// For WM_WINDOWPOSCHANGING: corrects where Windows is about to put the window in its Z order.
void HandleWindowPosChanging(WindowRec* window, WINDOWPOS& position);

// What Windows does of its own accord in the middle of a change by the server is carried into X
// afterwards, from the message loop.
void ScheduleCatchUp();
void CatchUp();

// `above` may also be HWND_TOP or HWND_BOTTOM.
void PlaceBelow(HWND hwnd, HWND above);
bool SavesBits(HWND hwnd);
// Notes that the X windows beneath this window may have been covered or uncovered.
void MarkWindowsBeneath(HWND hwnd);

}  // namespace xserver
