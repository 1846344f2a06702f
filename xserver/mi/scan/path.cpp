/*
 * Makes a path's points absolute and steps through a stroke's dash list, wrapping round at its
 * end.
 */
#include "xserver/mi/scan/path.h"

namespace xserver {

std::vector<Offset> AbsolutePoints(CoordMode mode, std::span<const Point> points) {
  // Keeps the sums of a very long relative list, and the products formed from them, from overflowing.
  constexpr int kReach = 1 << 26;

  std::vector<Offset> absolute;
  absolute.reserve(points.size());
  Offset base;
  for (const Point& point : points) {
    absolute.push_back({std::clamp(base.x + point.x, -kReach, kReach), std::clamp(base.y + point.y, -kReach, kReach)});
    // Later points build on the clamped value, so the base stays within kReach.
    if (mode == CoordMode::Previous) base = absolute.back();
  }
  return absolute;
}

DashCursor::DashCursor(const Stroke& stroke) : dashes_(stroke.dashes), remaining_(Length()) {
  int distance = stroke.Dashed() ? stroke.dashOffset : 0;
  // Dashes {4, 2} with offset 5: the first dash uses up 4, and the 1 left over leaves 1 of the
  // gap.
  for (; distance >= remaining_; NextDash()) distance -= remaining_;
  remaining_ -= distance;
}

void DashCursor::NextDash() {
  if (++index_ >= dashes_.size()) index_ = 0;
  remaining_ = Length();
  on_ = !on_;
}

void DashCursor::SetRemaining(int remaining) {
  remaining_ = remaining;
  if (remaining <= 0) NextDash();
}

}  // namespace xserver
