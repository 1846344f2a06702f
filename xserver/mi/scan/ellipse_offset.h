// The two curves that run parallel to an ellipse at half a line's width, and where a row crosses them. The crossings
// are the roots of a quartic, which is solved through its resolvent cubic.
#pragma once

#include <optional>

#include "xserver/mi/scan/arithmetic.h"

namespace xserver {

// Around the ellipse's centre, in its first quadrant, with y upwards.
class EllipseOffset {
 public:
  EllipseOffset(int width, int height, int lineWidth);

  double HalfWidth() const { return w_; }
  double HalfHeight() const { return h_; }
  double HalfLineWidth() const { return r_; }
  bool IsCircle() const { return w_ == h_; }

  // A point of the ellipse, and the points at half the line's width along its normal.
  struct Normal {
    Vector inner;
    Vector center;
    Vector outer;
  };
  // The angle is in 1/64 degree, at most a quarter circle.
  Normal NormalAt(int angle) const;
  // The y of the inner curve that belongs to the ellipse's point of that y.
  double InnerYFromY(double y) const;
  // The ellipse's y at which the inner curve turns back on itself, or 0 when it does not.
  double TailY() const;

  // A wide line on a narrow ellipse makes the inner curve loop, so a row may cross it twice.
  struct RowCrossings {
    std::optional<double> firstInner;
    std::optional<double> secondInner;
    std::optional<double> lastInner;
    std::optional<double> outer;
  };
  // Not for circles, nor for the row through the centre.
  RowCrossings CrossRow(double y) const;
  // Where the inner curve's loop crosses the row through the centre, when it has one.
  std::optional<double> AxisLoopX() const;

  // Where the envelope of the normals crosses a row, when it does so within the given rows of the ellipse and
  // bounds the wanted side.
  std::optional<double> HookX(double y, double lowest, double highest, bool leftSide) const;

 private:
  double w_;
  double h_;
  double r_;
  double h2_;
  double h4_;
  double w2_;
  double w4_;
  // The constants of the quartic.
  double nk_ = 0;
  double vk_ = 0;
  double fk_ = 0;
};

}  // namespace xserver
