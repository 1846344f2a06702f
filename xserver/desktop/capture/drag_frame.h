// The rubber band: a patterned frame inverted on the screen, so that drawing it again removes it.
#pragma once

#include <windows.h>

#include "xserver/desktop/rules/frame_bars.h"

namespace xserver {

// Keeps the bar thicknesses, and makes the pattern brush unless it exists.
void InitDragFrame(HINSTANCE instance, int width, int height);
// Inverts the frame of the rectangle, in screen coordinates.
void DrawFrameRect(const FrameRect& rect);
// Turns the old frame into the new one, inverting no more than differs where it can, so that it does not flicker.
void MoveFrameRect(const FrameRect& old, const FrameRect& now);
// The frame is drawn with the screen's own brush until the next `InitDragFrame`.
void FreeDragFrameBrush();

}  // namespace xserver
