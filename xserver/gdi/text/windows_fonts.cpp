#include "xserver/gdi/text/windows_fonts.h"

#include "xserver/fonts/windows/row_fonts.h"
#include "xserver/gdi/color/pixel_colors.h"
#include "xserver/gdi/device/native_regions.h"
#include "xserver/gdi/display/display_metrics.h"
#include "xserver/gdi/drawing/fills.h"
#include "xserver/gdi/drawing/masks.h"
#include "xserver/gdi/gc/gc_private.h"
#include "xserver/gdi/pixmaps/pixmaps.h"
#include "xserver/gdi/text/text_layout.h"

namespace xserver {
namespace {

std::optional<GdiObject> selectedFont;
PixmapRef scratch;

// The text that repeated lines were last drawn from, still at the bottom of the scratch bitmap: a terminal that
// scrolls writes the same line again and again.
struct TextStrip {
  const FontRec* font = nullptr;
  std::vector<uint8_t> text;
  int rowsRepeated = 0;  // above the strip, that repeat its first row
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

bool SelectFont(const DrawableDC& dc, HFONT font) {
  if (!font) return false;
  if (!selectedFont || selectedFont->Handle() != font) selectedFont.emplace(font, GdiObject::Ownership::Borrowed);
  return dc->SelectFont(*selectedFont);
}

// Draws in the text colour with the start of the baseline at `origin`. `opaque` is first filled with the background
// colour. Both are in screen coordinates.
void DrawRuns(const DrawableDC& dc, FontRec& font, const TextLayout& layout, Offset origin,
              std::optional<BoxRec> opaque = std::nullopt) {
  // Windows draws from the top of the character cell.
  const Offset top = origin + dc.FromScreen() - Offset{0, font.info.maxBounds.ascent};
  const bool rowFonts = !font.singleRow && !font.IsJis();
  const RECT background = NativeRect(opaque.value_or(BoxRec{}), dc.FromScreen());
  UINT options = opaque ? ETO_OPAQUE : 0;
  dc->SetBackgroundMode(TRANSPARENT);

  for (const TextRun& run : layout.Runs()) {
    if (rowFonts) {
      gdiDeselectFont();  // making a row's font may free that of another
      CountRowWinFontUse(font, run.row, run.length);
    }
    if (!SelectFont(dc, rowFonts ? GetRowWinFont(font, run.row) : font.winFont)) continue;
    ExtTextOutA(dc.Handle(), top.x + run.x, top.y, options, options ? &background : nullptr, layout.Bytes(run),
                static_cast<UINT>(run.length), layout.Advances(run));
    options = 0;
  }
  if (options) ExtTextOutA(dc.Handle(), 0, 0, options, &background, "", 0, nullptr);
  if (rowFonts) gdiDeselectFont();
}

// Leaves the text white on black in that box of the scratch bitmap.
bool RenderMask(PixmapRec& mask, const BoxRec& box, FontRec& font, const TextLayout& layout, Offset origin) {
  const DrawableDC dc{mask, DrawableDC::Purpose::Write};
  if (!dc) return false;
  dc.PatBlt(box, BLACKNESS);
  dc->SetTextColor(kWhite);
  dc->SetBackgroundColor(kBlack);
  DrawRuns(dc, font, layout, origin);
  return true;
}

void DrawDirectly(const DrawableDC& dc, const GCRec& gc, const TextLine& line, const TextLayout& layout) {
  dc->SetTextColor(gdiPixelColor(dc.Drawable(), gc.fgPixel));
  if (!line.image) return DrawRuns(dc, line.font, layout, line.origin);
  dc->SetBackgroundColor(gdiPixelColor(dc.Drawable(), gc.bgPixel));
  DrawRuns(dc, line.font, layout, line.origin, line.Background(layout.Width()));
}

// In as many pieces as the scratch bitmap needs.
void DrawThroughMask(const DrawableDC& dc, GCRec& gc, const TextLine& line, const TextLayout& layout) {
  DrawableRec& drawable = dc.Drawable();
  if (line.image) {
    const BoxRec background = line.Background(layout.Width());
    FillSolid(dc, gc, gdiPlanemaskBrushes(drawable, ImageBackgroundPaint(gc)), {&background, 1});
  }

  PixmapRec* const mask = Scratch();
  textStrip.reset();
  const BoxRec ink = IntersectBoxes(layout.InkBox(line.origin), ClipExtents(gc));
  for (int y = ink.y1; mask && y < ink.y2; y += mask->height) {
    for (int x = ink.x1; x < ink.x2; x += mask->width) {
      const BoxRec piece = IntersectBoxes(ink, BoxAt(x, y, mask->width, mask->height));
      if (!RenderMask(*mask, MoveBox(piece, {-x, -y}), line.font, layout, line.origin - Offset{x, y})) return;
      if (line.image) {
        BlitMask(dc, piece, *mask, {}, gdiMaskedRops(drawable, ImagePaint(gc)));
      } else {
        gdiPushPixels(gc, *mask, drawable, piece.Width(), piece.Height(), x, y);
      }
    }
  }
}

// Lines that follow each other one row apart leave only their first rows above the last line.
struct TextStack {
  Offset last;
  int rowsAbove = 0;
};

std::vector<TextStack> StackLines(std::span<const Offset> origins, int mostRowsAbove) {
  std::vector<TextStack> stacks;
  for (const Offset& origin : origins) {
    if (!stacks.empty() && origin == stacks.back().last) continue;
    const bool follows = !stacks.empty() && origin == stacks.back().last + Offset{0, 1};
    if (follows && stacks.back().rowsAbove < mostRowsAbove) {
      stacks.back() = {origin, stacks.back().rowsAbove + 1};
    } else {
      stacks.push_back({origin});
    }
  }
  return stacks;
}

// Repeats the strip's first row above it, by doubling.
void RepeatFirstRow(PixmapRec& mask, const BoxRec& strip, int rows) {
  const DrawableDC dc{mask, DrawableDC::Purpose::Write};
  for (int done = 1; dc && done <= rows; done *= 2) {
    const int top = strip.y1 + 1 - done;
    dc.BitBlt(BoxAt(0, top - done, strip.Width(), done), dc, {0, top}, SRCCOPY);
  }
}

}  // namespace

int gdiDrawWindowsText(DrawableRec& drawable, GCRec& gc, const TextLine& line) {
  const TextLayout layout{line};
  const DrawableDC dc{drawable, gc};
  if (!dc) return layout.Width();

  const bool plainCopy =
      CoversAllPlanes(gc) && (line.image || (gc.alu == GX::Copy && gc.fillStyle == FillStyle::Solid));
  if (plainCopy && !(drawable.IsPixmap() && gc.HasClientClip())) {
    DrawDirectly(dc, gc, line, layout);
  } else {
    DrawThroughMask(dc, gc, line, layout);
  }
  return layout.Width();
}

bool gdiDrawRepeatedText(DrawableRec& drawable, GCRec& gc, std::span<const uint8_t> text,
                         std::span<const Offset> origins) {
  FontRec& font = *gc.font;
  const TextLayout layout{{font, text, false, true, {}}};
  const int ascent = font.info.maxBounds.ascent;
  const int height = font.info.maxBounds.BoxHeight();
  PixmapRec* const mask = Scratch();
  if (!mask || layout.Width() <= 0 || layout.Width() > mask->width || height > mask->height) return false;

  const BoxRec strip = BoxAt(0, mask->height - height, layout.Width(), height);
  const bool rendered = textStrip && textStrip->font == &font && std::ranges::equal(textStrip->text, text);
  if (!rendered) {
    textStrip.reset();
    if (!RenderMask(*mask, strip, font, layout, {0, strip.y1 + ascent})) return false;
    textStrip = TextStrip{&font, {text.begin(), text.end()}};
  }
  const std::vector<TextStack> stacks = StackLines(origins, strip.y1);
  const int rowsAbove = std::ranges::max(stacks, {}, &TextStack::rowsAbove).rowsAbove;
  if (rowsAbove > textStrip->rowsRepeated) {
    RepeatFirstRow(*mask, strip, rowsAbove);
    textStrip->rowsRepeated = rowsAbove;
  }

  const DrawableDC dc{drawable, gc};
  if (!dc) return true;
  const Passes passes = gdiOpaqueMaskedRops(drawable, ImagePaint(gc));
  for (const TextStack& stack : stacks) {
    const int top = drawable.y + stack.last.y - ascent - stack.rowsAbove;
    const BoxRec box = BoxAt(drawable.x + stack.last.x, top, strip.Width(), height + stack.rowsAbove);
    BlitMask(dc, box, *mask, {0, strip.y1 - stack.rowsAbove}, passes);
  }
  return true;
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
