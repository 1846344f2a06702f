// A font that came from a font server.
#pragma once

#include <string>

#include "xserver/fonts/element/font_path_element.h"
#include "xserver/fonts/protocol/server_glyphs.h"

namespace xserver {

struct ServerFont : FontRec {
  // Those who look glyphs up without a text request, as for a cursor, cannot sleep: the server waits in their place.
  size_t GetGlyphs(std::span<const uint8_t> text, FontEncoding encoding, const GlyphRec** out) override {
    if (element) element->LoadGlyphs(ServerClient(), *this, text, encoding);
    return FontRec::GetGlyphs(text, encoding, out);
  }

  fs::Id id = 0;
  unsigned generation = 0;  // of the connection on which the id is valid
  std::string requestedName;
  FontInfo reportedInfo;  // as the server gave it, to know the font again
  ServerGlyphs glyphs{*this};
};

}  // namespace xserver
