#include "terminal/companions/usek6x/appearance.h"

#include <algorithm>
#include <vector>

#include "base/win/guards.h"
#include "base/win/window.h"
#include "terminal/companions/usek6x/language.h"

namespace terminal::usek {
namespace {

// A pixel of a 32-bit picture has red and blue the other way round.
DWORD PixelOf(COLORREF color) { return RGB(GetBValue(color), GetGValue(color), GetRValue(color)); }

}  // namespace

int SystemCharset() {
  CHARSETINFO info{};
  const bool known = TranslateCharsetInfo(win::FromParam<DWORD>(GetACP()), &info, TCI_SRCCODEPAGE);
  return known ? static_cast<int>(info.ciCharset) : ANSI_CHARSET;
}

bool IsDoubleByteSystem() {
  const int charset = SystemCharset();
  return charset == SHIFTJIS_CHARSET || charset == HANGUL_CHARSET || charset == GB2312_CHARSET ||
         charset == CHINESEBIG5_CHARSET;
}

HFONT DialogFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

win::Font MakeLightFont(HWND window) {
  const auto own = win::FromParam<HFONT__>(SendMessageA(window, WM_GETFONT, 0, 0));
  LOGFONTA font{};
  GetObjectA(own ? own : DialogFont(), sizeof font, &font);
  font.lfWeight = FW_LIGHT;
  return win::Font{CreateFontIndirectA(&font)};
}

void FitDropDownList(HWND combo, int entries) {
  const auto count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
  const int shown = std::clamp(count, 1, std::max(entries, 1));
  const auto item = static_cast<int>(SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0));
  RECT field;
  GetWindowRect(combo, &field);  // the field alone while the list is closed
  constexpr int kListBorders = 2;
  SetWindowPos(combo, nullptr, 0, 0, field.right - field.left, field.bottom - field.top + shown * item + kListBorders,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int HeightFromPoints(HDC dc, int points) { return -MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72); }

int PointsFromMetrics(HDC dc, const TEXTMETRICA& metrics) {
  return MulDiv(metrics.tmHeight - metrics.tmInternalLeading, 72, GetDeviceCaps(dc, LOGPIXELSY));
}

win::Bitmap LoadButtonBitmap(UINT id) {
  win::Bitmap bitmap{LoadBitmapA(LanguageLibrary(), MAKEINTRESOURCEA(id))};
  BITMAP shape{};
  if (!GetObjectA(bitmap, sizeof shape, &shape)) return bitmap;
  BITMAPINFO format{.bmiHeader = {sizeof(BITMAPINFOHEADER), shape.bmWidth, shape.bmHeight, 1, 32}};
  std::vector<DWORD> pixels(static_cast<size_t>(shape.bmWidth * shape.bmHeight));
  const auto rows = static_cast<UINT>(shape.bmHeight);
  const win::WindowDc screen;
  GetDIBits(screen, bitmap, 0, rows, pixels.data(), &format, DIB_RGB_COLORS);
  const DWORD face = PixelOf(GetSysColor(COLOR_BTNFACE));
  const DWORD shadow = PixelOf(GetSysColor(COLOR_BTNSHADOW));
  const DWORD highlight = PixelOf(GetSysColor(COLOR_BTNHIGHLIGHT));
  for (DWORD& pixel : pixels) {
    const DWORD color = pixel & 0xFFFFFF;
    pixel = color == RGB(192, 192, 192)   ? face
            : color == RGB(128, 128, 128) ? shadow
            : color == RGB(255, 255, 255) ? highlight
                                          : color;
  }
  SetDIBits(screen, bitmap, 0, rows, pixels.data(), &format, DIB_RGB_COLORS);
  return bitmap;
}

}  // namespace terminal::usek
