/*
 * Keeps one process-wide table of fonts, brushes and pens, and fills or empties it in groups:
 * system-colour objects with the status font, palette objects, and control fonts. An empty slot
 * means that the object is missing, so the make functions can be repeated without leaking and the
 * delete functions leave slots ready to be filled again. The control fonts are only deleted here;
 * testFontProc creates them.
 */
#include "hostsession/dialog/base/gdi_objects.h"

#include <initializer_list>

#include "hostsession/companions/framework/misc/q7misc.h"

namespace q7dlg {

// The position in this table is also the index of the matching brush and pen in GdiObjects.
const COLORREF kPalette[kPaletteSize] = {
    RGB(255, 255, 255), RGB(192, 192, 192), RGB(255, 0, 0),   RGB(0, 0, 255),     RGB(0, 255, 0), RGB(255, 255, 0),
    RGB(0, 255, 255),   RGB(255, 0, 255),   RGB(0, 0, 0),     RGB(128, 128, 128), RGB(128, 0, 0), RGB(0, 0, 128),
    RGB(0, 128, 0),     RGB(128, 128, 0),   RGB(0, 128, 128), RGB(128, 0, 128),
};

namespace {

// The Japanese system face, in Shift-JIS.
constexpr char kJapaneseFace[] = "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9";

// Calls make only for an empty slot. If the creation fails, the slot stays null and the next call
// tries again.
template <class Handle, class Make>
void MakeIfMissing(Handle& slot, Make make) {
  if (!slot) slot = make();
}

template <class Handle>
void DeleteSlot(Handle& slot) {
  if (slot) DeleteObject(slot);
  // Without this reset MakeIfMissing would take the dead handle for a live object.
  slot = nullptr;
}

HBRUSH Checkerboard() {
  // Each row is one WORD, since bitmap rows are word-aligned, and its low byte holds the 8 pixels:
  // 0xAA is 10101010 and 0x55 is 01010101, so neighbouring pixels alternate both ways.
  const WORD rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
  HBRUSH brush = CreatePatternBrush(pattern);
  // The brush keeps its own copy of the pattern, so the bitmap can go at once.
  DeleteObject(pattern);
  return brush;
}

// With the new look the user's own status font is taken, whatever the language. The fixed font
// serves the old look and a failed query, and only there does the Japanese flag count.
HFONT StatusFont(bool japanese) {
  if (q7::MiscIsNewLook()) {
    NONCLIENTMETRICSA metrics{sizeof metrics};
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
      return CreateFontIndirectA(&metrics.lfStatusFont);
    }
  }
  return CreateFontA(14, 5, 0, 0, FW_NORMAL, 0, 0, 0, japanese ? SHIFTJIS_CHARSET : ANSI_CHARSET, OUT_RASTER_PRECIS, 0,
                     0, FF_MODERN, japanese ? kJapaneseFace : "MS Sans Serif");
}

}  // namespace

GdiObjects& SharedObjects() {
  // Static and zeroed, so every slot starts out as missing.
  static GdiObjects objects{};
  return objects;
}

void MakeSystemObjects(DWORD japanese) {
  GdiObjects& o = SharedObjects();
  // Both helpers return a maker instead of a handle, so the colour is read and the object created
  // only when the slot is empty.
  const auto brush = [](int colour) { return [colour] { return CreateSolidBrush(GetSysColor(colour)); }; };
  const auto pen = [](int colour) { return [colour] { return CreatePen(PS_SOLID, 1, GetSysColor(colour)); }; };
  MakeIfMissing(o.tipBrush, [] {
    return q7::MiscIsNewLook() ? CreateSolidBrush(GetSysColor(COLOR_INFOBK)) : CreateSolidBrush(RGB(255, 255, 128));
  });
  MakeIfMissing(o.darkRedBrush, [] { return CreateSolidBrush(RGB(128, 0, 0)); });
  MakeIfMissing(o.highlightBrush, brush(COLOR_HIGHLIGHT));
  MakeIfMissing(o.faceBrush, brush(COLOR_BTNFACE));
  MakeIfMissing(o.windowBrush, brush(COLOR_WINDOW));
  MakeIfMissing(o.frameBrush, brush(COLOR_WINDOWFRAME));
  MakeIfMissing(o.shadowBrush, brush(COLOR_BTNSHADOW));
  MakeIfMissing(o.lightBrush, brush(COLOR_BTNHIGHLIGHT));
  MakeIfMissing(o.textBrush, brush(COLOR_BTNTEXT));
  MakeIfMissing(o.checkerBrush, Checkerboard);
  MakeIfMissing(o.shadowPen, pen(COLOR_BTNSHADOW));
  MakeIfMissing(o.framePen, pen(COLOR_WINDOWFRAME));
  MakeIfMissing(o.lightPen, pen(COLOR_BTNHIGHLIGHT));
  MakeIfMissing(o.facePen, pen(COLOR_BTNFACE));
  MakeIfMissing(o.buttonTextPen, pen(COLOR_BTNTEXT));
  MakeIfMissing(o.windowTextPen, pen(COLOR_WINDOWTEXT));
  MakeIfMissing(o.greyTextPen, pen(COLOR_GRAYTEXT));
  MakeIfMissing(o.highlightTextPen, pen(COLOR_HIGHLIGHTTEXT));
  MakeIfMissing(o.light3dPen, pen(COLOR_3DLIGHT));
  MakeIfMissing(o.statusFont, [japanese] { return StatusFont(japanese != 0); });
}

void DeleteSystemObjects() {
  GdiObjects& o = SharedObjects();
  for (HBRUSH* slot : {&o.tipBrush, &o.darkRedBrush, &o.highlightBrush, &o.faceBrush, &o.windowBrush, &o.frameBrush,
                       &o.shadowBrush, &o.lightBrush, &o.textBrush, &o.checkerBrush}) {
    DeleteSlot(*slot);
  }
  for (HPEN* slot : {&o.shadowPen, &o.framePen, &o.lightPen, &o.facePen, &o.buttonTextPen, &o.windowTextPen,
                     &o.greyTextPen, &o.highlightTextPen, &o.light3dPen}) {
    DeleteSlot(*slot);
  }
  // The status font belongs to this group because MakeSystemObjects creates it; DeleteControlFonts
  // leaves it alone.
  DeleteSlot(o.statusFont);
}

void MakePaletteObjects() {
  GdiObjects& o = SharedObjects();
  // Points at the constant table, which nobody frees, so DeletePaletteObjects leaves this field
  // set.
  o.palette = kPalette;
  for (int i = 0; i < kPaletteSize; ++i) {
    MakeIfMissing(o.paletteBrushes[i], [i] { return CreateSolidBrush(kPalette[i]); });
    MakeIfMissing(o.palettePens[i], [i] { return CreatePen(PS_SOLID, 1, kPalette[i]); });
  }
}

void DeletePaletteObjects() {
  GdiObjects& o = SharedObjects();
  for (int i = 0; i < kPaletteSize; ++i) {
    DeleteSlot(o.paletteBrushes[i]);
    DeleteSlot(o.palettePens[i]);
  }
}

void DeleteControlFonts() {
  GdiObjects& o = SharedObjects();
  // This also clears smallFont, the slot by which newVDIALOGCLIENT decides whether to build the
  // shared objects.
  for (HFONT* slot : {&o.normalFont, &o.normalAplFont, &o.smallFont, &o.smallAplFont, &o.thinFont}) DeleteSlot(*slot);
}

}  // namespace q7dlg
