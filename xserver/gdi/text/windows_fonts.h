// Text drawn with Windows fonts: one Windows font for a font of a single row or of JIS characters, one for each row of
// 256 characters otherwise. Positions are in drawable coordinates, with y on the baseline; Windows draws from the top
// of the character cell, so y moves up by the font's maximum ascent.
#pragma once

#include "xserver/core/records/screen.h"
#include "xserver/gdi/text/text_characters.h"
#include "xserver/gdi/text/text_line.h"

namespace xserver {

// 8-bit text of a single-row font that keeps inside its cells: one ExtTextOut, or with a partial plane mask two blits
// from the scratch bitmap. `width` is that of the text.
void gdiDrawTextRun8(DrawableRec& drawable, GCRec& gc, int x, int y, std::span<const uint8_t> characters, bool image,
                     int width);
// 16-bit text of a font of several rows that keeps inside its cells, with a full plane mask: one ExtTextOut for each
// run of characters of one row.
void gdiDrawTextRun16(DrawableRec& drawable, GCRec& gc, int x, int y, const TextGlyphs& glyphs, bool image);
// Every other text in a Windows font: straight onto the drawable when it is a plain copy, otherwise into the scratch
// bitmap, which is then painted through the GC's fill.
void gdiDrawTextGeneral(DrawableRec& drawable, GCRec& gc, int x, int y, const TextGlyphs& glyphs, bool image);

// Renders 8-bit text of a single-row font at the bottom of the scratch bitmap, unless it is there already, and repeats
// its first scan line in as many rows above it as wanted (never beyond the top of the bitmap). False when the text is
// too long, or too large for the bitmap.
bool gdiPrepareTextStrip(ScreenRec& screen, FontRec& font, std::span<const uint8_t> characters, int rowsWanted);

// One line of a text batch: the top of its character cell, and which of the batch's characters it shows.
struct TextBatchItem {
  int16_t x;
  int16_t topY;
  uint16_t count;
  uint16_t offset;  // from the batch's first character
};

struct TextBatchLines {
  DrawableRec& drawable;
  GCRec& gc;
  bool image;
  std::span<const TextBatchItem> items;
  const uint8_t* firstText;
};

// Draws the lines of a text batch, which share a drawable, a GC and a terminal font of a single row, as the requests
// one by one would have drawn them.
void FlushTextBatch(const TextBatchLines& batch);

// Takes the font last used out of every device context, so that it can be deleted.
void gdiDeselectFont();
// The font services make the Windows font when text is first drawn with it, so realising does nothing.
bool gdiRealizeFont(ScreenRec& screen, FontRec& font);
bool gdiUnrealizeFont(ScreenRec& screen, FontRec& font);
// The monochrome bitmap as large as the work area, with its device context, that text is drawn into when it cannot be
// drawn directly. Made when the screen is; false when that fails.
bool gdiMakeTextScratch(ScreenRec& screen);
// When the screen closes.
void gdiFreeTextScratch();

}  // namespace xserver
