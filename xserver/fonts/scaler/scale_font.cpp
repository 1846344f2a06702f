/*
 * Makes a new bitmap font by transforming the glyphs of an existing one. A forward matrix, built
 * from the wanted size and the scale factors, gives the new metrics; its inverse lets ScaleBitmap
 * find the source pixel for a new one. FontScaler settles the character range first, then the
 * metrics, then allocates the bitmaps, whose size depends on those metrics, and draws them.
 * Bounds, name and properties come last. When the matrix, range, metrics or allocation fails, the
 * result is null.
 */
#include "xserver/fonts/scaler/scale_font.h"

#include <algorithm>
#include <cmath>

#include "xserver/fonts/record/bitmap_font.h"
#include "xserver/fonts/scaler/scale_bitmap.h"
#include "xserver/fonts/scaler/scaled_properties.h"

namespace xserver {
namespace {

constexpr int kTenthsPerPixel = 10;

// Keeps a product that should be whole, such as 11 x (26 / 13), from falling to the number below.
constexpr double kRoundingSlack = 1e-9;

struct Transform {
  SizeMatrix forward;
  SizeMatrix inverse;
};

// Reduces both rows of `size` to unit length, so that they give the direction alone and the
// factors give the scale. {12, 0, 0, 12} with factors of 0.5 becomes {0.5, 0, 0, 0.5}, with
// determinant 0.25 and inverse {2, 0, 0, 2}.
std::optional<Transform> ComputeXformMatrix(const SizeMatrix& size, const ScaleFactors& factors) {
  const double width = std::hypot(size[0], size[1]);
  const double height = std::hypot(size[2], size[3]);
  if (width < kNearlyZero || height < kNearlyZero) return std::nullopt;
  const SizeMatrix m = {size[0] / width * factors.dx, size[1] / width * factors.dx, size[2] / height * factors.dy,
                        size[3] / height * factors.dy};
  const double determinant = m[0] * m[3] - m[2] * m[1];
  // Written as a negated comparison so that a NaN determinant is refused too.
  if (!(std::abs(determinant) >= kNearlyZero)) return std::nullopt;
  return Transform{m, {m[3] / determinant, -m[1] / determinant, -m[2] / determinant, m[0] / determinant}};
}

// Leaves room for the one pixel that an empty box may be given.
bool FitMetrics(std::initializer_list<double> values) {
  return std::ranges::all_of(values, [](double value) { return std::abs(value) < INT16_MAX; });
}

std::optional<CharMetrics> ScaleMetrics(const CharMetrics& source, const SizeMatrix& m, double sdx) {
  const double left = source.leftBearing;
  const double right = source.rightBearing;
  const double top = source.ascent;
  const double bottom = -source.descent;
  // Rotation can bring any corner to the edge, so the new box spans the extremes of all four.
  const auto extremes = [&](double alongX, double alongY) {
    return std::minmax({alongX * left + alongY * top, alongX * left + alongY * bottom, alongX * right + alongY * top,
                        alongX * right + alongY * bottom});
  };
  const auto [minX, maxX] = extremes(m[0], m[2]);
  const auto [minY, maxY] = extremes(m[1], m[3]);
  const double width = source.width * m[0];
  if (!FitMetrics({minX, maxX + 1, minY, maxY + 1, width})) return std::nullopt;

  // At half size, bearings 1 and 6, ascent 9 and descent 2 become floor(0.5) = 0, 3, floor(4.5 +
  // 0.5) = 5 and 1. `attributes` carries the raw width to AverageScalableWidth.
  CharMetrics scaled{.leftBearing = static_cast<int16_t>(std::floor(minX + kRoundingSlack)),
                     .rightBearing = static_cast<int16_t>(std::floor(maxX + 0.5)),
                     .width = static_cast<int16_t>(RoundToInt(width)),
                     .ascent = static_cast<int16_t>(std::floor(maxY + 0.5)),
                     .descent = static_cast<int16_t>(std::ceil(-minY - kRoundingSlack)),
                     .attributes = static_cast<uint16_t>(RoundToInt(source.width * sdx))};
  // A character that shrank to nothing must still exist.
  if (scaled.width == 0 && scaled.BoxWidth() == 0) ++scaled.rightBearing;
  // A character with an advance, such as a space, may keep its empty box, as its metrics are not
  // all zero.
  if (scaled.width == 0 && scaled.BoxHeight() == 0) ++scaled.ascent;
  return scaled;
}

// Narrows the font to a rectangle of rows and columns around the ranges; a range that crosses rows
// keeps all the font's columns. Ranges 65-70 and 80-90 in row 0 leave at most columns 65 to 90,
// and IsWanted later drops the gap.
bool CutToRanges(FontInfo& info, const std::vector<CharRange>& ranges) {
  if (ranges.empty()) return true;
  int firstCol = kCharsPerRow;
  int lastCol = 0;
  for (const auto& [first, last] : ranges) {
    const bool oneRow = first / kCharsPerRow == last / kCharsPerRow;
    firstCol = std::min(firstCol, oneRow ? first % kCharsPerRow : info.firstCol);
    lastCol = std::max(lastCol, oneRow ? last % kCharsPerRow : info.lastCol);
  }
  info.firstCol = static_cast<uint16_t>(std::max<int>(info.firstCol, firstCol));
  info.lastCol = static_cast<uint16_t>(std::min<int>(info.lastCol, lastCol));
  // Rows come from the first and last range alone, so the list must be in ascending order.
  info.firstRow = static_cast<uint16_t>(std::max<int>(info.firstRow, ranges.front().first / kCharsPerRow));
  info.lastRow = static_cast<uint16_t>(std::min<int>(info.lastRow, ranges.back().last / kCharsPerRow));
  info.allExist = false;
  return info.HasValidRange();
}

bool IsWanted(const std::vector<CharRange>& ranges, unsigned code) {
  return ranges.empty() ||
         std::ranges::any_of(ranges, [code](CharRange range) { return code >= range.first && code <= range.last; });
}

// Scale must succeed before AverageScalableWidth is called, which reads the pairs that it
// collects. The constructor's arguments are kept by reference and must outlive the scaler.
class FontScaler {
 public:
  FontScaler(const FontRec& source, FontRec& font, const Transform& transform, const ScaleFactors& factors)
      : source_(source), font_(font), transform_(transform), factors_(factors) {}

  bool Scale(const std::vector<CharRange>& ranges) {
    font_.format = source_.format;
    font_.info = source_.info;
    if (!ScaleInfo(ranges) || !ScaleAllMetrics(ranges)) return false;
    if (!AllocateGlyphBitmaps(font_.bitmap, font_.format.glyphPad)) return false;
    for (const auto& [from, to] : pairs_) {
      ScaleBitmap(font_.format, *from, to->metrics, WritableGlyphBits(font_.bitmap, *to, font_.format.glyphPad),
                  transform_.inverse, factors_);
    }
    ComputeBitmapFontBounds(font_);
    ComputeBitmapFontInkBounds(font_);
    ComputeFontAccelerators(font_.info);
    FindDefaultGlyph(font_);
    return true;
  }

  // In tenths of a pixel at kRawPixelSize.
  int AverageScalableWidth() const {
    const auto count = static_cast<int64_t>(pairs_.size());
    int64_t sum = 0;
    int64_t direction = 0;
    for (const auto& [from, to] : pairs_) {
      sum += std::abs(static_cast<int16_t>(to->metrics.attributes));
      direction += from->metrics.width;
    }
    // Half the count is added to round to nearest: 500, 501 and 501 give (1 + 15020) / 3 = 5007. A
    // font without glyphs gives 0.
    const auto average = static_cast<int>(count == 0 ? 0 : (count / 2 + kTenthsPerPixel * sum) / count);
    return direction < 0 ? -average : average;
  }

 private:
  bool ScaleInfo(const std::vector<CharRange>& ranges) {
    FontInfo& info = font_.info;
    const double ascent = info.fontAscent * transform_.forward[3];
    const double descent = info.fontDescent * transform_.forward[3];
    if (!FitMetrics({ascent, descent}) || !CutToRanges(info, ranges)) return false;
    // The slack pushes the value away from zero before the cast cuts its fraction off, so
    // 25.9999999999 becomes 26.
    info.fontAscent = static_cast<int16_t>(ascent + std::copysign(kRoundingSlack, ascent));
    info.fontDescent = static_cast<int16_t>(descent + std::copysign(kRoundingSlack, descent));
    info.anamorphic = factors_.dx != factors_.dy;
    info.cachable = true;
    info.inkMetrics = false;
    font_.singleRow = info.firstRow == info.lastRow;
    return true;
  }

  bool ScaleAllMetrics(const std::vector<CharRange>& ranges) {
    const FontInfo& info = font_.info;
    BitmapFontPrivate& bitmap = font_.bitmap;
    bitmap.glyphs.reserve(info.CellCount());  // so that the glyphs stay where they are
    for (unsigned row = info.firstRow; row <= info.lastRow; ++row) {
      for (unsigned column = info.firstCol; column <= info.lastCol; ++column) {
        const GlyphRec* from = source_.GlyphAt(row, column);
        // Each cell in the range gets an entry, null for a missing or unwanted glyph, so that an
        // entry's position follows from its row and column.
        bitmap.encoding.push_back(nullptr);
        if (!from || from->metrics.AllZero() || !IsWanted(ranges, row * kCharsPerRow + column)) continue;
        const auto metrics = ScaleMetrics(from->metrics, transform_.forward, factors_.sdx);
        if (!metrics) return false;
        bitmap.encoding.back() = &bitmap.glyphs.emplace_back(GlyphRec{*metrics});
        pairs_.push_back({from, bitmap.encoding.back()});
      }
    }
    return true;
  }

  struct GlyphPair {
    const GlyphRec* from;
    const GlyphRec* to;
  };

  const FontRec& source_;
  FontRec& font_;
  const Transform& transform_;
  const ScaleFactors& factors_;
  std::vector<GlyphPair> pairs_;
};

}  // namespace

std::unique_ptr<FontRec> ScaleFont(const FontRec& original, const ScaleSource& source, FontScalableRec& values,
                                   RangeList rangeList) {
  const auto transform = ComputeXformMatrix(values.pixel.matrix, source.factors);
  if (!transform) return nullptr;
  auto font = std::make_unique<FontRec>();
  FontScaler scaler(original, *font, *transform, source.factors);
  if (!scaler.Scale(values.ranges)) return nullptr;

  FontInfo& info = font->info;
  const int rawWidth = scaler.AverageScalableWidth();
  // A constant width of 7 pixels gives 70. Otherwise the raw average is brought from kRawPixelSize
  // to matrix[0], so 5000 at half that size gives 2500. This must be set before the name and the
  // properties are built from `values`.
  values.averageWidth = info.constantWidth ? info.maxBounds.width * kTenthsPerPixel
                                           : RoundToInt(rawWidth * values.pixel.matrix[0] / kRawPixelSize);

  // The copy keeps the remaining factors, while dx and dy become the matrix's diagonal, which
  // differs from them when the font is rotated.
  ScaleFactors multipliers = source.factors;
  multipliers.dx = transform->forward[0];
  multipliers.dy = transform->forward[3];
  const std::string name = XlfdWithValues(source.bitmap->name, values, rangeList).value_or(source.bitmap->name);
  info.properties = ComputeScaledProperties(original.info, name, values, multipliers, rawWidth);
  return font;
}

}  // namespace xserver
