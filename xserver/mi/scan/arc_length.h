// Distances along an ellipse, for measuring dashes.
#pragma once

#include <array>

namespace xserver {

// Angles are in 1/64 degree and may lie in any turn.
class ArcLengthMap {
 public:
  ArcLengthMap(int width, int height);

  double AngleToArcLength(int angle) const;
  int ArcLengthToAngle(double length) const;

 private:
  static constexpr int kDegreesPerSide = 90;

  bool circle_;
  double unitLength_ = 1;                              // of a circle: the length of 1/64 degree
  std::array<double, kDegreesPerSide + 1> lengths_{};  // of an ellipse: from angle 0 to each whole degree
};

}  // namespace xserver
