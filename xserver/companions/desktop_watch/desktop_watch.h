// Watches what the X server's own windows are never told: the pointer outside them, and the windows
// of other programs. What it sees is posted to one window. It looks a few times a second from the
// thread that started it, so it needs no hooks in other programs.
#pragma once

#include <windows.h>

#include <optional>

namespace desktop_watch {

// For these two, TakeWindowPosition gives the window and its place.
inline constexpr UINT kWindowChangingMessage = 1097;
inline constexpr UINT kWindowChangedMessage = 1098;
// wParam is the window under the pointer; lParam holds the screen position.
inline constexpr UINT kPointerMessage = 1099;
// A Shift-click with the right button; lParam is the window under it.
inline constexpr UINT kDesktopClickMessage = 1102;
// About a followed window, which wParam names.
inline constexpr UINT kMoveBeganMessage = 1104;
inline constexpr UINT kMoveEndedMessage = 1105;
inline constexpr UINT kWindowGoneMessage = 1106;
inline constexpr UINT kMinimizingMessage = 1107;

// False when the watch cannot run. It reports nothing until it is told what to watch.
bool Start(HWND listener);
void Stop();
// The pointer outside the server's windows, and the Shift-click on the desktop. Without its reports only the click
// is reported.
void WatchPointer(bool watch, bool reports);
void WatchWindows(bool watch);

// Reports every change of this window of another program, until it is gone.
void FollowWindow(HWND window);
// Reports changes of any visible top-level window; that costs more, so it is for while it matters.
void FollowAllWindows(bool follow);
std::optional<WINDOWPOS> TakeWindowPosition();

// While the server holds the mouse capture, the pointer needs no reports.
void SetPointerGrabbed(bool grabbed);
// While the server listens to one client only, changes of windows are held back, and reported when it ends.
void SetServerGrabbed(bool grabbed);
// So are they while the server itself changes the windows of the desktop. These brackets nest; an end without a
// beginning is ignored.
void BeginOwnWindowChanges();
void EndOwnWindowChanges();
// The server has seen the pointer here itself; all that may be left to do is pointer focus. True when the move is
// out of date: the pointer has left the window since, and the window it is over now will be reported.
bool NoticePointer(HWND window, POINT position);
// Activates the window without raising it, unless it is active or the user is dragging. True when it did.
bool FocusWithoutRaising(HWND window);
// Windows has raised the window as it activated it; the server knows, so that is no change to report.
void NoteActivated(HWND window);

}  // namespace desktop_watch
