// Copy graphics: the user drags a frame over the screen, or picks a window, and the picture goes to
// the output dialog.
#pragma once

#include <windows.h>

#include <optional>

#include "xserver/core/region/geometry.h"
#include "xserver/desktop/capture/captured_image.h"

namespace xserver {

// Waits for the click at which the frame starts; none when the user cancels. Positions are on the screen.
std::optional<Offset> TrackSelectionRect(HWND screenWindow);
void CopyGraphicsTrack(HWND screenWindow, Offset start);
void CopyWindowClientArea(HWND window);

// The area is in client coordinates; a null window means the screen. A failure has been reported.
std::optional<CapturedImage> CopyScreenArea(HWND window, const RECT& area);

}  // namespace xserver
