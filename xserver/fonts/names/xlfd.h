// Names in the X Logical Font Description convention: reading their sizes, matrices and character ranges, and
// writing other values into them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xserver {

// Positions in what SplitAtDashes makes of a name.
namespace xlfd {
enum Field : size_t {
  kFoundry = 1,
  kFamily,
  kWeight,
  kSlant,
  kSetwidth,
  kAddStyle,
  kPixelSize,
  kPointSize,
  kResolutionX,
  kResolutionY,
  kSpacing,
  kAverageWidth,
  kRegistry,
  kEncoding,
  kFieldCount,
};
}  // namespace xlfd

// Element 0 is the horizontal size and element 3 the vertical one.
using SizeMatrix = std::array<double, 4>;

enum class SizeForm : uint8_t {
  None = 0,
  Scalar = 1,
  Matrix = 2,
  NormalisedScalar = 3,  // pixel sizes only: element 0 allows for unequal resolutions
};

struct FontSize {
  SizeForm form = SizeForm::None;
  bool wildcard = false;  // the name said "*"
  SizeMatrix matrix{};    // in pixels, or in whole points

  static FontSize Scalar(double size) { return {SizeForm::Scalar, false, {size, 0, 0, size}}; }
  bool Given() const { return form != SizeForm::None; }
  bool IsMatrix() const { return form == SizeForm::Matrix; }
};

// Inclusive character codes, the row in the high byte.
struct CharRange {
  uint16_t first = 0;
  uint16_t last = 0;

  bool operator==(const CharRange&) const = default;
};

inline constexpr int kWildcardValue = -1;  // a resolution or average width given as "*"
inline constexpr double kTenthsPerPoint = 10;
inline constexpr double kPointsPerInch = 72.27;

struct FontScalableRec {
  FontSize pixel;
  FontSize point;
  bool charSubset = false;
  int pixelSize = 0;
  int pointSize = 0;  // tenths of a point
  int xResolution = 0;
  int yResolution = 0;
  int averageWidth = 0;  // tenths of a pixel
  std::string xlfdName;
  std::vector<CharRange> ranges;

  bool HasMatrix() const { return pixel.IsMatrix() || point.IsMatrix(); }
  bool HasWildcardSize() const { return pixel.wildcard || point.wildcard; }
};

// The values of a name or pattern with exactly 14 fields. The ranges are left to ParseCharRanges.
std::optional<FontScalableRec> ParseXlfdName(std::string_view name);

// The pattern that finds the name's size-free entries: sizes and average width 0, any resolution, no ranges.
std::optional<std::string> XlfdZeroForm(std::string_view name);

enum class RangeList { Append, Omit };

// The name with every value that `values` supplies in place of its own.
std::optional<std::string> XlfdWithValues(std::string_view name, const FontScalableRec& values, RangeList rangeList);

// The list "[65_90 0x100]" behind the last field, sorted and merged; empty when there is none or it is malformed.
std::vector<CharRange> ParseCharRanges(std::string_view name);

// Whether the text can stand as one field of a name: no control character, no dash (which separates the fields), no
// wildcard "*" or "?", and no comma or quote (which lists of names use). Bytes above 0x7F pass, because faces of
// multi-byte code pages are named in them, and none of the refused characters is part of a multi-byte character.
bool IsXlfdFieldValue(std::string_view text);

// Rounds to the three significant digits that a name can carry.
double RoundXlfdValue(double value);

// Conversions that saturate, since clients choose these values.
int TruncateToInt(double value);
int RoundToInt(double value);  // half away from zero

}  // namespace xserver
