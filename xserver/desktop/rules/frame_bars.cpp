#include "xserver/desktop/rules/frame_bars.h"

#include <algorithm>

namespace xserver {
namespace {

bool IsThin(const FrameRect& rect, FrameThickness thickness) {
  return rect.right - rect.left < 2 * thickness.width || rect.bottom - rect.top < 2 * thickness.height;
}

Bar TopBar(const FrameRect& r, FrameThickness t) { return {r.left, r.top, r.right - r.left, t.height}; }
Bar BottomBar(const FrameRect& r, FrameThickness t) {
  return {r.left, r.bottom - t.height, r.right - r.left, t.height};
}
Bar LeftBar(const FrameRect& r, FrameThickness t) {
  return {r.left, r.top + t.height, t.width, r.bottom - 2 * t.height - r.top};
}
Bar RightBar(const FrameRect& r, FrameThickness t) {
  return {r.right - t.width, r.top + t.height, t.width, r.bottom - 2 * t.height - r.top};
}

void Add(std::vector<Bar>& bars, const Bar& bar) {
  if (bar.width > 0 && bar.height > 0) bars.push_back(bar);
}

// The part of a side bar between the old and the new place of the moved top or bottom, inside by the bar height.
Bar SideStrip(std::int32_t x, std::int32_t from, std::int32_t to, std::int32_t inward, FrameThickness t) {
  const std::int32_t a = from + inward;
  const std::int32_t b = to + inward;
  return {x, std::min(a, b), t.width, std::max(a, b) - std::min(a, b)};
}

// The part of the top or bottom bar between the old and the new place of the moved side.
Bar AcrossStrip(std::int32_t y, std::int32_t from, std::int32_t to, FrameThickness t) {
  return {std::min(from, to), y, std::max(from, to) - std::min(from, to), t.height};
}

}  // namespace

std::vector<Bar> FrameBars(const FrameRect& rect, FrameThickness thickness) {
  std::vector<Bar> bars;
  if (IsThin(rect, thickness)) {
    Add(bars, {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top});
    return bars;
  }
  for (const Bar& bar :
       {TopBar(rect, thickness), BottomBar(rect, thickness), LeftBar(rect, thickness), RightBar(rect, thickness)}) {
    Add(bars, bar);
  }
  return bars;
}

std::vector<Bar> FrameMoveBars(const FrameRect& o, const FrameRect& n, FrameThickness t) {
  const bool left = o.left != n.left;
  const bool right = o.right != n.right;
  const bool top = o.top != n.top;
  const bool bottom = o.bottom != n.bottom;
  const int changed = left + right + top + bottom;
  // The strips below assume that neither frame's bars overlap.
  if (changed > 2 || (left && right) || (top && bottom) || IsThin(o, t) || IsThin(n, t)) {
    std::vector<Bar> bars = FrameBars(n, t);
    const std::vector<Bar> old = FrameBars(o, t);
    bars.insert(bars.end(), old.begin(), old.end());
    return bars;
  }
  std::vector<Bar> bars;
  // 1-2: the moved bars at their new places.
  if (right) Add(bars, RightBar(n, t));
  if (left) Add(bars, LeftBar(n, t));
  if (bottom) Add(bars, BottomBar(n, t));
  if (top) Add(bars, TopBar(n, t));
  // 3: the side bars that stayed grow or shrink with the moved top or bottom.
  const auto sideStrip = [&](std::int32_t x) {
    if (bottom) Add(bars, SideStrip(x, o.bottom, n.bottom, -t.height, t));
    if (top) Add(bars, SideStrip(x, o.top, n.top, t.height, t));
  };
  if (!left) sideStrip(n.left);
  if (!right) sideStrip(n.right - t.width);
  // 4: so do the top and bottom bars that stayed, with the moved side.
  const auto acrossStrip = [&](std::int32_t y) {
    if (right) Add(bars, AcrossStrip(y, o.right, n.right, t));
    if (left) Add(bars, AcrossStrip(y, o.left, n.left, t));
  };
  if (!top) acrossStrip(n.top);
  if (!bottom) acrossStrip(n.bottom - t.height);
  // 5: the moved bars at their old places, which removes them.
  if (right) Add(bars, RightBar(o, t));
  if (left) Add(bars, LeftBar(o, t));
  if (bottom) Add(bars, BottomBar(o, t));
  if (top) Add(bars, TopBar(o, t));
  return bars;
}

}  // namespace xserver
