/*
 * Carries position changes between Windows and X in two steps: before a change it is adjusted and
 * minimizing is noticed, and afterwards the X window is configured to match. While
 * desktop.serverChange is raised the change is the server's own, and is not configured back into
 * X. In a move or size loop the X window still follows, but the deferred regions wait for
 * EndMoveLoop.
 */
#include "xserver/desktop/windows/position_changes.h"

#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/hooks/graphics_hooks.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/input/mouse.h"
#include "xserver/desktop/manager/size_limits.h"
#include "xserver/desktop/windows/coordinates.h"
#include "xserver/desktop/windows/iconic_state.h"
#include "xserver/desktop/windows/native_window.h"
#include "xserver/desktop/windows/placement.h"
#include "xserver/desktop/windows/screen_window.h"
#include "xserver/desktop/windows/scrolling.h"
#include "xserver/desktop/windows/visibility.h"
#include "xserver/desktop/windows/z_order.h"
#include "xserver/gdi/windows/covered_areas.h"

namespace xserver {
namespace {

bool MovedOrSized(const WINDOWPOS& position) {
  // SWP_NOSIZE alone is a move and counts; with SWP_NOMOVE as well it does not, unless the window
  // is also being shown.
  return (position.flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE) || (position.flags & SWP_SHOWWINDOW);
}

void FollowScreenWindow(const WINDOWPOS& position) {
  if (!MovedOrSized(position)) return;
  RenewCursorConfinement(position.hwnd);
  if (!(position.flags & SWP_NOSIZE)) FitScrollBars();
  SaveScreenWindowPlacement();
}

void FollowWindow(WindowRec& window, const WINDOWPOS& position) {
  // Another program owns this frame and may have changed it.
  if (window.windowMode == WindowMode::Foreign) MeasureWin32Frame(window);
  WindowChanges changes;
  // Windows parks minimized windows far off the screen, a position that must not reach X.
  if (MovedOrSized(position) && !IsIconic(position.hwnd))
    changes = ChangesFor(window, PlacementFromWindows(window, window.borderWidth));
  // Gets the changes before they are configured, so that stacking can go into the same request.
  RestackWin32Windows(&window, &changes);
  ConfigureFromWindows(window, changes);
  if (changes.ValueMask() != 0 && dispatchState.messagePumpDepth > 0) CarryFrameMoveToClient(window, changes);
}

}  // namespace

void BeforeWindowPosChange(WindowRec* window, WINDOWPOS& position) {
  FlushBatchedDrawing();
  if (window) gdiInvalidateWindowDC(*window);
  HandleWindowPosChanging(window, position);
  if (window) ConstrainWin32Size(*window, position);
  // Comes after the size has been constrained, so it sees the adjusted position.
  gdiSaveCoveredAreas(position.hwnd, position);
  // "Show the desktop" minimizes without a system command.
  if (window && !HasState(*window, WindowState::Iconic) && desktop.serverChange == 0 &&
      (HasState(*window, WindowState::MinimizeRequested) || IsIconic(position.hwnd))) {
    IconifyFromWin32(*window);
  }
}

void HandleWindowPosChanged(WindowRec& window, const WINDOWPOS& position) {
  gdiInvalidateWindowDC(window);
  SetWindowStateFlag(&window);
  NoteWindowsChanged();
  if (!window.parent && !ScreenWindowMode()) return;
  if (desktop.pendingTakeFocus > 0) --desktop.pendingTakeFocus;
  if (desktop.serverChange > 0) return ScheduleCatchUp();

  // Restored by Windows itself, so X leaves the iconic state before it takes the new geometry.
  if (HasState(window, WindowState::Iconic) && MovedOrSized(position) && !IsIconic(position.hwnd))
    DeiconifyFromWin32(window);
  if (window.parent) {
    FollowWindow(window, position);
  } else {
    FollowScreenWindow(position);
  }
  if (windowManagement.moveSizeDepth == 0) InvalidateDeferredRegions();
}

void BeginMoveLoop() { ++windowManagement.moveSizeDepth; }

void EndMoveLoop(WindowRec* window) {
  int& depth = windowManagement.moveSizeDepth;
  // Only the outermost loop goes on: 2 becomes 1 and returns, 1 becomes 0 and continues. A depth
  // of 0 stays 0.
  if (depth > 0 && --depth > 0) return;
  if (window) ConfigureWindow(*window, {}, ServerClient());
  InvalidateDeferredRegions();
}

}  // namespace xserver
