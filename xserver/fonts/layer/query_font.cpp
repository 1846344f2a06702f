/*
 * Puts a font's header, properties and character metrics into the form of the protocol. QueryFont
 * joins the two converters and, when character infos are wanted, appends them one row at a time.
 */
#include "xserver/fonts/layer/query_font.h"

#include "base/enums.h"
#include "xserver/core/resources/atoms.h"

namespace xserver {
namespace {

CharInfoWire ToWire(const CharMetrics& metrics) {
  return {metrics.leftBearing, metrics.rightBearing, metrics.width,
          metrics.ascent,      metrics.descent,      metrics.attributes};
}

// Asks for the metrics of a whole row in one call. With firstCol 32 and a ColumnCount of 95, the
// characters are 32 to 126 of that row.
void AppendRow(std::vector<CharInfoWire>& charInfos, const FontRec& font, unsigned row) {
  std::array<Char2B, kCharsPerRow> characters;
  for (unsigned column = 0; column < characters.size(); ++column) {
    characters[column] = {static_cast<uint8_t>(row), static_cast<uint8_t>(column)};
  }
  const auto text = BytesOfList(std::span(characters).subspan(font.info.firstCol, font.info.ColumnCount()));
  std::array<const CharMetrics*, kCharsPerRow> metrics;
  // Only the first `count` pointers are filled in; the rest of the array is uninitialised and must
  // not be read.
  const size_t count = font.GetMetrics(text, FontEncoding::TwoD16Bit, metrics.data());
  for (const CharMetrics* character : std::span(metrics).first(count)) charInfos.push_back(ToWire(*character));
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
    // A text value travels as its atom, a number as its 32 bits: -1 becomes 0xFFFFFFFF.
    properties.push_back({MakeAtom(name), text ? MakeAtom(*text) : static_cast<uint32_t>(value)});
  }
  return properties;
}

// `charInfoCount` switches the list on and sizes the reservation; the count in the reply is that
// of the infos really appended.
FontDescription QueryFont(const FontRec& font, size_t charInfoCount) {
  FontDescription description{{.info = FontInfoToWire(font.info)}, FontPropertiesToWire(font.info)};
  if (charInfoCount == 0) return description;
  description.charInfos.reserve(charInfoCount);
  for (unsigned row = font.info.firstRow; row <= font.info.lastRow; ++row) AppendRow(description.charInfos, font, row);
  description.reply.charInfoCount = static_cast<uint32_t>(description.charInfos.size());
  return description;
}

}  // namespace xserver
