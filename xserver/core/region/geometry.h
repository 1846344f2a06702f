// The plain geometric values of the X protocol and of the graphics layers. Point, Segment, Rect and ArcRec have the
// layout that they have in a request, so a request's list can be viewed as an array of them.
#pragma once

#include <algorithm>
#include <cstdint>

namespace xserver {

// Coordinates are symmetric about zero: -32768 is never produced.
inline constexpr int kMinCoordinate = -32767;
inline constexpr int kMaxCoordinate = 32767;

// Arc angles are in 1/64 degree, counter-clockwise from three o'clock.
inline constexpr int kAngleUnitsPerDegree = 64;
inline constexpr int kQuarterCircle = 90 * kAngleUnitsPerDegree;
inline constexpr int kHalfCircle = 2 * kQuarterCircle;
inline constexpr int kFullCircle = 4 * kQuarterCircle;

constexpr std::int16_t ClampCoordinate(std::int64_t value) {
  return static_cast<std::int16_t>(std::clamp<std::int64_t>(value, kMinCoordinate, kMaxCoordinate));
}

// The remainder that is never negative.
constexpr int Modulo(int value, int divisor) {
  const int remainder = value % divisor;
  return remainder < 0 ? remainder + divisor : remainder;
}

struct Point {
  std::int16_t x = 0;
  std::int16_t y = 0;
  bool operator==(const Point&) const = default;
};

struct Segment {
  std::int16_t x1 = 0;
  std::int16_t y1 = 0;
  std::int16_t x2 = 0;
  std::int16_t y2 = 0;
  bool operator==(const Segment&) const = default;
};

struct Rect {
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  bool operator==(const Rect&) const = default;
};

// Part of the ellipse inside a bounding box, from angle1 over the signed extent angle2.
struct ArcRec {
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::int16_t angle1 = 0;
  std::int16_t angle2 = 0;

  constexpr bool IsWhole() const { return angle2 >= kFullCircle || angle2 <= -kFullCircle; }
  constexpr int Extent() const { return std::clamp<int>(angle2, -kFullCircle, kFullCircle); }
  bool operator==(const ArcRec&) const = default;
};

// A position or a displacement that may leave the 16-bit range.
struct Offset {
  int x = 0;
  int y = 0;

  constexpr Offset operator+(Offset other) const { return {x + other.x, y + other.y}; }
  constexpr Offset operator-(Offset other) const { return {x - other.x, y - other.y}; }
  constexpr Offset operator-() const { return {-x, -y}; }
  bool operator==(const Offset&) const = default;
};

// The pixels x .. x + width - 1 of row y.
struct Span {
  int x = 0;
  int y = 0;
  int width = 0;
  bool operator==(const Span&) const = default;
};

// The pixels x1 <= x < x2, y1 <= y < y2.
struct BoxRec {
  std::int16_t x1 = 0;
  std::int16_t y1 = 0;
  std::int16_t x2 = 0;
  std::int16_t y2 = 0;

  constexpr int Width() const { return x2 - x1; }
  constexpr int Height() const { return y2 - y1; }
  constexpr bool HasArea() const { return x1 < x2 && y1 < y2; }
  constexpr bool Contains(int x, int y) const { return x >= x1 && x < x2 && y >= y1 && y < y2; }
  constexpr bool Contains(const BoxRec& box) const {
    return x1 <= box.x1 && x2 >= box.x2 && y1 <= box.y1 && y2 >= box.y2;
  }
  constexpr bool Overlaps(const BoxRec& box) const { return x2 > box.x1 && x1 < box.x2 && y2 > box.y1 && y1 < box.y2; }
  bool operator==(const BoxRec&) const = default;
};

// A box from its corners, cut to the coordinate range.
constexpr BoxRec MakeBox(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
  return {ClampCoordinate(x1), ClampCoordinate(y1), ClampCoordinate(x2), ClampCoordinate(y2)};
}

// A box from its corner and size, cut to the coordinate range.
constexpr BoxRec BoxAt(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) {
  return MakeBox(x, y, x + width, y + height);
}

constexpr BoxRec MoveBox(const BoxRec& box, Offset by) {
  return BoxAt(std::int64_t{box.x1} + by.x, std::int64_t{box.y1} + by.y, box.Width(), box.Height());
}

// The common part; it has no area when the boxes do not overlap.
constexpr BoxRec IntersectBoxes(const BoxRec& a, const BoxRec& b) {
  return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

constexpr BoxRec BoundingBox(const BoxRec& a, const BoxRec& b) {
  return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

constexpr Rect RectOf(const BoxRec& box) {
  return {box.x1, box.y1, static_cast<std::uint16_t>(std::max(box.Width(), 0)),
          static_cast<std::uint16_t>(std::max(box.Height(), 0))};
}

}  // namespace xserver
