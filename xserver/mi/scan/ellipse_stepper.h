// Walks the rows of an ellipse from its top to its middle, in exact integers.
#pragma once

#include <cstdint>

namespace xserver {

class FillArcStepper {
 public:
  // An ellipse that fills its bounding box.
  static FillArcStepper ForEllipse(int width, int height) {
    FillArcStepper stepper;
    stepper.evenWidth_ = 1 - (width & 1);
    stepper.y_ = height / 2;
    stepper.ym_ = width == height ? 8 : 8 * std::int64_t{width} * width;
    stepper.xm_ = width == height ? 8 : 8 * std::int64_t{height} * height;
    stepper.yk_ = stepper.y_ * stepper.ym_ - (height & 1 ? 0 : stepper.ym_ / 2);
    if (width & 1) {
      stepper.error_ = -stepper.xm_ / 8;
      return stepper;
    }
    ++stepper.y_;
    stepper.yk_ += stepper.ym_;
    stepper.xk_ = -stepper.xm_ / 2;
    stepper.error_ = stepper.xk_ - stepper.yk_;
    return stepper;
  }

  // A circle around the centre of a square whose side is odd or even; the diameter may be either.
  static FillArcStepper ForCircle(int diameter, bool oddSquare) {
    FillArcStepper stepper;
    stepper.evenWidth_ = oddSquare ? 0 : 1;
    stepper.y_ = diameter / 2;
    stepper.yk_ = 8 * stepper.y_;
    if (oddSquare) {
      stepper.error_ = diameter & 1 ? -1 : -4 * stepper.y_ - 2;
      return stepper;
    }
    ++stepper.y_;
    stepper.yk_ += 4;
    stepper.xk_ = -4;
    stepper.error_ = diameter & 1 ? -4 * stepper.y_ - 3 : -8 * stepper.y_;
    return stepper;
  }

  // The current row's distance from the middle; rows remain while it is positive.
  int Y() const { return y_; }
  // How far the current row reaches to the left of the centre column.
  int X() const { return x_; }
  int Width() const {
    const int width = 2 * x_ + evenWidth_;
    return EndsOnOutline() && width > 1 ? width - 1 : width;
  }
  bool EndsOnOutline() const { return error_ == xk_; }

  void Step() {
    for (error_ += yk_; error_ >= 0; error_ += xk_) {
      ++x_;
      xk_ -= xm_;
    }
    --y_;
    yk_ -= ym_;
  }

 private:
  int x_ = 0;
  int y_ = 0;
  int evenWidth_ = 0;
  // The error term, its first differences along the axes and its second differences.
  std::int64_t error_ = 0;
  std::int64_t xk_ = 0;
  std::int64_t yk_ = 0;
  std::int64_t xm_ = 8;
  std::int64_t ym_ = 8;
};

}  // namespace xserver
