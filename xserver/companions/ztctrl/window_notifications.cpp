#include "xserver/companions/ztctrl/window_notifications.h"

#include "base/win/guards.h"
#include "base/win/handles.h"
#include "xserver/companions/desktop_watch/desktop_watch.h"

namespace ztctrl {

bool BeginWindowNotifications(HWND screenWindow) { return desktop_watch::Start(screenWindow); }

void NotifyPointer(HWND, bool watch, bool withoutReports) { desktop_watch::WatchPointer(watch, !withoutReports); }

void NotifyWindowChanges(HWND, bool watch) { desktop_watch::WatchWindows(watch); }

void EndWindowNotifications() { desktop_watch::Stop(); }

void ServerEnding(HINSTANCE) { desktop_watch::Stop(); }

void WindowActivated(HWND window) { desktop_watch::NoteActivated(window); }

bool PointerReported(HWND window, POINT, bool showsXWindow, bool pointerFocus) {
  return showsXWindow && pointerFocus && desktop_watch::FocusWithoutRaising(window);
}

bool PointerMoved(HWND window, POINT screenPosition) { return desktop_watch::NoticePointer(window, screenPosition); }

std::optional<WINDOWPOS> TakeWindowPosition() {
  static const win::Handle mutex{OpenMutexA(SYNCHRONIZE, FALSE, kWindowPositionMutexName)};
  const win::MutexLock held{mutex.Get()};
  return desktop_watch::TakeWindowPosition();
}

}  // namespace ztctrl
