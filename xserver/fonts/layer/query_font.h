// A font's information in the form that replies carry it.
#pragma once

#include <vector>

#include "xserver/core/protocol/font_requests.h"
#include "xserver/fonts/record/font.h"

namespace xserver {

FontInfoWire FontInfoToWire(const FontInfo& info);
std::vector<FontPropertyWire> FontPropertiesToWire(const FontInfo& info);

// A QueryFont reply and the two lists behind it.
struct FontDescription {
  QueryFontReply reply;
  std::vector<FontPropertyWire> properties;
  std::vector<CharInfoWire> charInfos;  // row by row
};

// With `charInfoCount` 0 the description has no character infos; otherwise one for each character cell.
FontDescription QueryFont(const FontRec& font, size_t charInfoCount);

}  // namespace xserver
