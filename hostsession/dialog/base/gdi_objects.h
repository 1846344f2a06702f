// The drawing objects that every control and dialog of the library shares: fonts, system-colour brushes and pens, and
// the 16-colour palette with its brushes and pens. Sibling components read the table through getGDIObjects, so its
// fields keep their order and are packed without gaps: on 32-bit Windows the tip brush is at byte 26 and the palette's
// address at byte 230; handles take the platform's width.
#pragma once

#include <windows.h>

#include <cstddef>

namespace q7dlg {

inline constexpr int kPaletteSize = 16;

#pragma pack(push, 1)
struct GdiObjects {
  HFONT normalFont;
  HFONT normalAplFont;
  HFONT smallFont;
  HFONT smallAplFont;
  HFONT thinFont;
  HFONT statusFont;
  BYTE windowsCharSet;
  BYTE resourceCharSet;
  HBRUSH tipBrush;
  HBRUSH darkRedBrush;
  HBRUSH highlightBrush;
  HBRUSH faceBrush;
  HBRUSH windowBrush;
  HBRUSH frameBrush;
  HBRUSH shadowBrush;
  HBRUSH lightBrush;
  HBRUSH textBrush;
  HBRUSH checkerBrush;
  HPEN shadowPen;
  HPEN framePen;
  HPEN lightPen;
  HPEN facePen;
  HPEN buttonTextPen;
  HPEN windowTextPen;
  HPEN greyTextPen;
  HPEN highlightTextPen;
  HPEN light3dPen;
  HBRUSH paletteBrushes[kPaletteSize];
  HPEN palettePens[kPaletteSize];
  const COLORREF* palette;
};
#pragma pack(pop)

// Each handle wider than 4 bytes moves the later fields by the difference.
inline constexpr size_t kWider = sizeof(HANDLE) - 4;
static_assert(offsetof(GdiObjects, tipBrush) == 26 + 6 * kWider &&
              offsetof(GdiObjects, paletteBrushes) == 102 + 25 * kWider &&
              offsetof(GdiObjects, palette) == 230 + 57 * kWider);

GdiObjects& SharedObjects();
extern const COLORREF kPalette[kPaletteSize];

// The system-colour objects and the status font: made where missing, or deleted.
void MakeSystemObjects(DWORD japanese);
void DeleteSystemObjects();
void MakePaletteObjects();
void DeletePaletteObjects();
void DeleteControlFonts();

}  // namespace q7dlg
