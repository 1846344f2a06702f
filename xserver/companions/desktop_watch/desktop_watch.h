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

struct Interests {
  bool pointer;
  bool windows;
};

void Start(HWND listener, Interests interests);
void Stop();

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
// The server has seen the pointer here itself; all that may be left to do is pointer focus.
void NoticePointer(HWND window, POINT position);
// Activates the window without raising it, unless it is active or the user is dragging.
void FocusWithoutRaising(HWND window);

}  // namespace desktop_watch
