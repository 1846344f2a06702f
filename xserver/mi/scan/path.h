// The points of a polyline or polygon, and the attributes with which lines and arcs are stroked.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "xserver/core/region/drawing_styles.h"
#include "xserver/core/region/geometry.h"

namespace xserver {

// Resolves relative points; the result may leave the 16-bit range.
std::vector<Offset> AbsolutePoints(CoordMode mode, std::span<const Point> points);

struct Stroke {
  int width = 0;
  LineStyle style = LineStyle::Solid;
  CapStyle cap = CapStyle::Butt;
  JoinStyle join = JoinStyle::Miter;
  std::span<const std::uint8_t> dashes{};
  int dashOffset = 0;
  // Painting a pixel twice would give another result than painting it once.
  bool overlapShows = false;

  bool Dashed() const { return style != LineStyle::Solid; }
  bool DoubleDashed() const { return style == LineStyle::DoubleDash; }
};

// A place in the endless repetition of a dash list. Dashes are on and off in turn, so a list of odd length changes its
// meaning with every pass.
class DashCursor {
 public:
  // Starts at the stroke's dash offset.
  explicit DashCursor(const Stroke& stroke);

  bool On() const { return on_; }
  bool AtDashStart() const { return remaining_ == Length(); }
  // What is left of the current dash; at least 1.
  int Remaining() const { return remaining_; }

  void NextDash();
  // Leaves that much of the current dash, or moves on when nothing is left.
  void SetRemaining(int remaining);

 private:
  int Length() const { return dashes_.empty() ? 1 : std::max<int>(dashes_[index_], 1); }

  std::span<const std::uint8_t> dashes_;
  std::size_t index_ = 0;
  int remaining_ = 0;
  bool on_ = true;
};

}  // namespace xserver
