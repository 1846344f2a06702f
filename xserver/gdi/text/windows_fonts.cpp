#include "xserver/gdi/text/windows_fonts.h"

#include "xserver/core/settings/settings.h"
#include "xserver/fonts/windows/row_fonts.h"
#include "xserver/gdi/color/pixel_colors.h"
#include "xserver/gdi/device/native_regions.h"
#include "xserver/gdi/display/display_metrics.h"
#include "xserver/gdi/drawing/fills.h"
#include "xserver/gdi/drawing/masks.h"
#include "xserver/gdi/gc/gc_private.h"
#include "xserver/gdi/pixmaps/pixmaps.h"

namespace xserver {
namespace {

// The longest run of one row that is given to Windows at once, and the longest text that the strip cache holds.
constexpr size_t kLongestRun = 1024;

std::optional<GdiObject> selectedFont;
PixmapRef scratch;

// The text strip: a line last drawn in the scratch bitmap, black on white with its cell top at `top`, which repeated
// lines are copied from. A terminal that scrolls writes the same line again and again.
struct TextStrip {
  const FontRec* font = nullptr;
  std::vector<uint8_t> characters;
  int width = 0;
  int height = 0;
  int top = 0;
  int rowsRepeated = 0;  // above the strip, that repeat its first scan line
};
std::optional<TextStrip> textStrip;

PixmapRef NewScratch(ScreenRec& screen) {
  const BoxRec& area = Display().workArea;
  return gdiCreatePixmap(screen, area.Width(), area.Height(), 1);
}

// Null when it cannot be made again.
PixmapRec* Scratch() {
  if (!scratch) {
    textStrip.reset();
    scratch = NewScratch(TheScreen());
  }
  return scratch.get();
}

// For a use of the scratch bitmap other than the strip.
PixmapRec* ScratchForMask() {
  textStrip.reset();
  return Scratch();
}

bool SelectFont(const DrawableDC& dc, HFONT font) {
  if (!font) return false;
  if (!selectedFont || selectedFont->Handle() != font) selectedFont.emplace(font, GdiObject::Ownership::Borrowed);
  return dc->SelectFont(*selectedFont);
}

int Ascent(const FontRec& font) { return font.info.maxBounds.ascent; }
int CellHeight(const FontRec& font) { return font.info.maxBounds.BoxHeight(); }

void TextOut(const DrawableDC& dc, Offset at, UINT options, const RECT* box, const char* bytes, size_t count,
             const int* advances = nullptr) {
  ExtTextOutA(dc.Handle(), at.x, at.y, options, box, bytes, static_cast<UINT>(count), advances);
}

// The background of image text, in drawable coordinates; a negative width reaches left.
BoxRec ImageBackground(const FontRec& font, int x, int y, int width) {
  return BoxAt(x + std::min(width, 0), y - font.info.fontAscent, std::abs(width),
               font.info.fontAscent + font.info.fontDescent);
}

BoxRec OnScreen(const DrawableRec& drawable, const BoxRec& box) { return MoveBox(box, {drawable.x, drawable.y}); }

// A monochrome source drawn into a drawable: its black bits take the text colour, its white bits the background.
void BlitMonochrome(const DrawableDC& dc, const BoxRec& box, const DrawableDC& source, Offset from, COLORREF text,
                    COLORREF background, DWORD rop) {
  dc->SetTextColor(text);
  dc->SetBackgroundColor(background);
  dc.BitBlt(box, source, from, rop);
}

// Draws 8-bit text of a single-row font black on white into the scratch bitmap, with the top left corner of the text's
// cells at `at`. The box is cleared to white first.
bool RenderBlackOnWhite(PixmapRec& mask, const BoxRec& box, const FontRec& font, Offset at,
                        std::span<const uint8_t> characters) {
  const DrawableDC dc{mask, DrawableDC::Purpose::Write};
  if (!dc || !SelectFont(dc, font.winFont)) return false;
  dc.PatBlt(box, WHITENESS);
  dc->SetTextColor(kBlack);
  dc->SetBackgroundColor(kWhite);
  dc->SetBackgroundMode(OPAQUE);
  TextOut(dc, at + dc.FromScreen(), 0, nullptr, reinterpret_cast<const char*>(characters.data()), characters.size());
  return true;
}

// With a partial plane mask: the text black on white in the scratch bitmap, cleared into and then painted onto the
// drawable, so that the masked planes take the text's colours and the others stay. Drawn in pieces as large as the
// scratch bitmap.
void DrawTextRun8ThroughScratch(DrawableRec& drawable, GCRec& gc, const BoxRec& area, Offset origin,
                                std::span<const uint8_t> characters, bool image) {
  const FontRec& font = *gc.font;
  const Pixel planes = gc.planemask & FullPlaneMask(drawable.depth);
  const Pixel full = FullPlaneMask(drawable.depth);
  const auto color = [&](Pixel pixel) { return gdiPixelColor(drawable, pixel); };
  const Pixel fg = gc.fgPixel & planes;
  const Pixel bg = gc.bgPixel & planes;
  const COLORREF clearText = color(~(fg ^ planes) & full);
  const COLORREF clearBackground = color(image ? ~(bg ^ planes) & full : full);
  const COLORREF paintText = color(fg);
  const COLORREF paintBackground = color(image ? bg : 0);

  PixmapRec* const mask = ScratchForMask();
  const BoxRec box = IntersectBoxes(OnScreen(drawable, area), ClipExtents(gc));
  for (int y = box.y1; mask && y < box.y2; y += mask->height) {
    for (int x = box.x1; x < box.x2; x += mask->width) {
      const BoxRec piece = IntersectBoxes(box, BoxAt(x, y, mask->width, mask->height));
      const Offset at = origin + Offset{drawable.x - x, drawable.y - y};
      if (!RenderBlackOnWhite(*mask, MoveBox(piece, {-x, -y}), font, at, characters)) return;
      const DrawableDC dc{drawable, gc};
      const DrawableDC source{*mask, DrawableDC::Purpose::Read};
      if (!dc || !source) return;
      BlitMonochrome(dc, piece, source, {0, 0}, clearText, clearBackground, SRCAND);
      BlitMonochrome(dc, piece, source, {0, 0}, paintText, paintBackground, SRCPAINT);
    }
  }
}

// Where each character goes, from the origin of the text.
struct PlacedCharacter {
  size_t index;
  int x;
};

// Per-character placement draws a glyph from its ink; an empty one is left out.
std::vector<PlacedCharacter> PlaceCharacters(const TextGlyphs& glyphs, bool perCharacter) {
  std::vector<PlacedCharacter> placed;
  placed.reserve(glyphs.Count());
  int pen = 0;
  for (size_t i = 0; i < glyphs.Count(); ++i) {
    const CharMetrics& metrics = *glyphs.metrics[i];
    if (!perCharacter) {
      placed.push_back({i, pen});
    } else if (metrics.BoxWidth() > 0) {
      placed.push_back({i, pen + metrics.leftBearing});
    }
    pen += metrics.width;
  }
  return placed;
}

// All that the glyphs can cover, from the origin of the text.
BoxRec InkExtent(const FontRec& font, const TextGlyphs& glyphs) {
  int left = 0;
  int right = 0;
  int pen = 0;
  for (const CharMetrics* metrics : glyphs.metrics) {
    left = std::min(left, pen + metrics->leftBearing);
    right = std::max(right, pen + std::max<int>(metrics->rightBearing, metrics->width));
    pen += metrics->width;
  }
  return MakeBox(left, -Ascent(font), right, font.info.maxBounds.descent);
}

// Draws the characters in the colours and mode already set, with the text's cell top starting at `top` in the device
// context's coordinates. `opaque`, when given, is filled with the background colour by the first call: only where a
// single call draws the whole text, or where each character fills its own cell.
class GeneralText {
 public:
  GeneralText(const DrawableDC& dc, FontRec& font, const TextGlyphs& glyphs, Offset top)
      : dc_(dc), font_(font), glyphs_(glyphs), top_(top), perCharacter_(gdiNeedsCharacterPlacement(font.info)) {}

  // Whether the background of image text has to be filled before the characters are drawn.
  static bool FillsBackgroundFirst(const FontRec& font) {
    return (!font.singleRow && !font.IsJis()) || gdiNeedsCharacterPlacement(font.info) ||
           font.info.minBounds.width < 0 || !font.info.noOverlap;
  }

  void Draw(std::optional<RECT> opaque) {
    if (font_.singleRow || font_.IsJis()) return DrawWithOneFont(opaque);
    DrawRowByRow();
  }

 private:
  // A single-row font takes the low bytes of the characters; a JIS font two Shift-JIS bytes each.
  void DrawWithOneFont(std::optional<RECT> opaque) {
    if (!SelectFont(dc_, font_.winFont)) return;
    const size_t size = font_.IsJis() ? 2 : 1;
    std::string bytes;
    if (font_.IsJis()) {
      bytes = gdiJisToSjisText(glyphs_.characters);
    } else {
      bytes.reserve(glyphs_.Count());
      for (const uint16_t character : glyphs_.characters) bytes.push_back(static_cast<char>(character));
    }
    const std::vector<PlacedCharacter> placed = PlaceCharacters(glyphs_, perCharacter_);
    if (placed.empty()) return;

    if (font_.info.minBounds.width < 0 || (!perCharacter_ && !font_.info.noOverlap)) {
      for (const PlacedCharacter& character : placed) {
        TextOut(dc_, top_ + Offset{character.x, 0}, 0, nullptr, bytes.data() + size * character.index, size);
      }
      return;
    }
    // One call with the X advances, split only where a glyph would have to go back.
    std::vector<int> advances(size * placed.size());
    size_t first = 0;
    for (size_t i = 0; i < placed.size(); ++i) {
      const bool last = i + 1 == placed.size();
      const int advance = last ? glyphs_.metrics[placed[i].index]->width : placed[i + 1].x - placed[i].x;
      advances[size * i] = advance;
      if (!last && advance >= 0) continue;
      std::string run;
      for (size_t j = first; j <= i; ++j) run.append(bytes, size * placed[j].index, size);
      const UINT options = opaque && first == 0 ? ETO_OPAQUE : 0;
      TextOut(dc_, top_ + Offset{placed[first].x, 0}, options, options ? &*opaque : nullptr, run.data(), run.size(),
              advances.data() + size * first);
      first = i + 1;
    }
  }

  // Character by character, each row with its own Windows font.
  void DrawRowByRow() {
    std::optional<unsigned> row;
    bool haveFont = false;
    for (const PlacedCharacter& character : PlaceCharacters(glyphs_, perCharacter_)) {
      const unsigned code = glyphs_.characters[character.index];
      if (row != code / kCharsPerRow) {
        row = code / kCharsPerRow;
        gdiDeselectFont();  // making a row's font may free that of another
        haveFont = SelectFont(dc_, GetRowWinFont(font_, *row));
      }
      CountRowWinFontUse(font_, *row, 1);
      const char column = static_cast<char>(code % kCharsPerRow);
      if (haveFont) TextOut(dc_, top_ + Offset{character.x, 0}, 0, nullptr, &column, 1);
    }
    gdiDeselectFont();
  }

  const DrawableDC& dc_;
  FontRec& font_;
  const TextGlyphs& glyphs_;
  Offset top_;
  bool perCharacter_;
};

// Successive lines of equal image text one row apart leave only their first scan lines above the last one: one copy
// from the strip, reaching `rowsAbove` rows above it, draws them all.
struct StripCopy {
  Offset top;   // of the first line's cell
  Offset last;  // of the last line's cell
  int rowsAbove = 0;
};

std::vector<StripCopy> StripCopies(std::span<const TextBatchItem> items, int stripTop) {
  std::vector<StripCopy> copies;
  std::optional<Offset> previous;
  for (const TextBatchItem& item : items) {
    const Offset at{item.x, item.topY};
    if (previous == at) continue;
    const bool below = previous && at == *previous + Offset{0, 1} && copies.back().top.x == at.x;
    if (below && stripTop - copies.back().rowsAbove > 0) {
      copies.back().last = at;
      ++copies.back().rowsAbove;
    } else {
      copies.push_back({at, at});
    }
    previous = at;
  }
  return copies;
}

// The strip's white bits are the background of the text.
Passes StripPasses(const DrawableRec& drawable, const GCRec& gc) {
  return gdiOpaqueMaskedRops(drawable, {GX::Copy, gc.planemask, gc.bgPixel, gc.fgPixel});
}

bool DrawRepeatedLines(const DrawableDC& dc, const TextBatchLines& batch, std::span<const uint8_t> characters) {
  FontRec& font = *batch.gc.font;
  ScreenRec& screen = *batch.drawable.screen;
  if (!gdiPrepareTextStrip(screen, font, characters, 0)) return false;
  const std::vector<StripCopy> copies = StripCopies(batch.items, textStrip->top);
  const int rowsWanted = std::ranges::max(copies, {}, &StripCopy::rowsAbove).rowsAbove;
  if (!gdiPrepareTextStrip(screen, font, characters, rowsWanted)) return false;

  const TextStrip& strip = *textStrip;
  const Passes passes = StripPasses(batch.drawable, batch.gc);
  for (const StripCopy& copy : copies) {
    const Offset corner = copy.top + Offset{batch.drawable.x, batch.drawable.y};
    const BoxRec box = BoxAt(corner.x, corner.y, strip.width, strip.height + copy.rowsAbove);
    BlitMask(dc, box, *scratch, {0, strip.top - copy.rowsAbove}, passes);
  }
  return true;
}

// A depth-1 drawable has only two colours, so some lines are a box of one colour or the strip as it is.
bool DrawMonochromeLine(const DrawableDC& dc, const TextBatchLines& batch, const TextBatchItem& item,
                        std::span<const uint8_t> characters) {
  const Pixel fg = batch.gc.fgPixel & 1;
  const Pixel bg = batch.gc.bgPixel & 1;
  if (fg == 1 && bg == 0) return false;
  FontRec& font = *batch.gc.font;
  const Offset corner = Offset{item.x, item.topY} + Offset{batch.drawable.x, batch.drawable.y};
  const BoxRec box = BoxAt(corner.x, corner.y, gdiTextWidth8(font, characters), CellHeight(font));
  if (fg == bg) {
    dc.PatBlt(box, fg == 0 ? BLACKNESS : WHITENESS);
    return true;
  }
  if (!gdiPrepareTextStrip(*batch.drawable.screen, font, characters, 0)) return false;
  const DrawableDC source{*scratch, DrawableDC::Purpose::Read};
  if (source) dc.BitBlt(box, source, {0, textStrip->top}, SRCCOPY);
  return true;
}

}  // namespace

void gdiDrawTextRun8(DrawableRec& drawable, GCRec& gc, int x, int y, std::span<const uint8_t> characters, bool image,
                     int width) {
  const FontRec& font = *gc.font;
  if (!CoversAllPlanes(gc)) {
    // The ink of such a font lies inside the background of image text.
    const BoxRec area =
        image ? ImageBackground(font, x, y, width) : BoxAt(x, y - Ascent(font), width, CellHeight(font));
    return DrawTextRun8ThroughScratch(drawable, gc, area, {x, y - Ascent(font)}, characters, image);
  }

  const DrawableDC dc{drawable, gc};
  if (!dc || !SelectFont(dc, font.winFont)) return;
  const Offset top = Offset{x, y - Ascent(font)} + dc.FromDrawable();
  const auto bytes = reinterpret_cast<const char*>(characters.data());
  dc->SetTextColor(gdiPixelColor(drawable, gc.fgPixel));
  if (!image) {
    dc->SetBackgroundMode(TRANSPARENT);
    return TextOut(dc, top, 0, nullptr, bytes, characters.size());
  }
  dc->SetBackgroundColor(gdiPixelColor(drawable, gc.bgPixel));
  dc->SetBackgroundMode(OPAQUE);
  if (font.info.terminalFont) return TextOut(dc, top, 0, nullptr, bytes, characters.size());  // cells fill the box
  const RECT background = NativeRect(ImageBackground(font, x, y, width), dc.FromDrawable());
  TextOut(dc, top, ETO_OPAQUE, &background, bytes, characters.size());
}

void gdiDrawTextRun16(DrawableRec& drawable, GCRec& gc, int x, int y, const TextGlyphs& glyphs, bool image) {
  FontRec& font = *gc.font;
  const DrawableDC dc{drawable, gc};
  if (!dc) return;
  dc->SetTextColor(gdiPixelColor(drawable, gc.fgPixel));
  if (image) dc->SetBackgroundColor(gdiPixelColor(drawable, gc.bgPixel));
  dc->SetBackgroundMode(TRANSPARENT);
  const Offset top = Offset{x, y - Ascent(font)} + dc.FromDrawable();
  const RECT background = NativeRect(ImageBackground(font, x, y, glyphs.width), dc.FromDrawable());
  UINT options = image ? ETO_OPAQUE : 0;

  std::string run;
  int runX = 0;
  int pen = 0;
  std::optional<unsigned> row;
  const auto drawRun = [&] {
    if (run.empty()) return;
    gdiDeselectFont();  // making a row's font may free that of another
    CountRowWinFontUse(font, *row, run.size());
    if (!SelectFont(dc, GetRowWinFont(font, *row))) return run.clear();
    TextOut(dc, top + Offset{runX, 0}, options, options ? &background : nullptr, run.data(), run.size());
    options = 0;
    run.clear();
  };
  for (size_t i = 0; i < glyphs.Count(); ++i) {
    const unsigned character = glyphs.characters[i];
    if (row != character / kCharsPerRow || run.size() >= kLongestRun) {
      drawRun();
      row = character / kCharsPerRow;
      runX = pen;
    }
    run.push_back(static_cast<char>(character % kCharsPerRow));
    pen += glyphs.metrics[i]->width;
  }
  drawRun();
  if (options) TextOut(dc, {}, options, &background, "", 0);  // no row could be drawn
  gdiDeselectFont();
}

void gdiDrawTextGeneral(DrawableRec& drawable, GCRec& gc, int x, int y, const TextGlyphs& glyphs, bool image) {
  FontRec& font = *gc.font;
  const bool plainCopy = CoversAllPlanes(gc) && (image || (gc.alu == GX::Copy && gc.fillStyle == FillStyle::Solid));
  const BoxRec background = ImageBackground(font, x, y, glyphs.width);

  if (plainCopy && !(drawable.IsPixmap() && gc.HasClientClip())) {
    const DrawableDC dc{drawable, gc};
    if (!dc) return;
    std::optional<RECT> opaque;
    if (image && GeneralText::FillsBackgroundFirst(font)) {
      const BoxRec box = OnScreen(drawable, background);
      FillSolid(dc, gc, gdiPlanemaskBrushes(drawable, ImageBackgroundPaint(gc)), {&box, 1});
    } else if (image) {
      opaque = NativeRect(background, dc.FromDrawable());
      dc->SetBackgroundColor(gdiPixelColor(drawable, gc.bgPixel));
    }
    dc->SetBackgroundMode(TRANSPARENT);
    dc->SetTextColor(gdiPixelColor(drawable, gc.fgPixel));
    GeneralText{dc, font, glyphs, Offset{x, y - Ascent(font)} + dc.FromDrawable()}.Draw(opaque);
    return;
  }

  // Through the scratch bitmap, white on black, as a mask of the glyphs' ink.
  if (image) {
    const DrawableDC dc{drawable, gc};
    const BoxRec box = OnScreen(drawable, background);
    if (dc) FillSolid(dc, gc, gdiPlanemaskBrushes(drawable, ImageBackgroundPaint(gc)), {&box, 1});
  }
  PixmapRec* const mask = ScratchForMask();
  const BoxRec ink = IntersectBoxes(OnScreen(drawable, MoveBox(InkExtent(font, glyphs), {x, y})), ClipExtents(gc));
  const Offset origin{drawable.x + x, drawable.y + y - Ascent(font)};
  for (int top = ink.y1; mask && top < ink.y2; top += mask->height) {
    for (int left = ink.x1; left < ink.x2; left += mask->width) {
      const BoxRec piece = IntersectBoxes(ink, BoxAt(left, top, mask->width, mask->height));
      {
        const DrawableDC dc{*mask, DrawableDC::Purpose::Write};
        if (!dc) return;
        dc.PatBlt(MoveBox(piece, {-left, -top}), BLACKNESS);
        // On the cleared box; the cells of characters drawn one by one would cover the overhangs of their neighbours.
        dc->SetBackgroundMode(TRANSPARENT);
        dc->SetBackgroundColor(kBlack);
        dc->SetTextColor(kWhite);
        GeneralText{dc, font, glyphs, origin - Offset{left, top} + dc.FromScreen()}.Draw(std::nullopt);
      }
      const DrawableDC dc{drawable, gc};
      if (!dc) return;
      if (image) {
        BlitMask(dc, piece, *mask, {}, gdiMaskedRops(drawable, ImagePaint(gc)));
      } else {
        gdiPushPixels(gc, *mask, drawable, piece.Width(), piece.Height(), left, top);
      }
    }
  }
}

bool gdiPrepareTextStrip(ScreenRec& /*screen*/, FontRec& font, std::span<const uint8_t> characters, int rowsWanted) {
  if (characters.size() > kLongestRun) return false;
  PixmapRec* const mask = Scratch();
  if (!mask) return false;
  const bool cached = textStrip && textStrip->font == &font && std::ranges::equal(textStrip->characters, characters);
  if (!cached) {
    textStrip.reset();
    TextStrip strip{&font, {characters.begin(), characters.end()}, gdiTextWidth8(font, characters), CellHeight(font)};
    strip.top = mask->height - strip.height;
    if (strip.width <= 0 || strip.width > mask->width || strip.top < 0) return false;
    const BoxRec box = BoxAt(0, strip.top, strip.width, strip.height);
    if (!RenderBlackOnWhite(*mask, box, font, {0, strip.top}, characters)) return false;
    textStrip = std::move(strip);
  }

  TextStrip& strip = *textStrip;
  rowsWanted = std::min(rowsWanted, strip.top);
  if (strip.rowsRepeated >= rowsWanted) return true;
  const DrawableDC dc{*mask, DrawableDC::Purpose::Write};
  if (!dc) return false;
  if (strip.rowsRepeated == 0) {
    dc.BitBlt(BoxAt(0, strip.top - 1, strip.width, 1), dc, {0, strip.top}, SRCCOPY);
    strip.rowsRepeated = 1;
  }
  while (strip.rowsRepeated < rowsWanted) {
    const int rows = std::min(strip.rowsRepeated, strip.top - strip.rowsRepeated);
    const int from = strip.top - strip.rowsRepeated;
    dc.BitBlt(BoxAt(0, from - rows, strip.width, rows), dc, {0, from}, SRCCOPY);
    strip.rowsRepeated += rows;
  }
  return true;
}

void FlushTextBatch(const TextBatchLines& batch) {
  FontRec& font = *batch.gc.font;
  const DrawableDC dc{batch.drawable, batch.gc};
  if (!dc) return;
  const auto textOf = [&](const TextBatchItem& item) { return std::span{batch.firstText + item.offset, item.count}; };
  const bool allEqual = std::ranges::all_of(
      batch.items, [&](const TextBatchItem& item) { return std::ranges::equal(textOf(item), textOf(batch.items[0])); });
  if (batch.image && batch.items.size() > 1 && allEqual && SettingOn(Setting::RepeatBatching)) {
    std::vector<uint8_t> characters(textOf(batch.items[0]).begin(), textOf(batch.items[0]).end());
    characters.resize(gdiSqueezeText8(font, characters));
    if (characters.empty() || DrawRepeatedLines(dc, batch, characters)) return;
  }

  // Set only now: preparing the strip uses the same font in another device context.
  if (!SelectFont(dc, font.winFont)) return;
  dc->SetTextColor(gdiPixelColor(batch.drawable, batch.gc.fgPixel));
  if (batch.image) {
    dc->SetBackgroundColor(gdiPixelColor(batch.drawable, batch.gc.bgPixel));
    dc->SetBackgroundMode(OPAQUE);
  } else {
    dc->SetBackgroundMode(TRANSPARENT);
  }
  std::vector<uint8_t> characters;
  for (const TextBatchItem& item : batch.items) {
    characters.assign(textOf(item).begin(), textOf(item).end());
    characters.resize(gdiSqueezeText8(font, characters));
    if (characters.empty()) continue;
    if (batch.image && batch.gc.depth == 1 && DrawMonochromeLine(dc, batch, item, characters)) continue;
    if (!SelectFont(dc, font.winFont)) return;
    const Offset top = Offset{item.x, item.topY} + dc.FromDrawable();
    TextOut(dc, top, 0, nullptr, reinterpret_cast<const char*>(characters.data()), characters.size());
  }
}

void gdiDeselectFont() { selectedFont.reset(); }

bool gdiRealizeFont(ScreenRec& /*screen*/, FontRec& /*font*/) { return true; }

bool gdiUnrealizeFont(ScreenRec& /*screen*/, FontRec& font) {
  if (textStrip && textStrip->font == &font) textStrip.reset();
  if (selectedFont && selectedFont->Handle() == font.winFont) gdiDeselectFont();
  return true;
}

bool gdiMakeTextScratch(ScreenRec& screen) {
  textStrip.reset();
  scratch = NewScratch(screen);
  if (scratch && gdiPixmapDC(*scratch)) return true;
  scratch = nullptr;
  return false;
}

void gdiFreeTextScratch() {
  textStrip.reset();
  gdiDeselectFont();
  scratch = nullptr;
}

}  // namespace xserver
