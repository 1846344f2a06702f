// Fills boxes with a colour, a tile or a stipple. Every figure that GDI does not draw itself ends up here.
// Boxes and pattern origins are in screen coordinates.
#pragma once

#include <optional>

#include "xserver/gdi/device/drawable_dc.h"
#include "xserver/gdi/device/passes.h"

namespace xserver {

// Whether every pixel gets the foreground.
bool FillsSolidly(const GCRec& gc);

// `gdiTileOffset`: where a coordinate falls within a pattern of `size` that starts at `phase`; never negative.
constexpr int gdiTileOffset(int value, int phase, int size) { return Modulo(value - phase, size); }

// The GC's tile or stipple.
struct PatternFill {
  PixmapRec* pattern = nullptr;
  Offset origin;
  Passes passes;
  bool brushAllowed = true;  // else it is always copied
  bool inverted = false;     // drawn with the inverted tables: its clear bits count as set ones

  static PatternFill Of(const DrawableRec& drawable, const GCRec& gc);
  static PatternFill Tile(PixmapRec& tile, Offset origin, GX function = GX::Copy);

  DWORD PatternRop(GX function) const { return inverted ? InvertedPatternRop(function) : RopsOf(function).pattern; }
  DWORD SourceRop(GX function) const { return inverted ? InvertedSourceRop(function) : RopsOf(function).source; }

  // False when the pattern cannot be a brush.
  bool SelectBrush(const DrawableDC& dc) const;
  // Else a brush of an expanded copy of the pattern, made to cover the box (screen coordinates), when one can be had.
  bool SelectExpandedBrush(const DrawableDC& dc, const BoxRec& box) const;
};

// Has monochrome sources and brushes drawn in the pass's colours.
void SetPassColors(const DrawableDC& dc, const Pass& pass);
// Selects a brush of the pass's colour, if the pass needs one. False when none can be made.
bool SelectPassBrush(const DrawableDC& dc, GCRec& gc, const Pass& pass);
// Makes the brushes of every pass before any is drawn: half of a two-pass operation would leave wrong colours, so
// when one cannot be made nothing is drawn. The GC's brush cache keeps them for the passes.
bool PassBrushesMade(GCRec& gc, const Passes& passes);
// The operation that copies a source through the GC's function and plane mask; selects the brush that it needs.
// None when that brush cannot be made: the copy would reach every plane.
std::optional<DWORD> SelectSourceRop(const DrawableDC& dc, GCRec& gc);

// The GC supplies the brushes.
void FillSolid(const DrawableDC& dc, GCRec& gc, const Passes& passes, std::span<const BoxRec> boxes);
// A pattern that has to be expanded gets a copy of at least `copySize` where that is given, else of the largest box.
void FillPattern(const DrawableDC& dc, const PatternFill& fill, std::span<const BoxRec> boxes,
                 std::optional<Offset> copySize = {});
// With the GC's fill style.
void FillBoxes(const DrawableDC& dc, GCRec& gc, std::span<const BoxRec> boxes, std::optional<Offset> copySize = {});
// Whether a tile or stipple of the GC may be a brush where the drawing asks for a small origin.
bool HasSmallPatternOrigin(const GCRec& gc);
// The same for spans, which take a tile or stipple as a brush only while the GC's pattern origin is small.
void FillSpanBoxes(const DrawableDC& dc, GCRec& gc, std::span<const BoxRec> boxes, std::optional<Offset> copySize = {});

// Remembers where a window was last drawn on, as the likely place of a text cursor.
void gdiNoteWindowDrawing(DrawableRec& drawable, const GCRec& gc, int x, int y, int width, int height);

}  // namespace xserver
