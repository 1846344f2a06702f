// What the settings library is told about the X server's windows, and what it tells the server of the windows of
// other programs: the pointer over them, and their moves. The watch behind it runs on the server's own thread and
// posts what it sees to the screen window.
#pragma once

#include <windows.h>

#include <optional>

namespace ztctrl {

// The name of the mutex under which a window position is handed over; the server makes it at start.
inline constexpr char kWindowPositionMutexName[] = "ZTdeferMsgMutex";

// When the screen window has been made; false when the watch cannot run, and nothing is to be watched then.
bool BeginWindowNotifications(HWND screenWindow);
// The pointer over other programs' windows. Without its reports only the Shift-click on the desktop is told.
void NotifyPointer(HWND screenWindow, bool watch, bool withoutReports);
// The moves, minimizing and ends of other programs' windows.
void NotifyWindowChanges(HWND screenWindow, bool watch);
void EndWindowNotifications();
// The server is ending, as its user or the Windows session asked.
void ServerEnding(HINSTANCE instance);

// The window has been activated.
void WindowActivated(HWND window);
// A pointer report has reached the screen window. True when it has been dealt with here: the window got the focus,
// and the server makes no motion for it.
bool PointerReported(HWND window, POINT screenPosition, bool showsXWindow, bool pointerFocus);
// The pointer moved in one of the server's windows. True when the move is consumed: it came too late, for the pointer
// has left the window since.
bool PointerMoved(HWND window, POINT screenPosition);
// After a report of a changing or changed window: the window and its place, none when there is nothing to do. Taken
// under the mutex above.
std::optional<WINDOWPOS> TakeWindowPosition();

}  // namespace ztctrl
