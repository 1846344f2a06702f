// Rounding and trigonometry shared by the scan converters.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace xserver {

struct Vector {
  double x = 0;
  double y = 0;

  constexpr Vector operator+(Vector other) const { return {x + other.x, y + other.y}; }
  constexpr Vector operator-(Vector other) const { return {x - other.x, y - other.y}; }
  constexpr Vector operator-() const { return {-x, -y}; }
  bool operator==(const Vector&) const = default;
};

// Coordinates that differ by no more than this count as equal.
inline constexpr double kEpsilon = 1e-6;

// Quotients for a positive divisor.
constexpr std::int64_t FloorDivide(std::int64_t dividend, std::int64_t divisor) {
  return dividend / divisor - (dividend % divisor < 0 ? 1 : 0);
}
constexpr std::int64_t CeilDivide(std::int64_t dividend, std::int64_t divisor) {
  return -FloorDivide(-dividend, divisor);
}

// Defined for every input: results saturate far outside any drawable, and not-a-number gives 0.
inline int Ceiling(double value) {
  constexpr double kLimit = 1 << 28;
  return std::isnan(value) ? 0 : static_cast<int>(std::ceil(std::clamp(value, -kLimit, kLimit)));
}
inline int Floor(double value) { return -Ceiling(-value); }

// Rounding can leave the argument slightly negative where a curve is tangent to a row.
inline double SafeSqrt(double value) { return value > 0 ? std::sqrt(value) : 0; }

// In degrees, and exact along the axes.
double DegCos(double angle);
double DegSin(double angle);
double DegAsin(double value);
// Diagonals come out in 0..360, every other direction in -180..180.
double DegAtan2(double dy, double dx);
// The turn from `from` to `to` around `center`, counter-clockwise on the screen, in (-180, 180].
double AngleBetween(Vector center, Vector from, Vector to);

}  // namespace xserver
