/*
 * Ties the font code to the server core by filling tables of function pointers, through which the
 * core starts, uses and ends the font services. InitFonts and FreeFonts are the two ends of a
 * generation: the kinds of font path element registered by the one are forgotten by the other.
 */
#include "xserver/fonts/font_services.h"

#include "xserver/core/hooks/font_hooks.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/protocol/wire.h"
#include "xserver/core/resources/resources.h"
#include "xserver/fonts/conversion/font_cache.h"
#include "xserver/fonts/element/font_lifetime.h"
#include "xserver/fonts/element/font_path_kinds.h"
#include "xserver/fonts/layer/default_font_servers.h"
#include "xserver/fonts/layer/font_path.h"
#include "xserver/fonts/layer/font_requests.h"
#include "xserver/fonts/layer/font_settings.h"
#include "xserver/fonts/layer/open_font.h"
#include "xserver/fonts/local/directory_element.h"
#include "xserver/fonts/record/font.h"
#include "xserver/fonts/remote/font_server_element.h"

namespace xserver {
namespace {

// The order of the kinds gives their numbers.
void InitFonts() {
  SetDeleteFunction(kFontResource, CloseFont);
  FontFileRegisterFpeFunctions();
  FsRegisterFpeFunctions();
}

std::optional<GlyphBox> GlyphBoxOf(FontRec& font, Char2B code) {
  const GlyphRec* found = nullptr;
  // Both tests come before `found` is read: the code must have a cell in the font, and GetGlyphs
  // must have delivered a glyph for it.
  if (!font.info.CellIndex(code.row, code.column) || font.GetGlyphs(BytesOf(code), font.WideEncoding(), &found) == 0)
    return std::nullopt;
  const CharMetrics& metrics = found->metrics;
  return GlyphBox{metrics.leftBearing, metrics.rightBearing, metrics.ascent, metrics.descent};
}

void FreeFonts() {
  // The path goes before the kinds, because its elements were made by them.
  fontNameCache.Clear();
  FreeFontPath();
  FreeFPEFunctions();
  FreeFontPathNames();
}

}  // namespace

void InstallFontServices() {
  fontHooks.InitFonts = InitFonts;
  fontHooks.RemoveTempFontFiles = RemoveTempFontFiles;
  fontHooks.FreeHeldFonts = FreeHeldFonts;
  fontHooks.FreeFonts = FreeFonts;
  fontHooks.RetainFont = RetainFont;
  fontHooks.CloseFont = CloseFont;
  fontHooks.OpenFont = OpenFont;
  fontHooks.DeleteClientFontStuff = DeleteClientFontStuff;
  fontHooks.GlyphBoxOf = GlyphBoxOf;
  frontendHooks.ApplyFontSettings = ApplyFontSettings;
  RegisterFontRequests();
}

}  // namespace xserver
