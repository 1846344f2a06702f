// Moving, resizing and reshaping a window: each changes the geometry, validates the tree, keeps what pixels it can and
// exposes the rest.
#pragma once

#include "xserver/core/records/screen.h"

namespace xserver {

// (x, y) is the outer corner, relative to the parent's inside.
void miMoveWindow(WindowRec& window, int x, int y, WindowRec* nextSib, ValidateKind kind);
void miSlideAndSizeWindow(WindowRec& window, int x, int y, int width, int height, WindowRec* nextSib);
void miSetShape(WindowRec& window);
void miChangeBorderWidth(WindowRec& window, int width);

}  // namespace xserver
