/*
 * Marks the kinds of grab in force and undoes each one's effects when it ends. A pointer grab
 * captures the mouse for a chosen window, showing the screen window if that must serve. A server
 * grab is only reported to desktop_watch. Keyboard grabs and screen window mode leave no mark, so
 * ending them does nothing.
 */
#include "xserver/desktop/windows/grab_capture.h"

#include "xserver/companions/desktop_watch/desktop_watch.h"
#include "xserver/core/input/sprite.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/frontend_link.h"
#include "xserver/desktop/windows/screen_window.h"

namespace xserver {
namespace {

// Set when the grab itself showed the screen window, so that the release hides no window that was
// visible before.
bool grabShowedScreenWindow = false;

// Windows lets only the foreground window, or one that was just clicked, see the whole mouse.
HWND ChooseCaptureWindow() {
  const HWND foreground = GetForegroundWindow();
  const WindowRec* active = LookupWindowByHwnd(foreground);
  if (active && IsTopLevel(*active)) return foreground;
  const WindowRec* underPointer = LookupWindowByHwnd(HwndOf(*sprite.window));
  const bool embedded = active && active->windowMode == WindowMode::Foreign;
  // An X window under the pointer can serve only after a click or when the active one is embedded
  // in another program.
  if (underPointer && HasOwnHwnd(*underPointer) && (embedded || inputInfo.pointer->button->buttonsDown > 0))
    return HwndOf(*underPointer);
  return ScreenWindow();
}

void CaptureMouse() {
  desktop.captureWindow = ChooseCaptureWindow();
  if (desktop.captureWindow == ScreenWindow()) {
    if (!desktopState.screenWindowShown) {
      grabShowedScreenWindow = true;
      ToggleScreenWindow(false);
    }
    SetForegroundWindow(ScreenWindow());
  }
  SetCapture(desktop.captureWindow);
  if (frontendLink.watchPointer) desktop_watch::SetPointerGrabbed(true);
}

void ReleaseMouse() {
  ReleaseCapture();
  desktop.captureWindow = nullptr;
  // The flag is cleared in any case, but a screen window hidden meanwhile is not toggled, which
  // would show it again.
  if (std::exchange(grabShowedScreenWindow, false) && desktopState.screenWindowShown) ToggleScreenWindow(false);
  if (frontendLink.watchPointer) desktop_watch::SetPointerGrabbed(false);
}

}  // namespace

void BeginGrabMode(GrabKind kind) {
  if (ScreenWindowMode() || kind == GrabKind::Keyboard) return;
  desktop.grabs.Set(kind);
  if (kind == GrabKind::Server) desktop_watch::SetServerGrabbed(true);
  if (kind == GrabKind::Pointer) CaptureMouse();
}

void EndGrabMode(GrabKind kind) {
  if (!desktop.grabs.Has(kind)) return;
  desktop.grabs.Clear(kind);
  if (kind == GrabKind::Server) desktop_watch::SetServerGrabbed(false);
  if (kind == GrabKind::Pointer) ReleaseMouse();
}

}  // namespace xserver
