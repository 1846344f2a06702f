/*
 * Converts between angles and distances along an ellipse. A circle needs one factor; otherwise the
 * constructor sums chords over one quarter, and both conversions interpolate in that table,
 * reading odd quarters backwards.
 */
#include "xserver/mi/scan/arc_length.h"

#include <numbers>

#include "xserver/core/region/geometry.h"
#include "xserver/mi/scan/arithmetic.h"

namespace xserver {

ArcLengthMap::ArcLengthMap(int width, int height) : circle_(width == height) {
  if (circle_) {
    // A circle of width 0 keeps a unit length of 1, so ArcLengthToAngle never divides by zero.
    if (width != 0) unitLength_ = width * std::numbers::pi * (1.0 / kFullCircle);
    return;
  }
  Vector previous{width / 2.0, 0};
  for (std::size_t degree = 1; degree < lengths_.size(); ++degree) {
    const auto angle = static_cast<double>(degree);
    const Vector point{width / 2.0 * DegCos(angle), height / 2.0 * DegSin(angle)};
    lengths_[degree] = lengths_[degree - 1] + std::hypot(point.x - previous.x, point.y - previous.y);
    previous = point;
  }
}

double ArcLengthMap::AngleToArcLength(int angle) const {
  if (circle_) return angle * unitLength_;

  const auto side = static_cast<int>(FloorDivide(angle, kQuarterCircle));
  const bool mirrored = side % 2 != 0;
  // For 100 degrees `side` is 1 and `within` is 80 degrees, giving two quarters less the length to
  // 80. For -10 degrees `side` is -1 and the result is minus the length to 10.
  const int within = mirrored ? (side + 1) * kQuarterCircle - angle : angle - side * kQuarterCircle;
  const auto degree = static_cast<std::size_t>(within / kAngleUnitsPerDegree);
  const int excess = within % kAngleUnitsPerDegree;

  double length = lengths_[degree];
  // At a full 90 degrees there is no next entry, but the excess is then 0.
  if (excess > 0) length += (lengths_[degree + 1] - lengths_[degree]) * excess / kAngleUnitsPerDegree;
  return side * lengths_.back() + (mirrored ? lengths_.back() - length : length);
}

int ArcLengthMap::ArcLengthToAngle(double length) const {
  if (circle_) return static_cast<int>(length / unitLength_);
  // An ellipse without length: any distance goes round it twice.
  if (lengths_.back() == 0) return length >= 0 ? 2 * kFullCircle : -2 * kFullCircle;

  const int side = Floor(length / lengths_.back());
  const bool mirrored = side % 2 != 0;
  length -= side * lengths_.back();
  if (mirrored) length = lengths_.back() - length;

  // The search bounds keep both neighbours inside the table, even if rounding puts the length
  // slightly outside it.
  const auto above = std::lower_bound(lengths_.begin() + 1, lengths_.end() - 1, length);
  const auto below = above - 1;
  const int within = static_cast<int>(below - lengths_.begin()) * kAngleUnitsPerDegree +
                     static_cast<int>(kAngleUnitsPerDegree * (length - *below) / (*above - *below));
  return side * kQuarterCircle + (mirrored ? kQuarterCircle - within : within);
}

}  // namespace xserver
