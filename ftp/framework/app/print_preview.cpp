#include "ftp/framework/app/print_preview.h"

#include <algorithm>

#include "ftp/framework/app/printing.h"
#include "ftp/framework/messages.h"
#include "ftp/framework/resources/ids.h"

namespace ftp {
namespace {

constexpr char kPreviewClass[] = "VantorelFtpPrintPreview";
constexpr int kBarHeight = 36;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 24;
constexpr int kMargin = 16;
constexpr int kShadow = 4;
// A sheet of letter size, in inches times ten, when there is no printer to ask.
constexpr int kLetterWidth = 85;
constexpr int kLetterHeight = 110;

}  // namespace

PrintPreview::PrintPreview(HWND owner, Draw draw, std::function<void()> print)
    : owner_(owner), draw_(std::move(draw)), print_(std::move(print)) {}

bool PrintPreview::Open(HWND owner, Draw draw, std::function<void()> print) {
  auto* preview = new PrintPreview(owner, std::move(draw), std::move(print));
  preview->MeasurePaper();
  const RECT place = owner ? win::WindowRect(owner) : RECT{0, 0, 640, 480};
  if (!preview->Create({.className = kPreviewClass,
                        .title = UiText(IDS_PRINT_PREVIEW),
                        .style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                        .x = place.left,
                        .y = place.top,
                        .width = win::Width(place),
                        .height = win::Height(place),
                        .parent = owner})) {
    delete preview;
    return false;
  }
  const HWND window = preview->Hwnd();
  const auto button = [&](UINT text, int id, DWORD style) {
    const HWND made = CreateWindowExA(0, "BUTTON", UiText(text).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 0,
                                      0, kButtonWidth, kButtonHeight, window, reinterpret_cast<HMENU>(id),
                                      GetModuleHandleA(nullptr), nullptr);
    SendMessageA(made, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    return made;
  };
  preview->printButton_ = button(IDS_PREVIEW_PRINT, kPreviewPrint, BS_DEFPUSHBUTTON);
  preview->closeButton_ = button(IDS_PREVIEW_CLOSE, kPreviewClose, BS_PUSHBUTTON);
  preview->Layout();
  if (owner) EnableWindow(owner, FALSE);
  ShowWindow(window, SW_SHOW);
  SetFocus(preview->closeButton_);
  return true;
}

void PrintPreview::MeasurePaper() {
  const HDC screen = GetDC(nullptr);
  const int screenX = GetDeviceCaps(screen, LOGPIXELSX);
  const int screenY = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  const win::Dc printer = PrinterChoice::Current().Default();
  const int printerX = printer ? GetDeviceCaps(printer, LOGPIXELSX) : 0;
  const int printerY = printer ? GetDeviceCaps(printer, LOGPIXELSY) : 0;
  if (printerX <= 0 || printerY <= 0) {
    paper_ = {MulDiv(kLetterWidth, screenX, 10), MulDiv(kLetterHeight, screenY, 10)};
    printable_ = {};
    return;
  }
  paper_ = {MulDiv(GetDeviceCaps(printer, PHYSICALWIDTH), screenX, printerX),
            MulDiv(GetDeviceCaps(printer, PHYSICALHEIGHT), screenY, printerY)};
  printable_ = {MulDiv(GetDeviceCaps(printer, PHYSICALOFFSETX), screenX, printerX),
                MulDiv(GetDeviceCaps(printer, PHYSICALOFFSETY), screenY, printerY)};
}

void PrintPreview::Layout() const {
  const int top = (kBarHeight - kButtonHeight) / 2;
  SetWindowPos(printButton_, nullptr, kMargin / 2, top, kButtonWidth, kButtonHeight, SWP_NOZORDER);
  SetWindowPos(closeButton_, nullptr, kMargin / 2 + kButtonWidth + kMargin / 2, top, kButtonWidth, kButtonHeight,
               SWP_NOZORDER);
  InvalidateRect(Hwnd(), nullptr, TRUE);
}

// The whole sheet, as large as the window allows below the bar, centred.
RECT PrintPreview::PageRect() const {
  const RECT area = win::ClientRect(Hwnd());
  const int width = std::max(1, win::Width(area) - 2 * kMargin);
  const int height = std::max(1, win::Height(area) - kBarHeight - 2 * kMargin);
  const int paperWidth = std::max<LONG>(1, paper_.cx);
  const int paperHeight = std::max<LONG>(1, paper_.cy);
  // The scale that fits the sheet: the narrower of the two.
  int shownWidth = width;
  int shownHeight = MulDiv(paperHeight, width, paperWidth);
  if (shownHeight > height) {
    shownHeight = height;
    shownWidth = MulDiv(paperWidth, height, paperHeight);
  }
  const int left = (win::Width(area) - shownWidth) / 2;
  const int top = kBarHeight + kMargin + (height - shownHeight) / 2;
  return {left, top, left + shownWidth, top + shownHeight};
}

void PrintPreview::Paint(HDC dc) const {
  const RECT area = win::ClientRect(Hwnd());
  const RECT bar{0, 0, area.right, kBarHeight};
  FillRect(dc, &bar, GetSysColorBrush(COLOR_BTNFACE));
  const RECT below{0, kBarHeight, area.right, area.bottom};
  FillRect(dc, &below, GetSysColorBrush(COLOR_APPWORKSPACE));
  const RECT page = PageRect();
  RECT shadow = page;
  OffsetRect(&shadow, kShadow, kShadow);
  FillRect(dc, &shadow, GetSysColorBrush(COLOR_3DDKSHADOW));
  FillRect(dc, &page, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  FrameRect(dc, &page, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));

  const int saved = SaveDC(dc);
  IntersectClipRect(dc, page.left, page.top, page.right, page.bottom);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, std::max<LONG>(1, paper_.cx), std::max<LONG>(1, paper_.cy), nullptr);
  SetViewportExtEx(dc, win::Width(page), win::Height(page), nullptr);
  // The page's picture starts where the printer's reach starts.
  SetWindowOrgEx(dc, -printable_.x, -printable_.y, nullptr);
  SetViewportOrgEx(dc, page.left, page.top, nullptr);
  if (draw_) draw_(dc);
  RestoreDC(dc, saved);
}

void PrintPreview::Close() {
  if (owner_) EnableWindow(owner_, TRUE);
  DestroyWindow(Hwnd());
}

LRESULT PrintPreview::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      Layout();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(Hwnd(), &paint);
      Paint(dc);
      EndPaint(Hwnd(), &paint);
      return 0;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == kPreviewPrint) {
        // The object goes with its window; what prints is kept first.
        const auto print = print_;
        Close();
        if (print) print();
        return 0;
      }
      if (LOWORD(wParam) == kPreviewClose) {
        Close();
        return 0;
      }
      break;
    case WM_CLOSE:
      Close();
      return 0;
  }
  return Window::OnMessage(message, wParam, lParam);
}

}  // namespace ftp
