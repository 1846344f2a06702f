// The state that the modules of the desktop integration share, and short ways to ask about it.
#pragma once

#include <windows.h>

#include "base/enums.h"
#include "xserver/core/dispatch/client.h"
#include "xserver/core/hooks/window_hooks.h"
#include "xserver/core/records/screen.h"
#include "xserver/gdi/color/palettes.h"
#include "xserver/gdi/desktop_link.h"
#include "xserver/gdi/display/display_metrics.h"
#include "xserver/gdi/windows/hwnd_map.h"
#include "xserver/gdi/windows/window_private.h"

namespace xserver {

struct Desktop {
  // These three keep a change from echoing between X and Windows.
  int serverChange = 0;      // the server is changing Windows windows: their notifications do not reach X
  int win32Change = 0;       // a minimize or restore is being carried into X, and must not be carried back
  int serverForeground = 0;  // the server is changing the foreground window: the focus does not follow

  WmKind wmKind = WmKind::None;
  base::Flags<GrabKind> grabs;
  HWND captureWindow = nullptr;  // during a pointer grab
  int pendingTakeFocus = 0;      // WM_TAKE_FOCUS messages that no change of position has followed yet
  bool followTopLevel = false;   // the next activation moves the focus even under an X window manager
};

inline Desktop desktop;

inline HWND ScreenWindow() { return desktopState.screenWindow; }
inline bool ScreenWindowMode() { return desktopState.screenWindowMode; }
// The X window that last had the focus in Windows.
inline HWND PaletteWindow() { return serverPalettes.window; }
inline Offset ScrollOffset() { return desktopState.ScrollPosition(); }

// Neither an X window manager runs, nor have the decorations been switched off.
inline bool WindowsManages() { return windowManagement.wmClientIndex == kNoWindowManager; }
inline bool XWindowManagerRuns() { return windowManagement.wmClientIndex > 0; }
inline bool IsWindowManager(const ClientRec& client) {
  return XWindowManagerRuns() && windowManagement.wmClientIndex == client.index;
}

// Every window has one from its creation by the screen on.
inline GdiWindowPriv& PrivateOf(const WindowRec& window) { return *WindowPrivate(window); }
inline bool HasState(const WindowRec& window, WindowState state) {
  const GdiWindowPriv* record = WindowPrivate(window);
  return record && record->state.Has(state);
}

inline bool IsTopLevel(const WindowRec& window) { return window.windowMode == WindowMode::TopLevel; }
inline bool IsChildOfOutsideWindow(const WindowRec& window) {
  return window.windowMode == WindowMode::Foreign && !WindowLacksOwnHwnd(window);
}
// The server made a Windows window for it, and it is not the root.
inline bool HasOwnHwnd(const WindowRec& window) { return IsTopLevel(window) || IsChildOfOutsideWindow(window); }
inline bool WindowHasWin32Frame(const WindowRec& window) { return HasState(window, WindowState::Framed); }

// Benchmark programs get their way: no limit on their turns, and their windows always on top.
inline bool IsBenchmarkWindow(const WindowRec& window) { return ClientOf(window.id)->requestQuota == kUnlimitedQuota; }
inline void MarkAsBenchmark(const WindowRec& window) { ClientOf(window.id)->requestQuota = kUnlimitedQuota; }

// A copy of the list, from the top, for a loop that changes it.
inline std::vector<WindowRec*> ChildrenOf(const WindowRec& parent) {
  std::vector<WindowRec*> children;
  for (WindowRec* child = parent.firstChild; child; child = child->nextSib) children.push_back(child);
  return children;
}

}  // namespace xserver
