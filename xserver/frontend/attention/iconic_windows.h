// Minimized windows of the server that want the user: their class icon alternates every half second between their
// own icon and the attention icon, and the screen window may beep as well.
#pragma once

#include <windows.h>

namespace xserver {

inline constexpr size_t kMostFlashingWindows = 31;

// True when the window is (or already was) listed; false when it is not iconic or the list is full.
bool TrackIconicWindow(HWND window);
// Gives the window its icon back and forgets it; the flashing stops with the last one.
void UntrackIconicWindow(HWND window);
// Stops the flashing, every icon restored, and empties the list.
void ClearIconicWindows();
// Empties the list without touching icons, for the start of the server.
void ResetIconicWindows();

void InstallIconicWindows();

}  // namespace xserver
