#include "xserver/fonts/layer/query_font.h"

#include "base/enums.h"
#include "xserver/core/resources/atoms.h"

namespace xserver {
namespace {

CharInfoWire ToWire(const CharMetrics& metrics) {
  return {metrics.leftBearing, metrics.rightBearing, metrics.width,
          metrics.ascent,      metrics.descent,      metrics.attributes};
}

bool HasUniformInk(const FontInfo& info) {
  CharMetrics smallest = info.inkMinBounds;
  smallest.attributes = info.inkMaxBounds.attributes;
  return smallest == info.inkMaxBounds;
}

}  // namespace

FontInfoWire FontInfoToWire(const FontInfo& info) {
  return {.minBounds = ToWire(info.inkMinBounds),
          .maxBounds = ToWire(info.inkMaxBounds),
          .minCharOrByte2 = info.firstCol,
          .maxCharOrByte2 = info.lastCol,
          .defaultChar = info.defaultChar,
          .propertyCount = static_cast<uint16_t>(info.properties.size()),
          .drawDirection = base::ToNumber(info.drawDirection),
          .minByte1 = static_cast<uint8_t>(info.firstRow),
          .maxByte1 = static_cast<uint8_t>(info.lastRow),
          .allCharsExist = info.allExist,
          .fontAscent = info.fontAscent,
          .fontDescent = info.fontDescent};
}

std::vector<FontPropertyWire> FontPropertiesToWire(const FontInfo& info) {
  std::vector<FontPropertyWire> properties;
  properties.reserve(info.properties.size());
  for (const auto& [name, value, text] : info.properties) {
    properties.push_back({MakeAtom(name), text ? MakeAtom(*text) : static_cast<uint32_t>(value)});
  }
  return properties;
}

FontDescription QueryFont(const FontRec& font) {
  FontDescription description{{.info = FontInfoToWire(font.info)}, FontPropertiesToWire(font.info)};
  if (HasUniformInk(font.info)) return description;
  description.charInfos.reserve(font.bitmap.encoding.size());
  for (const GlyphRec* glyph : font.bitmap.encoding) {
    description.charInfos.push_back(glyph ? ToWire(font.InkMetrics(*glyph)) : CharInfoWire{});
  }
  description.reply.charInfoCount = static_cast<uint32_t>(description.charInfos.size());
  return description;
}

}  // namespace xserver
