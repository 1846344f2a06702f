#include "ftp/dialogs/wizards/wizard_page.h"

#include "base/win/guards.h"
#include "base/win/window.h"
#include "ftp/framework/resources/ids.h"
#include "ftp/resources/dialogs/ids.h"

namespace ftp {
namespace {

constexpr int kPointsPerInch = 72;
constexpr int kTitleGrowth = 4;
constexpr int kListShrinkage = 2;

// A stock font in another family and weight, a few points off the size of the context's own font.
win::Font DeriveFont(HDC dc, int stockFont, int morePoints, int weight, BYTE family) {
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  const int resolution = GetDeviceCaps(dc, LOGPIXELSY);
  const int points = MulDiv(kPointsPerInch, metrics.tmHeight - metrics.tmInternalLeading, resolution);
  LOGFONTA font{};
  GetObjectA(GetStockObject(stockFont), sizeof font, &font);
  font.lfHeight = -MulDiv(points + morePoints, resolution, kPointsPerInch);
  font.lfWidth = 0;
  font.lfWeight = weight;
  font.lfPitchAndFamily = family;
  font.lfFaceName[0] = '\0';
  return win::Font{CreateFontIndirectA(&font)};
}

}  // namespace

CWizardPage::CWizardPage(WizardLook& look, int templateId, DWORD buttons)
    : CPropertyPage(templateId, UiText(IDS_APP_TITLE)), look_(look), buttons_(buttons) {}

std::optional<LRESULT> CWizardPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    if (!std::exchange(look_.made, true)) MakeLook();
    if (look_.titleFont) Item(IDC_WIZARD_HEADING).Send(WM_SETFONT, reinterpret_cast<WPARAM>(look_.titleFont.Get()));
  } else if (message == WM_PAINT && Item(IDC_WIZARD_PICTURE)) {
    Paint();
    return 0;
  } else if (message == WM_QUERYNEWPALETTE ||
             (message == WM_PALETTECHANGED && reinterpret_cast<HWND>(wParam) != Hwnd())) {
    return RealizeColours();
  }
  return CPropertyPage::OnMessage(message, wParam, lParam);
}

void CWizardPage::MakeLook() const {
  const win::WindowDc dc{Hwnd()};
  look_.titleFont = DeriveFont(dc, DEFAULT_GUI_FONT, kTitleGrowth, FW_SEMIBOLD, FF_ROMAN);
  look_.listFont = DeriveFont(dc, SYSTEM_FONT, -kListShrinkage, FW_THIN, FF_MODERN | FIXED_PITCH);
  CDIBitmap& picture = look_.picture;
  picture.LoadFromResource(Resources(),
                           HasManyColours(ColourDepth(dc)) ? look_.pictureId : look_.sixteenColourPictureId);
  look_.palette = picture.MakePalette();
  const RECT area = PictureArea();
  picture.MoveTo((area.left + area.right - picture.Width()) / 2, (area.top + area.bottom - picture.Height()) / 2);
}

RECT CWizardPage::PictureArea() const {
  RECT area = win::WindowRect(Item(IDC_WIZARD_PICTURE));
  MapWindowPoints(nullptr, Hwnd(), reinterpret_cast<POINT*>(&area), 2);
  return area;
}

void CWizardPage::Paint() const {
  const win::PaintDc dc{Hwnd()};
  if (!look_.picture.Loaded()) return;
  const RECT area = PictureArea();
  const win::SavedDc saved{dc};
  const win::Bitmap bitmap{CreateCompatibleBitmap(dc, win::Width(area), win::Height(area))};
  const win::Dc offScreen{CreateCompatibleDC(dc)};
  const win::Selected selected{offScreen, bitmap};
  UsePalette(dc, look_.palette);
  UsePalette(offScreen, look_.palette);
  SetWindowOrgEx(offScreen, area.left, area.top, nullptr);
  FillRect(offScreen, &area, GetSysColorBrush(COLOR_BTNFACE));
  look_.picture.Draw(offScreen);
  BitBlt(dc, area.left, area.top, win::Width(area), win::Height(area), offScreen, area.left, area.top, SRCCOPY);
}

bool CWizardPage::RealizeColours() const {
  const win::WindowDc dc{Hwnd()};
  const win::SavedDc saved{dc};
  const bool changed = UsePalette(dc, look_.palette) != 0;
  if (changed) InvalidateRect(Hwnd(), &look_.picture.Place(), FALSE);
  return changed;
}

}  // namespace ftp
