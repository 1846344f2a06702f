/*
 * Derives a window's position and regions from its origin, size, border and shapes, and moves
 * children by gravity. Each result builds on the parent's, and borderSize builds on winSize, so
 * the order is parent before child and, for one window, SetAbsolutePosition, SetWinSize,
 * SetBorderSize. ResizeChildrenWinSize carries a change down the tree in that order; the point
 * tests read the stored regions.
 */
#include "xserver/core/windows/window_geometry.h"

#include "xserver/core/events/delivery.h"
#include "xserver/core/hooks/window_hooks.h"
#include "xserver/core/windows/window_tree.h"

namespace xserver {
namespace {

// A null shape means no cut, not an empty region.
void CutByShape(RegionRec& region, const WindowRec& window, const RegionRec* shape) {
  if (shape) region &= shape->Translated(window.x, window.y);
}

RegionRec CutByShapes(RegionRec region, const WindowRec& window) {
  CutByShape(region, window, window.BoundingShape());
  CutByShape(region, window, window.ClipShape());
  return region;
}

// If the parent moved 10 to the right, a Static child at 30 goes to 20 and so stays put on the
// screen. The event gives the outer corner, hence the border width taken off.
void ApplyGravity(WindowRec& child, Offset parentMove, Offset growth) {
  const Offset origin{child.origin.x, child.origin.y};
  const Offset moved = GravityTranslate(origin, origin - parentMove, growth, child.winGravity);
  if (moved == origin) return;
  DeliverEvents(child, GravityNotifyEvent{.window = child.id,
                                          .x = static_cast<int16_t>(moved.x - child.borderWidth),
                                          .y = static_cast<int16_t>(moved.y - child.borderWidth)});
  child.origin = {static_cast<int16_t>(moved.x), static_cast<int16_t>(moved.y)};
}

}  // namespace

bool WindowContainsPoint(const WindowRec& window, int x, int y) {
  // The box of a shaped window also has points that the shape leaves out, so borderSize decides
  // there.
  return WindowExtents(window).Contains(x, y) && (!window.BoundingShape() || miPointInRegion(window.borderSize, x, y));
}

WindowRec* SiblingAtPoint(WindowRec* first, int x, int y) {
  while (first && !(first->mapped && WindowContainsPoint(*first, x, y))) first = first->nextSib;
  return first;
}

void SetAbsolutePosition(WindowRec& window) {
  window.x = static_cast<int16_t>(window.parent->x + window.origin.x);
  window.y = static_cast<int16_t>(window.parent->y + window.origin.y);
}

void SetWinSize(WindowRec& window) {
  const BoxRec inside = InsideBox(window);
  window.winSize =
      CutByShapes(window.parent ? ClippedRegionFromBox(*window.parent, inside) : RegionRec{inside}, window);
}

void SetBorderSize(WindowRec& window) {
  if (window.HasBorder() && window.parent) {
    window.borderSize = ClippedRegionFromBox(*window.parent, WindowExtents(window));
    if (window.BoundingShape()) {
      CutByShape(window.borderSize, window, window.BoundingShape());
      // Keeps winSize within borderSize, so SetWinSize has to run first.
      window.borderSize |= window.winSize;
    }
  } else {
    window.borderSize = window.winSize;
  }
  windowHooks.AdjustBorderSize(window);
}

RegionRec ClippedRegionFromBox(const WindowRec& window, const BoxRec& box) {
  return miIntersect(RegionRec{box}, window.winSize);
}

RegionRec CreateUnclippedWinSize(const WindowRec& window) { return CutByShapes(RegionRec{InsideBox(window)}, window); }

RegionRec NotClippedByChildren(const WindowRec& window) {
  // A window for which RealChildHead finds a child yields an empty region.
  return RealChildHead(window) ? RegionRec{} : miIntersect(window.borderClip, window.winSize);
}

bool PointInWindowIsVisible(const WindowRec& window, int x, int y) {
  return window.realized && miPointInRegion(window.borderClip, x, y);
}

std::optional<BoxRec> VisibleBoundingBoxFromPoint(const WindowRec& window, int x, int y) {
  // Gives the one rectangle of clipList that holds the point, or nothing.
  return window.realized ? miPointInRegion(window.clipList, x, y) : std::nullopt;
}

void SendVisibilityNotify(WindowRec& window) {
  DeliverEvents(window, VisibilityNotifyEvent{.window = window.id, .state = window.visibility});
}

Offset GravityTranslate(Offset position, Offset oldPosition, Offset growth, Gravity gravity) {
  if (gravity == Gravity::Static) return oldPosition;
  if (gravity < Gravity::NorthWest || gravity > Gravity::SouthEast) return position;
  // The nine compass gravities are numbered row by row; each column and row takes one more half.
  constexpr int kColumns = 3;
  const int place = static_cast<int>(gravity) - static_cast<int>(Gravity::NorthWest);
  // East is place 5, so column 2 and row 1: growth of 100 by 40 moves it by 100 and 20.
  // Multiplying before halving keeps odd growth exact in the last column, where 5 gives 5 and not
  // 4.
  return position + Offset{growth.x * (place % kColumns) / 2, growth.y * (place / kColumns) / 2};
}

void ResizeChildrenWinSize(WindowRec& window, int dx, int dy, int dw, int dh) {
  for (WindowRec* child = window.firstChild; child; child = child->nextSib) {
    // A mere move leaves the origins alone, as children travel with the parent.
    if (dw != 0 || dh != 0) ApplyGravity(*child, {dx, dy}, {dw, dh});
    // Goes from parent to child, since each window is placed and clipped by its parent's fresh
    // values.
    TraverseTree(*child, [](WindowRec& inferior) {
      SetAbsolutePosition(inferior);
      SetWinSize(inferior);
      SetBorderSize(inferior);
      inferior.screen->PositionWindow(inferior, inferior.x, inferior.y);
      return Walk::Children;
    });
  }
}

}  // namespace xserver
