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

CWizardPage::CWizardPage(const WizardPictures& pictures, int templateId, DWORD buttons)
    : CPropertyPage(templateId, UiText(IDS_APP_TITLE)), pictures_(pictures), buttons_(buttons) {}

std::optional<LRESULT> CWizardPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  WizardResources& shared = TheLibrary().wizard;
  if (message == WM_INITDIALOG) {
    if (shared.livePages++ == 0) MakeLook();
    if (shared.titleFont) Item(IDC_WIZARD_HEADING).Send(WM_SETFONT, reinterpret_cast<WPARAM>(shared.titleFont.Get()));
  } else if (message == WM_DESTROY) {
    if (shared.livePages > 0 && --shared.livePages == 0) shared.titleFont.Reset();
  } else if (message == WM_PAINT && Item(IDC_WIZARD_PICTURE)) {
    Paint();
    return 0;
  } else if (message == WM_QUERYNEWPALETTE ||
             (message == WM_PALETTECHANGED && reinterpret_cast<HWND>(wParam) != Hwnd())) {
    return RealizeColours();
  }
  return CPropertyPage::OnMessage(message, wParam, lParam);
}

// The first page of a wizard: a new title font, and the wizard's own picture, loaded again.
void CWizardPage::MakeLook() const {
  WizardResources& shared = TheLibrary().wizard;
  const win::WindowDc dc{Hwnd()};
  shared.titleFont = DeriveFont(dc, DEFAULT_GUI_FONT, kTitleGrowth, FW_SEMIBOLD, FF_ROMAN);
  CDIBitmap& picture = shared.picture;
  // A picture that is missing is not drawn; the one of the wizard before does not stand in.
  picture.Release();
  picture.LoadFromResource(Resources(),
                           HasManyColours(ColourDepth(dc)) ? pictures_.pictureId : pictures_.sixteenColourPictureId);
  shared.palette = picture.MakePalette();
  const RECT area = PictureArea();
  picture.MoveTo((area.left + area.right - picture.Width()) / 2, (area.top + area.bottom - picture.Height()) / 2);
}

HFONT CWizardPage::ListFont() const {
  WizardResources& shared = TheLibrary().wizard;
  if (!std::exchange(shared.listFontMade, true)) {
    const win::WindowDc dc{Hwnd()};
    shared.listFont = DeriveFont(dc, SYSTEM_FONT, -kListShrinkage, FW_THIN, FF_MODERN | FIXED_PITCH);
  }
  return shared.listFont.Get();
}

RECT CWizardPage::PictureArea() const {
  RECT area = win::WindowRect(Item(IDC_WIZARD_PICTURE));
  MapWindowPoints(nullptr, Hwnd(), reinterpret_cast<POINT*>(&area), 2);
  return area;
}

void CWizardPage::Paint() const {
  const win::PaintDc dc{Hwnd()};
  if (!TheLibrary().wizard.picture.Loaded()) return;
  const RECT area = PictureArea();
  const win::SavedDc saved{dc};
  const win::Bitmap bitmap{CreateCompatibleBitmap(dc, win::Width(area), win::Height(area))};
  const win::Dc offScreen{CreateCompatibleDC(dc)};
  const win::Selected selected{offScreen, bitmap};
  UsePalette(dc, TheLibrary().wizard.palette);
  UsePalette(offScreen, TheLibrary().wizard.palette);
  SetWindowOrgEx(offScreen, area.left, area.top, nullptr);
  FillRect(offScreen, &area, GetSysColorBrush(COLOR_BTNFACE));
  TheLibrary().wizard.picture.Draw(offScreen);
  BitBlt(dc, area.left, area.top, win::Width(area), win::Height(area), offScreen, area.left, area.top, SRCCOPY);
}

bool CWizardPage::RealizeColours() const {
  const win::WindowDc dc{Hwnd()};
  const win::SavedDc saved{dc};
  const bool changed = UsePalette(dc, TheLibrary().wizard.palette) != 0;
  if (changed) InvalidateRect(Hwnd(), &TheLibrary().wizard.picture.Place(), FALSE);
  return changed;
}

}  // namespace ftp
