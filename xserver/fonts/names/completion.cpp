#include "xserver/fonts/names/completion.h"

#include <cmath>

#include "xserver/fonts/names/font_name.h"

namespace xserver {
namespace {

constexpr double kSmallestDivisor = 1e-20;
constexpr size_t kLongestRewrittenTarget = kMaxFontNameLength - 2;

SizeMatrix ScaleAxes(const SizeMatrix& m, double x, double y) { return {m[0] * x, m[1] * y, m[2] * x, m[3] * y}; }

SizeMatrix Multiply(const SizeMatrix& m, const SizeMatrix& s) {
  return {m[0] * s[0] + m[2] * s[1], m[1] * s[0] + m[3] * s[1], m[0] * s[2] + m[2] * s[3], m[1] * s[2] + m[3] * s[3]};
}

// The resolution at which the two sizes agree along an axis (0 horizontal, 1 vertical); 0 when there is none.
int ImpliedResolution(const FontScalableRec& values, size_t axis) {
  const double pixels = std::hypot(values.pixel.matrix[axis], values.pixel.matrix[axis + 2]);
  const double points = std::hypot(values.point.matrix[axis], values.point.matrix[axis + 2]);
  return points < kSmallestDivisor ? 0 : RoundToInt(kPointsPerInch * pixels / points);
}

bool CompleteResolution(FontScalableRec& values, const FontScalableRec& defaults, const XlfdContext& context) {
  int& x = values.xResolution;
  int& y = values.yResolution;
  if (values.pixel.Given() && values.point.Given()) {
    if (y <= 0) y = ImpliedResolution(values, 1);
    if (x <= 0) x = values.pixel.form == SizeForm::Scalar ? y : ImpliedResolution(values, 0);
  } else {
    if (x <= 0 && context.resolution) x = context.resolution->x;
    if (y <= 0 && context.resolution) y = context.resolution->y;
    if (x <= 0) x = defaults.xResolution;
    if (y <= 0) y = defaults.yResolution;
  }
  return x > 0 && y > 0;
}

bool TakeDefaultSize(FontScalableRec& values, const FontScalableRec& defaults, const XlfdContext& context) {
  const FontSize size =
      context.resolution ? FontSize::Scalar(context.resolution->pointSize / kTenthsPerPoint) : defaults.point;
  values.point.form = size.form;
  values.point.matrix = size.matrix;
  return size.Given();
}

bool SizesAgree(const SizeMatrix& given, const SizeMatrix& derived, double horizontalTolerance) {
  for (size_t i = 0; i < given.size(); ++i) {
    if (std::abs(given[i] - derived[i]) > (i == 0 ? horizontalTolerance : 1)) return false;
  }
  return true;
}

// Derives each size from the other, at the resolution that the values now hold.
bool CompleteSizes(FontScalableRec& values) {
  FontSize& pixel = values.pixel;
  FontSize& point = values.point;
  const double xPixelsPerPoint = values.xResolution / kPointsPerInch;
  const double yPixelsPerPoint = values.yResolution / kPointsPerInch;

  double horizontalTolerance = 1;
  if (pixel.form == SizeForm::Scalar) {
    horizontalTolerance = static_cast<double>(values.xResolution) / values.yResolution;
    pixel.form = SizeForm::NormalisedScalar;
    pixel.matrix[0] *= horizontalTolerance;
  }

  if (point.Given()) {
    const SizeMatrix derived = ScaleAxes(point.matrix, xPixelsPerPoint, yPixelsPerPoint);
    if (pixel.Given() && !SizesAgree(pixel.matrix, derived, horizontalTolerance)) return false;
    if (!pixel.IsMatrix() || point.IsMatrix()) {
      pixel.matrix = derived;
      pixel.form = point.IsMatrix() ? SizeForm::Matrix : SizeForm::NormalisedScalar;
      return true;
    }
  }

  const SizeMatrix& m = pixel.matrix;
  point.matrix = {m[0] / xPixelsPerPoint, m[1] / yPixelsPerPoint, m[2] / xPixelsPerPoint, m[3] / yPixelsPerPoint};
  point.form = pixel.IsMatrix() ? SizeForm::Matrix : SizeForm::Scalar;
  if (!point.IsMatrix()) {
    // A name holds whole tenths of a point, and the font must be the one that its name describes.
    point.matrix[0] = std::round(point.matrix[0] * kTenthsPerPoint) / kTenthsPerPoint;
    point.matrix[3] = std::round(point.matrix[3] * kTenthsPerPoint) / kTenthsPerPoint;
    pixel.matrix = ScaleAxes(point.matrix, xPixelsPerPoint, yPixelsPerPoint);
  }
  return true;
}

bool SuppliesNothing(const FontScalableRec& values) {
  return !values.pixel.Given() && !values.point.Given() && !values.HasWildcardSize() && !values.charSubset;
}

// The matrix by which an alias target transforms the requested size, when it names one and no other size.
std::optional<SizeMatrix> AliasTransform(const FontScalableRec& target) {
  if (target.pixel.IsMatrix() && !target.point.Given()) return target.pixel.matrix;
  if (target.point.IsMatrix() && !target.pixel.Given()) return target.point.matrix;
  return std::nullopt;
}

bool SameSize(const FontSize& instance, const FontSize& wanted) {
  return !wanted.Given() || (instance.form == wanted.form && instance.matrix == wanted.matrix);
}

}  // namespace

bool FontFileCompleteXLFD(FontScalableRec& values, const FontScalableRec& defaults, const XlfdContext& context) {
  if (!CompleteResolution(values, defaults, context)) return false;
  if (!values.pixel.Given() && !values.point.Given() && !TakeDefaultSize(values, defaults, context)) return false;
  if (!CompleteSizes(values)) return false;
  for (double& element : values.pixel.matrix) element = RoundXlfdValue(element);
  for (double& element : values.point.matrix) element = RoundXlfdValue(element);
  values.pixelSize = TruncateToInt(values.pixel.matrix[3]);
  values.pointSize = TruncateToInt(std::trunc(values.point.matrix[3]) * kTenthsPerPoint);
  return true;
}

std::string TransferValuesToAlias(std::string_view aliasName, std::string_view resolved, FontScalableRec values,
                                  const XlfdContext& context) {
  const std::string unchanged(resolved);
  if (resolved.size() > kLongestRewrittenTarget) return unchanged;
  const auto alias = ParseXlfdName(aliasName);
  if (!alias || !SuppliesNothing(*alias)) return unchanged;
  const auto target = ParseXlfdName(resolved);
  if (!target) return unchanged;

  if (const auto transform = AliasTransform(*target)) {
    if (!FontFileCompleteXLFD(values, values, context)) return unchanged;
    for (FontSize* size : {&values.pixel, &values.point}) {
      size->matrix = Multiply(size->matrix, *transform);
      size->form = SizeForm::Matrix;
    }
  }
  return XlfdWithValues(resolved, values, context.rangeList).value_or(unchanged);
}

bool MatchScalable(const FontScalableRec& instance, const FontScalableRec& wanted) {
  const bool sameWidth =
      instance.averageWidth == wanted.averageWidth || instance.averageWidth == 0 || wanted.averageWidth == 0;
  return instance.xResolution == wanted.xResolution && instance.yResolution == wanted.yResolution && sameWidth &&
         SameSize(instance.pixel, wanted.pixel) && SameSize(instance.point, wanted.point) &&
         (instance.ranges.empty() || instance.ranges == wanted.ranges);
}

}  // namespace xserver
