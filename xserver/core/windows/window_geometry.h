// The regions that follow from a window's position, size and shapes, and window gravity.
#pragma once

#include <optional>

#include "xserver/core/records/window.h"

namespace xserver {

// The inside, and the inside with the border, in root coordinates.
inline BoxRec InsideBox(const WindowRec& window) { return BoxAt(window.x, window.y, window.width, window.height); }
inline BoxRec WindowExtents(const WindowRec& window) {
  const int border = window.borderWidth;
  return BoxAt(window.x - border, window.y - border, window.width + 2 * border, window.height + 2 * border);
}

// Whether the point is inside the window's border and bounding shape.
bool WindowContainsPoint(const WindowRec& window, int x, int y);
// The top-most mapped window that contains the point, among `first` and the siblings below it.
WindowRec* SiblingAtPoint(WindowRec* first, int x, int y);

// Computes the absolute position from the origin and the parent's position.
void SetAbsolutePosition(WindowRec& window);
void SetWinSize(WindowRec& window);
void SetBorderSize(WindowRec& window);
// The part of the box inside the window's winSize.
RegionRec ClippedRegionFromBox(const WindowRec& window, const BoxRec& box);
// The inside, cut by the window's shapes but not by its parent.
RegionRec CreateUnclippedWinSize(const WindowRec& window);
RegionRec NotClippedByChildren(const WindowRec& window);

bool PointInWindowIsVisible(const WindowRec& window, int x, int y);
std::optional<BoxRec> VisibleBoundingBoxFromPoint(const WindowRec& window, int x, int y);
void SendVisibilityNotify(WindowRec& window);

// Where `position` goes when its frame of reference grows by `growth`; Static gives `oldPosition`.
Offset GravityTranslate(Offset position, Offset oldPosition, Offset growth, Gravity gravity);
// Places the descendants after the window moved by (dx, dy) and grew by (dw, dh).
void ResizeChildrenWinSize(WindowRec& window, int dx, int dy, int dw, int dh);

}  // namespace xserver
