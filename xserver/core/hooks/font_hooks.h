// What the core needs of the font services, which fill the table.
#pragma once

#include <optional>
#include <string_view>

#include "xserver/core/protocol/types.h"
#include "xserver/core/support/hook.h"

namespace xserver {

struct ClientRec;
struct FontRec;

// A glyph's box about its origin on the baseline.
struct GlyphBox {
  int leftBearing = 0;
  int rightBearing = 0;
  int ascent = 0;
  int descent = 0;
};

struct FontHooks {
  // Each generation, in the order of the calls.
  Hook<void()> InitFonts;
  Hook<void()> RemoveTempFontFiles;
  Hook<void()> FreeHeldFonts;
  Hook<void()> FreeFonts;

  Hook<void(FontRec&)> RetainFont;
  Hook<void(FontRec&, XID)> CloseFont;  // drops one reference; also deletes a font resource
  // Adds the font resource, or sends the client an error later. For the server client it loads the
  // whole font before it returns.
  Hook<Status(ClientRec&, XID id, std::string_view name)> OpenFont{BadName};
  Hook<void(ClientRec&)> DeleteClientFontStuff;
  // The box of one character; none when the font has no glyph for it.
  Hook<std::optional<GlyphBox>(FontRec&, Char2B)> GlyphBoxOf;
};

inline FontHooks fontHooks;

}  // namespace xserver
