// The logo that the server shows while it starts. It goes when it is clicked, after its total time, or when start-up
// closes it, which waits until it has been seen for its minimum time.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace xserver {

inline constexpr DWORD kSplashTotalMillis = 20000;
inline constexpr DWORD kSplashMinimumMillis = 1000;

// The logo file in the program directory that suits the screen; none on a screen too small or with too few colours.
std::optional<std::string> FindLogoBitmap();

HWND ShowSplashWindow(const std::string& file, HINSTANCE instance, HWND owner, DWORD totalMillis, DWORD minimumMillis);
void CloseSplashWindow();
// A message box must not wait behind the splash: it goes at once.
void DropSplashWindow();
// A click or key on a picture window without parent ends the splash.
void DestroySplashWindow();

}  // namespace xserver
