#include "ftp/client/views/command_view.h"

#include <richedit.h>

#include "base/com/variant.h"
#include "base/nlr/language.h"
#include "base/win/guards.h"
#include "base/win/module.h"
#include "ftp/client/application.h"
#include "ftp/client/document.h"
#include "ftp/client/views/content_view.h"
#include "ftp/client/views/site_content_view.h"
#include "ftp/framework/app/splitter.h"
#include "ftp/framework/child_key.h"
#include "ftp/framework/lists.h"
#include "ftp/framework/messages.h"
#include "ftp/resources/client/ids.h"

namespace ftp {
namespace {

enum ChildKey : WPARAM { kEnterKey = 1 };
constexpr int kHistoryRows = 10;

// The output is a first-version rich-edit control; a system without that library gets the later one.
constexpr char kOutputClass[] = "RICHEDIT";

const char* OutputClass() {
  static const win::Library first = win::LoadSystemLibrary("riched32.dll");
  if (first) return kOutputClass;
  static const win::Library later = win::LoadSystemLibrary("riched20.dll");
  return RICHEDIT_CLASSA;
}

struct CommandFonts {
  int users = 0;
  win::Font caption;
  win::Font boldCaption;
  win::Font history;
  win::Font output;
};

CommandFonts& Fonts() {
  static CommandFonts fonts;
  return fonts;
}

WNDPROC historyEditProcedure = nullptr;

// Enter in the history's edit field goes to the combo as a key, without a beep.
LRESULT CALLBACK HistoryEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN && wParam == VK_RETURN) {
    SendMessageA(GetParent(window), WM_KEYDOWN, VK_RETURN, lParam);
    return 0;
  }
  if (message == WM_CHAR && wParam == '\r') return 0;
  return CallWindowProcA(historyEditProcedure, window, message, wParam, lParam);
}

void MakeFonts(HWND view) {
  CommandFonts& fonts = Fonts();
  if (fonts.users++ > 0) return;
  const auto captionFont = [](int weight) {
    return CreateFontA(15, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "");
  };
  fonts.caption.Reset(captionFont(200));
  fonts.boldCaption.Reset(captionFont(700));
  const win::WindowDc dc{view};
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  const int points = MulDiv(metrics.tmHeight - metrics.tmInternalLeading, 72, dpi);
  LOGFONTA face{};
  GetObjectA(GetStockObject(SYSTEM_FONT), sizeof face, &face);
  face.lfHeight = -MulDiv(points - 2, dpi, 72);
  face.lfWidth = 0;
  face.lfWeight = 100;
  face.lfFaceName[0] = '\0';
  face.lfPitchAndFamily = FF_SWISS;
  fonts.history.Reset(CreateFontIndirectA(&face));
  face.lfPitchAndFamily = FF_MODERN;
  fonts.output.Reset(CreateFontIndirectA(&face));
}

void DropFonts() {
  CommandFonts& fonts = Fonts();
  if (--fonts.users > 0) return;
  fonts.caption.Reset();
  fonts.boldCaption.Reset();
  fonts.history.Reset();
  fonts.output.Reset();
}

}  // namespace

CCommandOutput::CCommandOutput() {
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  if (window == RGB(255, 0, 0)) {
    commands_ = RGB(255, 255, 255), errors_ = RGB(255, 255, 0), progress_ = RGB(0, 255, 255);
  } else if (window == RGB(0, 128, 0)) {
    commands_ = RGB(255, 255, 255), errors_ = RGB(191, 0, 0), progress_ = RGB(0, 0, 255);
  } else if (window == RGB(0, 0, 255)) {
    commands_ = RGB(0, 255, 0), errors_ = RGB(255, 255, 0), progress_ = RGB(0, 255, 255);
  } else {
    commands_ = RGB(0, 0, 255), errors_ = RGB(255, 0, 0), progress_ = RGB(0, 128, 0);
  }
}

void CCommandOutput::MoveToEnd() const { Send(EM_SETSEL, static_cast<WPARAM>(-1), -1); }

void CCommandOutput::AppendText(int kind, const std::string& text) const {
  CHARFORMATA format{.cbSize = sizeof format, .dwMask = CFM_COLOR};
  switch (static_cast<EngineEvent>(kind)) {
    case EngineEvent::Command:
      format.crTextColor = commands_;
      break;
    case EngineEvent::Error:
      format.crTextColor = errors_;
      break;
    case EngineEvent::Progress:
      format.crTextColor = progress_;
      break;
    case EngineEvent::Listing:
    case EngineEvent::Help:
      format.crTextColor = GetSysColor(COLOR_WINDOWTEXT);
      break;
    default:
      format.crTextColor = RGB(0, 0, 128);
  }
  Send(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  Send(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  Send(EM_SCROLLCARET);
}

void CCommandOutput::ShowMenu(POINT at) {
  const win::Menu menu{LoadMenuA(nlr::GetResourceInstance(), MAKEINTRESOURCEA(IDR_POPUPS))};
  if (!menu) return;
  ClientToScreen(Hwnd(), &at);
  const UINT chosen =
      TrackPopupMenu(GetSubMenu(menu, POPUP_COMMAND), TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, Hwnd(), nullptr);
  if (chosen) Send(WM_COMMAND, chosen);
}

LRESULT CCommandOutput::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_RBUTTONDOWN:
      ShowMenu({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      break;
    case WM_COMMAND:
      if (lParam) break;
      if (LOWORD(wParam) == ID_EDIT_CLEAR_ALL) {
        Send(EM_SETREADONLY, FALSE);
        Send(EM_SETSEL, 0, -1);
        Send(WM_CLEAR);
        Send(EM_SETREADONLY, TRUE);
      }
      if (LOWORD(wParam) == ID_EDIT_COPY) Send(WM_COPY);
      if (LOWORD(wParam) == ID_EDIT_SELECT_ALL) Send(EM_SETSEL, 0, -1);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (auto* view = WindowObject<CCommandView>(GetParent(Hwnd()))) {
        CVFtpCDoc& document = static_cast<CVFtpCDoc&>(view->GetDocument());
        if (message == WM_SETFOCUS) {
          DeactivateBrowseView(document.GetSiteContentView());
          DeactivateBrowseView(document.GetContentView());
          ActivateBrowseView(view);
        } else if (wParam) {
          DeactivateBrowseView(view);
        }
      }
      break;
  }
  return SubclassedControl::OnMessage(message, wParam, lParam);
}

LRESULT CHistoryCombo::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN && wParam == VK_RETURN) {
    SendMessageA(GetParent(Hwnd()), ChildKeyMessage(), kEnterKey, GetDlgCtrlID(Hwnd()));
    return 0;
  }
  return SubclassedControl::OnMessage(message, wParam, lParam);
}

CCommandView::CCommandView(Document& document)
    : CCaptionView(document),
      icon_(static_cast<HICON>(
          LoadImageA(win::ThisModule(), MAKEINTRESOURCEA(IDI_COMMAND_WINDOW), IMAGE_ICON, 16, 16, 0))) {}

CCommandView::~CCommandView() { Withdraw(); }

// A destroyed view is no longer the engine's output target; another command window of the same
// engine takes its place.
void CCommandView::Withdraw() {
  IFtpEngine* engine = std::exchange(registeredWith_, nullptr);
  if (!engine) return;
  CCommandView* heir = nullptr;
  for (View* view : GetDocument().Views())
    if (auto* other = dynamic_cast<CCommandView*>(view); other && other != this && other->registeredWith_ == engine)
      heir = other;
  engine->SetOutputTarget(heir);
}

int CCommandView::PaneColumn() const {
  const auto* splitter = WindowObject<Splitter>(GetParent(Hwnd()));
  int column = 0;
  return splitter && splitter->IsPane(Hwnd(), nullptr, &column) ? column : 0;
}

IFtpEngine* CCommandView::PaneEngine() const {
  const auto& document = static_cast<const CVFtpCDoc&>(GetDocument());
  if (document.viewSettings.viewType == ViewType::SiteToSite && PaneColumn() == 1 && TheApp().Engine2())
    return TheApp().Engine2();
  return TheApp().Engine1();
}

bool CCommandView::SendCommandLine(const std::string& text, CommandSource source) {
  IFtpEngine* engine = PaneEngine();
  if (!engine) return false;
  com::Bstr line = com::MakeBstr(text);
  com::Bstr error;
  return engine->ExecuteCommandLine(line, source, error.Put()) == S_OK;
}

void CCommandView::DoAction(int code) const {
  if (code == 0) output_.Send(WM_COPY);
  if (code == 1) history_.Send(WM_CLEAR);
  if (code == 3) output_.Send(EM_SETSEL, 0, -1);
}

void CCommandView::OnEnter() {
  const std::string text = win::WindowText(history_.Hwnd());
  SendCommandLine(text, CommandSource::CommandWindow);
  const win::ListControl combo{history_.Hwnd()};
  const int count = combo.Count();
  if (!history_.Hwnd()) return;
  if (combo.Selection() < 0 && count > 0) {
    combo.Insert(count - 1, text);
    SizeComboDropDownByFont(history_.Hwnd(), kHistoryRows);
  }
  const int now = combo.Count();
  SetWindowTextA(history_.Hwnd(), "");
  combo.Select(now > count ? now - 1 : -1);
}

void CCommandView::OnDraw(HDC dc) { DrawCaptionStrip(Hwnd(), dc, Active(), icon_, kStripHeight); }

LRESULT CCommandView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == ChildKeyMessage() && wParam == kEnterKey && lParam == IDC_COMMAND_HISTORY) {
    OnEnter();
    return 0;
  }
  if (const auto coloured = CaptionColours(message, wParam, lParam)) return *coloured;
  switch (message) {
    case WM_CREATE: {
      MakeFonts(Hwnd());
      caption_ =
          CreateWindowExA(0, "STATIC", UiText(IDS_COMMAND_WINDOW).c_str(), WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP,
                          28, 3, 100, 12, Hwnd(), win::FromParam<HMENU__>(IDC_CAPTION), win::ThisModule(), nullptr);
      SendMessageA(caption_, WM_SETFONT, reinterpret_cast<WPARAM>(Fonts().caption.Get()), FALSE);
      if (!output_.Create(OutputClass(),
                          WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOHSCROLL | ES_READONLY | ES_AUTOVSCROLL,
                          {0, 20, 10, 10}, Hwnd(), IDC_COMMAND_OUTPUT))
        return -1;
      output_.Send(
          EM_SETOPTIONS, ECOOP_SET,
          ECO_AUTOWORDSELECTION | ECO_AUTOVSCROLL | ECO_AUTOHSCROLL | ECO_READONLY | ECO_NOHIDESEL | ECO_SAVESEL);
      const int background = GetSysColor(COLOR_BTNFACE) == GetSysColor(COLOR_WINDOWTEXT) ? COLOR_WINDOW : COLOR_BTNFACE;
      output_.Send(EM_SETBKGNDCOLOR, 0, GetSysColor(background));
      output_.Send(WM_SETFONT, reinterpret_cast<WPARAM>(Fonts().output.Get()));
      registeredWith_ = PaneEngine();
      if (registeredWith_) registeredWith_->SetOutputTarget(this);
      if (!history_.Create("COMBOBOX", WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, {0, 0, 10, 100},
                           Hwnd(), IDC_COMMAND_HISTORY))
        return -1;
      history_.Send(WM_SETFONT, reinterpret_cast<WPARAM>(Fonts().history.Get()));
      win::ListControl{history_.Hwnd()}.Add("");
      SizeComboDropDownByFont(history_.Hwnd(), kHistoryRows);
      if (const HWND edit = GetWindow(history_.Hwnd(), GW_CHILD))
        historyEditProcedure = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HistoryEditProc)));
      return 0;
    }
    case WM_DESTROY:
      Withdraw();
      DropFonts();
      break;
    case WM_SIZE: {
      const int cx = LOWORD(lParam);
      const int cy = HIWORD(lParam);
      if (caption_) MoveWindow(caption_, 28, 3, std::max(0, cx - 34), 12, TRUE);
      if (output_.Hwnd()) MoveWindow(output_.Hwnd(), 0, 20, cx, std::max(0, cy - 40), TRUE);
      if (history_.Hwnd()) SetWindowPos(history_.Hwnd(), nullptr, -2, cy - 20, cx + 4, 21 * 6, SWP_NOZORDER);
      SizeComboDropDownByFont(history_.Hwnd(), kHistoryRows);
      return 0;
    }
    case WM_SETFOCUS:
      ActivateBrowseView(this);
      SetFocus(history_.Hwnd());
      return 0;
    case WM_KILLFOCUS:
      DeactivateBrowseView(this);
      return 0;
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(lParam) == history_.Hwnd()) {
        CVFtpCDoc& document = static_cast<CVFtpCDoc&>(GetDocument());
        if (HIWORD(wParam) == CBN_SETFOCUS) {
          DeactivateBrowseView(document.GetSiteContentView());
          DeactivateBrowseView(document.GetContentView());
          ActivateBrowseView(this);
        }
        if (HIWORD(wParam) == CBN_KILLFOCUS) DeactivateBrowseView(this);
        return 0;
      }
      break;
    case WM_CONTEXTMENU: {
      POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      POINT inside = at;
      ScreenToClient(Hwnd(), &inside);
      const RECT area = win::ClientRect(Hwnd());
      if (GetCapture() || !PtInRect(&area, inside)) return 0;
      const win::Menu menu{LoadMenuA(nlr::GetResourceInstance(), MAKEINTRESOURCEA(IDR_POPUPS))};
      if (menu)
        TrackPopupMenu(GetSubMenu(menu, POPUP_COMMAND), TPM_RIGHTBUTTON, at.x, at.y, 0, TheApp().MainWindow(), nullptr);
      return 0;
    }
  }
  return CCaptionView::OnMessage(message, wParam, lParam);
}

}  // namespace ftp
