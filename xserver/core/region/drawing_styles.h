// The protocol's enumerations that decide the shape of a figure. They live below the core because the scan converters
// need them too.
#pragma once

#include <cstdint>

namespace xserver {

enum class LineStyle : std::uint8_t { Solid, OnOffDash, DoubleDash };
enum class CapStyle : std::uint8_t { NotLast, Butt, Round, Projecting };
enum class JoinStyle : std::uint8_t { Miter, Round, Bevel };
enum class FillRule : std::uint8_t { EvenOdd, Winding };
enum class ArcMode : std::uint8_t { Chord, PieSlice };
enum class CoordMode : std::uint8_t { Origin, Previous };
enum class PolyShape : std::uint8_t { Complex, Nonconvex, Convex };

}  // namespace xserver
