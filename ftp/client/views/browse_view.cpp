#include "ftp/client/views/browse_view.h"

#include <commctrl.h>

#include "base/win/guards.h"
#include "base/win/module.h"
#include "ftp/client/application.h"
#include "ftp/client/document.h"
#include "ftp/client/views/content_view.h"
#include "ftp/common/engine_access.h"
#include "ftp/framework/app/frame.h"
#include "ftp/framework/app/splitter.h"
#include "ftp/resources/client/ids.h"

namespace ftp {
namespace {

constexpr int kContentStyle = 0x23;

struct CaptionFonts {
  int users = 0;
  win::Font normal;
  win::Font bold;
};

CaptionFonts& Fonts() {
  static CaptionFonts fonts;
  return fonts;
}

}  // namespace

HFONT CaptionFont(bool bold) { return bold ? Fonts().bold.Get() : Fonts().normal.Get(); }

void HoldCaptionFonts(bool hold) {
  CaptionFonts& fonts = Fonts();
  if (hold && fonts.users++ == 0) {
    LOGFONTA face{};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face);
    fonts.normal.Reset(CreateFontIndirectA(&face));
    face.lfWeight = FW_BOLD;
    fonts.bold.Reset(CreateFontIndirectA(&face));
  }
  if (!hold && --fonts.users == 0) {
    fonts.normal.Reset();
    fonts.bold.Reset();
  }
}

void DrawCaptionStrip(HWND window, HDC dc, bool active, HICON icon, int height) {
  RECT strip = win::ClientRect(window);
  strip.bottom = height;
  FillRect(dc, &strip, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_BTNFACE));
  SetBkMode(dc, TRANSPARENT);
  if (icon) DrawIconEx(dc, 4, 2, icon, 16, 16, 0, nullptr, DI_NORMAL);
  // The light top and left of the frame; the raised edge draws the dark bottom and right over it.
  const win::Brush light{CreateSolidBrush(GetSysColor(COLOR_BTNHIGHLIGHT))};
  RECT top{strip.left, strip.top, strip.right, strip.top + 1};
  RECT left{strip.left, strip.top, strip.left + 1, strip.bottom};
  FillRect(dc, &top, light);
  FillRect(dc, &left, light);
  DrawEdge(dc, &strip, EDGE_RAISED, BF_BOTTOMRIGHT);
}

void CCaptionView::SetActive(bool on) {
  active_ = on;
  if (!Hwnd()) return;
  RECT strip = win::ClientRect(Hwnd());
  strip.bottom = StripHeight();
  RedrawWindow(Hwnd(), &strip, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

std::optional<LRESULT> CCaptionView::CaptionColours(UINT message, WPARAM wParam, LPARAM lParam) const {
  if (message != WM_CTLCOLORSTATIC) return std::nullopt;
  const auto dc = reinterpret_cast<HDC>(wParam);
  // Any other static child, the listing animation among them, paints on the window colour by itself.
  if (GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) != IDC_CAPTION) {
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return 0;
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(active_ ? COLOR_CAPTIONTEXT : COLOR_BTNTEXT));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(active_ ? COLOR_ACTIVECAPTION : COLOR_BTNFACE));
}

void ActivateBrowseView(CCaptionView* view) {
  if (!view) return;
  view->SetActive(true);
  if (FrameWindow* frame = view->Frame()) frame->SetActiveView(view, false);
}

void DeactivateBrowseView(CCaptionView* view) {
  if (view) view->SetActive(false);
}

CBrowseView::CBrowseView(Document& document) : CCaptionView(document) {}

CBrowseView::~CBrowseView() = default;

CVFtpCDoc& CBrowseView::Doc() const { return static_cast<CVFtpCDoc&>(GetDocument()); }

int CBrowseView::PaneIndex() const {
  const auto* splitter = WindowObject<Splitter>(GetParent(Hwnd()));
  int row = 0;
  int column = 0;
  return splitter && splitter->IsPane(Hwnd(), &row, &column) && row == 0 && column == 0 ? 0 : 1;
}

void CBrowseView::RefreshCaption() {
  if (caption_) SetWindowTextA(caption_, GetCaptionText().c_str());
}

void CBrowseView::CreateStripTip() {
  tip_ =
      CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Hwnd(), nullptr, win::ThisModule(), nullptr);
  if (!tip_) return;
  // The list below the strip takes the mouse for itself, so only the strip reaches this window.
  TTTOOLINFOA tool{.cbSize = sizeof tool,
                   .uFlags = TTF_IDISHWND,
                   .hwnd = Hwnd(),
                   .uId = reinterpret_cast<UINT_PTR>(Hwnd()),
                   .lpszText = LPSTR_TEXTCALLBACKA};
  SendMessageA(tip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

void CBrowseView::OnActivateView(bool active) {
  if (!active || !Hwnd()) return;
  const HWND frame = GetAncestor(Hwnd(), GA_ROOT);
  const HWND focus = GetFocus();
  // Only a keyboard that is nowhere in particular is taken: one typing in the command line keeps it.
  if (GetForegroundWindow() == frame && (!focus || focus == frame)) SetFocus(Hwnd());
}

void CBrowseView::OnDraw(HDC dc) { DrawCaptionStrip(Hwnd(), dc, Active(), icon_, kCaptionHeight); }

LRESULT CBrowseView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (const auto coloured = CaptionColours(message, wParam, lParam)) return *coloured;
  // The tip hears of the mouse from here rather than by subclassing the view, through which every
  // notification of the list would then pass.
  if (tip_ && message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
    MSG relayed{.hwnd = Hwnd(), .message = message, .wParam = wParam, .lParam = lParam};
    SendMessageA(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
  }
  switch (message) {
    case WM_CREATE: {
      HoldCaptionFonts(true);
      icon_.Reset(static_cast<HICON>(
          LoadImageA(win::ThisModule(), MAKEINTRESOURCEA(GetCaptionIconId()), IMAGE_ICON, 16, 16, 0)));
      const RECT area = win::ClientRect(Hwnd());
      caption_ = CreateWindowExA(0, "STATIC", GetCaptionText().c_str(), WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, 28,
                                 3, std::max<LONG>(0, area.right - 32), 17, Hwnd(),
                                 win::FromParam<HMENU__>(IDC_CAPTION), win::ThisModule(), nullptr);
      SendMessageA(caption_, WM_SETFONT, reinterpret_cast<WPARAM>(CaptionFont(false)), FALSE);
      CreateStripTip();
      const RECT content{0, kCaptionHeight, area.right, std::max<LONG>(kCaptionHeight, area.bottom - 27)};
      return CreateContentWindow(WS_CHILD | WS_VISIBLE | kContentStyle, content) ? 0 : -1;
    }
    case WM_DESTROY:
      HoldCaptionFonts(false);
      break;
    case WM_SIZE:
      if (caption_) MoveWindow(caption_, 28, 3, std::max(0, LOWORD(lParam) - 32), 17, TRUE);
      break;
    case WM_SETFOCUS:
      // A site pane becomes active only while connected.
      if (!dynamic_cast<CContentView*>(this) && !HasState(TheApp().Engine1(), kStateConnected)) return 0;
      ActivateBrowseView(this);
      RefreshCaption();
      OnCaptionActivated();
      FocusContent();
      return 0;
    case WM_KILLFOCUS:
      DeactivateBrowseView(this);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_DELETE) DoAction(ViewAction::Delete);
      break;
    case WM_NOTIFY: {
      auto* tip = reinterpret_cast<NMTTDISPINFOA*>(lParam);
      if (tip->hdr.hwndFrom != tip_ || tip->hdr.code != TTN_GETDISPINFOA) break;
      tipText_ = GetCaptionText();
      tip->lpszText = tipText_.data();
      return 0;
    }
    case WM_CHAR:
      if (wParam == 3) DoAction(ViewAction::Copy);
      if (wParam == 24) DoAction(ViewAction::Cut);
      if (wParam == 22) DoAction(ViewAction::Paste);
      break;
  }
  return CCaptionView::OnMessage(message, wParam, lParam);
}

}  // namespace ftp
