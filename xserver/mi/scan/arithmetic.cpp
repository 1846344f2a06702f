/*
 * Trigonometry in degrees that is exact where it matters: multiples of 90 take sine and cosine
 * from tables, while other angles go through radians and the standard functions. AngleBetween
 * subtracts two directions from DegAtan2 and brings the difference back into a half turn either
 * way.
 */
#include "xserver/mi/scan/arithmetic.h"

#include <numbers>
#include <optional>

#include "xserver/core/region/geometry.h"

namespace xserver {
namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180;
constexpr double kDegreesPerRadian = 180 / std::numbers::pi;
constexpr double kAxisCosines[] = {1, 0, -1, 0};
constexpr double kAxisSines[] = {0, 1, 0, -1};

// Which of the four axis directions the angle is, if any.
std::optional<int> AxisOf(double angle) {
  const double quarters = angle / 90;
  if (std::floor(quarters) != quarters) return std::nullopt;
  return Modulo(Floor(quarters), 4);
}

}  // namespace

double DegCos(double angle) {
  const auto axis = AxisOf(angle);
  return axis ? kAxisCosines[*axis] : std::cos(angle * kRadiansPerDegree);
}

double DegSin(double angle) {
  const auto axis = AxisOf(angle);
  return axis ? kAxisSines[*axis] : std::sin(angle * kRadiansPerDegree);
}

double DegAsin(double value) { return std::abs(value) == 1 ? 90 * value : std::asin(value) * kDegreesPerRadian; }

double DegAtan2(double dy, double dx) {
  // Coinciding points, with both differences 0, also end here and give 0.
  if (dy == 0) return dx >= 0 ? 0 : 180;
  if (dx == 0) return dy > 0 ? 90 : -90;
  if (std::abs(dy) != std::abs(dx)) return std::atan2(dy, dx) * kDegreesPerRadian;
  if (dy > 0) return dx > 0 ? 45 : 135;
  return dx > 0 ? 315 : 225;
}

double AngleBetween(Vector center, Vector from, Vector to) {
  // Rows grow downwards on the screen, so y is subtracted the other way round.
  const auto direction = [&](Vector point) { return DegAtan2(center.y - point.y, point.x - center.x); };
  const double angle = direction(to) - direction(from);
  // From 170 to -170 the difference is -340, which becomes a turn of 20.
  if (angle <= -180) return angle + 360;
  return angle > 180 ? angle - 360 : angle;
}

}  // namespace xserver
