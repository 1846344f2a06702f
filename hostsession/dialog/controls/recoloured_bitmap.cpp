/*
 * Loads a 16-colour bitmap resource, swaps the fixed marker colours in its colour table for the
 * user's current system colours, and turns the result into a device-dependent bitmap that the
 * caller must delete.
 */
#include "hostsession/dialog/controls/recoloured_bitmap.h"

#include <cstdint>

#include "hostsession/dialog/dib/dib_reader.h"

namespace q7dlg {

namespace {

struct Recolour {
  COLORREF from;
  int to;
};

// Colours of the 16-colour resources that become system colours.
constexpr Recolour kRecolours[] = {
    {RGB(0, 255, 0), COLOR_BTNFACE},     {RGB(0, 128, 0), COLOR_BTNSHADOW},      {RGB(0, 191, 0), COLOR_BTNSHADOW},
    {RGB(0, 0, 128), COLOR_WINDOWFRAME}, {RGB(0, 0, 191), COLOR_WINDOWFRAME},    {RGB(0, 0, 255), COLOR_GRAYTEXT},
    {RGB(255, 0, 255), COLOR_BTNTEXT},   {RGB(128, 128, 0), COLOR_BTNHIGHLIGHT}, {RGB(191, 191, 0), COLOR_BTNHIGHLIGHT},
};

}  // namespace

HBITMAP LoadRecolouredBitmap(HWND window, HMODULE module, const char* name, bool recolour) {
  if (!module || !name) return nullptr;
  // Type 2 is RT_BITMAP.
  const HRSRC found = FindResourceA(module, name, MAKEINTRESOURCEA(2));
  if (!found) return nullptr;
  const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
  auto dib = bytes ? ReadPackedDib({bytes, SizeofResource(module, found)}) : std::nullopt;
  // Only 16-colour resources are read: their colour table is what gets recoloured.
  if (!dib || dib->bitCount != 4 || dib->colourCount != 16) return nullptr;
  uint8_t* table = dib->packed.data() + kInfoHeaderSize;
  if (recolour) {
    for (uint32_t i = 0; i < dib->colourCount; ++i) {
      // DIB colour entries are four bytes in the order blue, green, red, reserved, while RGB takes
      // red first.
      const COLORREF colour = RGB(table[i * 4 + 2], table[i * 4 + 1], table[i * 4]);
      for (const Recolour& row : kRecolours) {
        // The comparison uses the colour as first read, so a replaced entry is not matched again
        // by a later row.
        if (row.from != colour) continue;
        const COLORREF to = GetSysColor(row.to);
        table[i * 4] = GetBValue(to);
        table[i * 4 + 1] = GetGValue(to);
        table[i * 4 + 2] = GetRValue(to);
      }
    }
  }
  const auto* info = reinterpret_cast<const BITMAPINFO*>(dib->packed.data());
  const HDC dc = GetDC(window);
  // The pixels follow the table directly, 16 * 4 = 64 bytes after its start. Colours are fixed at
  // this point, so a later change of system colours needs a new load.
  const HBITMAP bitmap =
      CreateDIBitmap(dc, &info->bmiHeader, CBM_INIT, table + dib->colourCount * 4, info, DIB_RGB_COLORS);
  ReleaseDC(window, dc);
  return bitmap;
}

}  // namespace q7dlg
