// A font that came from a font server.
#pragma once

#include <string>

#include "xserver/fonts/element/font_path_element.h"
#include "xserver/fonts/protocol/server_glyphs.h"

namespace xserver {

struct ServerFont : FontRec {
  // Those who look glyphs up without a text request, as for a cursor, cannot sleep: the server waits in their place,
  // and fetches every glyph still missing. When the font server is lost meanwhile there are no glyphs.
  size_t GetGlyphs(std::span<const uint8_t> text, FontEncoding encoding, const GlyphRec** out) override {
    if (element && !glyphs.MissingRanges(text, encoding).empty() &&
        element->LoadGlyphRanges(ServerClient(), *this, {}) != FontStatus::Successful) {
      return 0;
    }
    return FontRec::GetGlyphs(text, encoding, out);
  }

  fs::Id id = 0;
  unsigned generation = 0;  // of the connection on which the id is valid
  std::string requestedName;
  FontInfo reportedInfo;  // as the server gave it, to know the font again
  ServerGlyphs glyphs{*this};
};

}  // namespace xserver
