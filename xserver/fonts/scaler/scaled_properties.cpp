/*
 * Builds the property list of a scaled font in two steps. NameProperties first derives a fixed set
 * from the new name, the completed values and the source's ascent and descent.
 * ComputeScaledProperties then goes through the source's own properties and, by three name lists,
 * scales them horizontally, scales them vertically or copies them. A property on none of the lists
 * is dropped, which also keeps the source's old PIXEL_SIZE or FONT from appearing beside the new
 * one.
 */
#include "xserver/fonts/scaler/scaled_properties.h"

#include <algorithm>

namespace xserver {
namespace {

// The name gives 20 entries, which leaves room for 24 scaled properties with their RAW_ partners.
constexpr size_t kMaxScaledProperties = 68;

constexpr std::string_view kHorizontalProperties[] = {
    "MIN_SPACE",           "NORM_SPACE", "MAX_SPACE",    "END_SPACE",     "AVG_CAPITAL_WIDTH",
    "AVG_LOWERCASE_WIDTH", "QUAD_WIDTH", "FIGURE_WIDTH", "SUPERSCRIPT_X", "SUBSCRIPT_X"};
constexpr std::string_view kVerticalProperties[] = {"SUPERSCRIPT_Y",       "SUBSCRIPT_Y",      "SUPERSCRIPT_SIZE",
                                                    "SUBSCRIPT_SIZE",      "SMALL_CAP_SIZE",   "UNDERLINE_POSITION",
                                                    "UNDERLINE_THICKNESS", "STRIKEOUT_ASCENT", "STRIKEOUT_DESCENT",
                                                    "CAP_HEIGHT",          "X_HEIGHT"};
// Angles and relative weights do not depend on the size.
constexpr std::string_view kUnchangedProperties[] = {"ITALIC_ANGLE", "RELATIVE_SETWIDTH", "RELATIVE_WEIGHT", "WEIGHT",
                                                     "DESTINATION"};

std::vector<FontProperty> NameProperties(const FontInfo& source, std::string_view name, const FontScalableRec& values,
                                         const ScaleFactors& factors, int rawAverageWidth) {
  const auto fields = SplitAtDashes(name);
  // A name with too few fields yields its last field again instead of a read past the end.
  const auto field = [&](xlfd::Field index) { return fields[std::min<size_t>(index, fields.size() - 1)]; };
  const std::string_view encoding = field(xlfd::kEncoding);
  return {
      FontProperty::String("FOUNDRY", field(xlfd::kFoundry)),
      FontProperty::String("FAMILY_NAME", field(xlfd::kFamily)),
      FontProperty::String("WEIGHT_NAME", field(xlfd::kWeight)),
      FontProperty::String("SLANT", field(xlfd::kSlant)),
      FontProperty::String("SETWIDTH_NAME", field(xlfd::kSetwidth)),
      FontProperty::String("ADD_STYLE_NAME", field(xlfd::kAddStyle)),
      FontProperty::Integer("PIXEL_SIZE", RoundToInt(values.pixel.matrix[3])),
      FontProperty::Integer("POINT_SIZE", RoundToInt(values.point.matrix[3] * kTenthsPerPoint)),
      FontProperty::Integer("RESOLUTION_X", values.xResolution),
      FontProperty::Integer("RESOLUTION_Y", values.yResolution),
      FontProperty::String("SPACING", field(xlfd::kSpacing)),
      FontProperty::Integer("AVERAGE_WIDTH", values.averageWidth),
      FontProperty::String("CHARSET_REGISTRY", field(xlfd::kRegistry)),
      FontProperty::String("CHARSET_ENCODING", encoding.substr(0, encoding.find('['))),
      FontProperty::String("FONT", name),
      FontProperty::Integer("RAW_ASCENT", TruncateToInt(factors.sdy * source.fontAscent)),
      FontProperty::Integer("RAW_DESCENT", TruncateToInt(factors.sdy * source.fontDescent)),
      FontProperty::Integer("RAW_PIXELSIZE", kRawPixelSize),
      FontProperty::Integer("RAW_POINTSIZE", RoundToInt(kRawPixelSize * kPointsPerInch / values.yResolution)),
      FontProperty::Integer("RAW_AVERAGE_WIDTH", rawAverageWidth),
  };
}

bool IsAmong(std::span<const std::string_view> names, const FontProperty& property) {
  return std::ranges::find(names, property.name) != names.end();
}

}  // namespace

std::vector<FontProperty> ComputeScaledProperties(const FontInfo& source, std::string_view name,
                                                  const FontScalableRec& values, const ScaleFactors& factors,
                                                  int rawAverageWidth) {
  std::vector<FontProperty> properties = NameProperties(source, name, values, factors, rawAverageWidth);
  const auto addScaled = [&](const FontProperty& property, double factor, double rawFactor) {
    properties.push_back(FontProperty::Integer(property.name, RoundToInt(property.value * factor)));
    // Computed from the source value, so that the rounding of the scaled one does not carry over.
    // A QUAD_WIDTH of 7 in an 8-pixel font doubled to 16 gives 14, and 7 * 125 = 875 as
    // RAW_QUAD_WIDTH.
    properties.push_back(FontProperty::Integer("RAW_" + property.name, RoundToInt(property.value * rawFactor)));
  };
  for (const FontProperty& property : source.properties) {
    // Checks for two free places before looking at the property, so a pair is never split at the
    // limit. The lists share no name, so no property adds more than two.
    if (properties.size() + 2 > kMaxScaledProperties) break;
    if (IsAmong(kHorizontalProperties, property)) addScaled(property, factors.dx, factors.sdx);
    if (IsAmong(kVerticalProperties, property)) addScaled(property, factors.dy, factors.sdy);
    if (IsAmong(kUnchangedProperties, property)) properties.push_back(property);
  }
  return properties;
}

}  // namespace xserver
