/*
 * Finds points at a fixed distance from an ellipse, and the places where the curves through them
 * cross a row. The constructor prepares powers of the half axes and, except for circles, the
 * quartic's constants. CrossRow takes one root of the resolvent cubic, splits the quartic into two
 * quadratics with it, and turns the roots that lie on the quarter ellipse into crossings of the
 * outer or the inner curve.
 */
#include "xserver/mi/scan/ellipse_offset.h"

#include "xserver/core/region/geometry.h"

namespace xserver {
namespace {

constexpr double kThird = 1.0 / 3;
constexpr double kSixth = 1.0 / 6;
constexpr double kCubeRootOf4 = 1.5874010519681994;
constexpr double kCubeRootOfHalf = 0.7937005259840997;

// std::pow gives not-a-number for a negative base with a fractional exponent, so the sign is set
// aside and put back.
double CubeRoot(double value) { return std::copysign(std::pow(std::abs(value), kThird), value); }

// Which root of the quartic, besides the largest, belongs to the inner curve.
enum class InnerRoot { None, Smallest, FirstPair };

struct Resolvent {
  double root;
  InnerRoot innerRoot;
};

Resolvent SolveResolvent(double n, double v) {
  const double cube = n * n * n;
  const double t = cube + v * v;
  const double discriminant = cube + t;
  // With n and v both 0 the discriminant is 0 as well; testing the cube keeps that case away from
  // the division by it below.
  if (discriminant > 0 || cube == 0) {
    const double spread = v * std::sqrt(discriminant);
    return {n + CubeRoot(t + spread) + CubeRoot(t - spread), InnerRoot::None};
  }
  // The cubic has three real roots here, and one is found through the cosine of a third of an
  // angle. The clamp keeps rounding from leaving the domain of acos.
  const double sign = (n < 0) == (t < 0) ? -1 : 1;
  const double root = n - 2 * sign * n * std::cos(std::acos(std::clamp(-t / (sign * cube), -1.0, 1.0)) * kThird);
  return {root, (root < 0) == (v < 0) ? InnerRoot::FirstPair : InnerRoot::Smallest};
}

}  // namespace

EllipseOffset::EllipseOffset(int width, int height, int lineWidth)
    : w_(width / 2.0),
      h_(height / 2.0),
      r_(lineWidth / 2.0),
      h2_(h_ * h_),
      h4_(h2_ * h2_),
      w2_(w_ * w_),
      w4_(w2_ * w2_) {
  // A circle would make the difference of squares 0, by which the constants are divided.
  if (IsCircle()) return;
  const double difference = w2_ - h2_;
  const double wr = w_ * r_;
  vk_ = wr * h2_ / (2 * difference);
  nk_ = (h4_ - wr * wr) / difference;
  fk_ = h4_ / difference;
}

EllipseOffset::Normal EllipseOffset::NormalAt(int angle) const {
  const double degrees = 1.0 * angle / kAngleUnitsPerDegree;
  const double y = h_ * DegSin(degrees);
  // On a circle's diagonal x and y must be equal to the last bit, which separate sine and cosine
  // calls do not promise.
  const double x = IsCircle() && degrees == 45 ? y : w_ * DegCos(degrees);
  // The normal of the ellipse has the direction (x * h2_, y * w2_); dividing by its length and
  // multiplying by r_ gives the offset.
  const double length = std::sqrt(x * x * h4_ + y * y * w4_);
  const Vector normal{x * (h2_ * r_) / length, y * (w2_ * r_) / length};
  return {Vector{x, y} - normal, {x, y}, Vector{x, y} + normal};
}

double EllipseOffset::InnerYFromY(double y) const {
  const double x = w_ / h_ * SafeSqrt(h2_ - y * y);
  return y - y * (w2_ * r_) / std::sqrt(x * x * h4_ + y * y * w4_);
}

double EllipseOffset::TailY() const {
  const double wr = r_ * w_;
  // The radius of curvature at the end of the horizontal axis is h2_ / w_. On a wide ellipse that
  // is the smallest one, so a shorter r_ cannot fold the inner curve: with w_ = 4 and h_ = 2 the
  // limit is 1.
  if (IsCircle() || (w_ > h_ && wr < h2_) || (w_ < h_ && wr > h2_)) return 0;
  const double t = 2 * h_ * wr;
  return h_ * kCubeRootOfHalf * SafeSqrt((h2_ * kCubeRootOf4 - CubeRoot(t * t)) / (h2_ - w2_));
}

EllipseOffset::RowCrossings EllipseOffset::CrossRow(double row) const {
  const auto [z, innerRoot] = SolveResolvent((row * row + nk_) * kSixth, vk_ * row);
  const double a = std::sqrt(2 * z - nk_);
  const double t = (fk_ - z) * row / a;

  RowCrossings crossings;
  // Each root is the y of a point of the ellipse whose normal meets the row at half the line's width.
  const auto record = [&](double y, bool inner) {
    if (y > h_ - kEpsilon) y = h_;
    const double x = w_ * SafeSqrt(1 - (y / h_) * (y / h_));
    const double reach = SafeSqrt(r_ * r_ - (row - y) * (row - y));
    if (!inner) {
      crossings.outer = std::max(crossings.outer.value_or(0), x + reach);
      return;
    }
    crossings.lastInner = x - reach;
    if (!crossings.firstInner) {
      crossings.firstInner = x - reach;
    } else if (!crossings.secondInner) {
      crossings.secondInner = x - reach;
    }
  };

  // The factors are y * y - (row - a) * y + (z + t) and y * y - (row + a) * y + (z - t). Of the
  // first only the larger root is tried, and -1 stands for no real root.
  double b = row - a;
  double discriminant = b * b - 4 * (z + t);
  const double first = discriminant >= 0 ? (b + std::sqrt(discriminant)) / 2 : -1;
  const bool solved = first >= 0 && first < h_ + kEpsilon;
  if (solved) record(first, innerRoot == InnerRoot::FirstPair);

  b = a + row;
  discriminant = b * b - 4 * (z - t);
  if (discriminant < 0 && !solved) discriminant = 0;  // a double root, lost to rounding
  if (discriminant >= 0) {
    const double spread = std::sqrt(discriminant);
    if ((b + spread) / 2 < h_ + kEpsilon) record((b + spread) / 2, true);
    if ((b - spread) / 2 >= 0) record((b - spread) / 2, innerRoot == InnerRoot::Smallest);
  }
  return crossings;
}

std::optional<double> EllipseOffset::AxisLoopX() const {
  // On the middle row the ellipse's point satisfies y * y = -nk_, so a loop needs that square
  // strictly between 0 and h2_.
  if (nk_ >= 0 || -nk_ >= h2_) return std::nullopt;
  return w_ * SafeSqrt(1 + nk_ / h2_) - SafeSqrt(r_ * r_ + nk_);
}

std::optional<double> EllipseOffset::HookX(double y, double lowest, double highest, bool leftSide) const {
  if (IsCircle()) return std::nullopt;
  const double difference = h2_ - w2_;
  // The envelope's row for a point of height e is e * e * e * difference / h4_, solved here for e.
  const double e = CubeRoot(h4_ * y / difference);
  if (e < lowest || e > highest) return std::nullopt;

  const double curvature = e * e * e * difference - h2_ * y * (3 * e * e - 2 * h2_);
  // A y of 0 gives e = 0 and curvature 0, which both comparisons reject, so the division by e
  // below does not meet it.
  if (leftSide ? curvature <= 0 : curvature >= 0) return std::nullopt;
  return (h2_ * y - e * difference) * SafeSqrt(h2_ - e * e) / (h_ * w_ * e);
}

}  // namespace xserver
