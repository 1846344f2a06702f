/*
 * Shows the session's help in two ways: a lasting window with a list of contents beside the
 * topic's text, and a short pop-up at a dialog's control. Both take their topics from the book
 * that SessionHelp parses from the module's resource, and both draw with one shared font. The
 * process has one help window, which later calls reuse until it is destroyed. A pop-up instead
 * carries its own state from WM_NCCREATE to WM_NCDESTROY and ends itself through ClosePopup at a
 * click, a key or the loss of focus or capture.
 */
#include "hostsession/companions/framework/help_window.h"

#include <algorithm>
#include <string>

#include "base/win/module.h"

namespace q7 {

namespace {

constexpr char kWindowClass[] = "Q7HelpWindow";
constexpr char kPopupClass[] = "Q7HelpPopup";
constexpr char kHelpResource[] = "HELPTEXT";
constexpr char kCaption[] = "Vantorel Host Session Help";
enum Child : int { kContentsList = 100, kTopicText = 101 };
constexpr int kContentsWidth = 200;
constexpr int kMargin = 4;
constexpr int kPopupWidth = 320;
constexpr int kPopupPadding = 6;

// Shared by the whole process; the font outlives the window, so that a reopened window and the
// pop-ups use it again.
struct HelpWindowState {
  HWND window = nullptr;
  HFONT font = nullptr;
};

HelpWindowState& State() {
  static HelpWindowState state;
  return state;
}

std::string ResourceText(HMODULE module, const char* name) {
  const HRSRC found = FindResourceA(module, name, RT_RCDATA);
  const HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  // The length comes from the resource's size, because the data need not end in a zero. Whatever
  // step fails, the result is an empty string, which parses to an empty book.
  return bytes ? std::string{bytes, SizeofResource(module, found)} : std::string{};
}

HFONT HelpFont() {
  HelpWindowState& state = State();
  // Made at first use in the system's message font. The controls that receive it do not own it, so
  // they leave it intact when they go.
  if (!state.font) {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    state.font = CreateFontIndirectA(&metrics.lfMessageFont);
  }
  return state.font;
}

void ShowTopic(HWND window, const HelpTopic& topic) {
  SetDlgItemTextA(window, kTopicText, topic.text.c_str());
  const std::string caption =
      topic.number == HelpBook::kContents ? kCaption : std::string{kCaption} + " - " + topic.title;
  SetWindowTextA(window, caption.c_str());
  const HWND list = GetDlgItem(window, kContentsList);
  const int count = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
  // A topic outside the contents matches no row, and -1 then clears the selection. Setting the
  // selection by message sends no LBN_SELCHANGE, so this does not lead back into ShowTopic.
  int selected = -1;
  for (int row = 0; row < count; ++row) {
    if (uint32_t(SendMessageA(list, LB_GETITEMDATA, WPARAM(row), 0)) == topic.number) selected = row;
  }
  SendMessageA(list, LB_SETCURSEL, WPARAM(selected), 0);
}

void Layout(HWND window) {
  RECT area{};
  GetClientRect(window, &area);
  // A client area of 600 by 400 gives a list of 200 by 392 and, from x 208, a text of 388 by 392.
  // The lower bound of zero keeps a very small window from asking for negative sizes.
  const int height = std::max(0L, area.bottom - 2 * kMargin);
  MoveWindow(GetDlgItem(window, kContentsList), kMargin, kMargin, kContentsWidth, height, TRUE);
  const int left = 2 * kMargin + kContentsWidth;
  MoveWindow(GetDlgItem(window, kTopicText), left, kMargin, std::max(0L, area.right - left - kMargin), height, TRUE);
}

LRESULT CALLBACK HelpWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const HINSTANCE module = win::ThisModule();
      const HWND list =
          CreateWindowExA(WS_EX_CLIENTEDGE, "LISTBOX", "",
                          WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0, 0, 0,
                          0, window, HMENU(INT_PTR(kContentsList)), module, nullptr);
      const HWND text = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                                        WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_READONLY, 0,
                                        0, 0, 0, window, HMENU(INT_PTR(kTopicText)), module, nullptr);
      for (const HWND child : {list, text}) SendMessageA(child, WM_SETFONT, WPARAM(HelpFont()), FALSE);
      for (const HelpTopic* topic : SessionHelp().Contents()) {
        const LRESULT row = SendMessageA(list, LB_ADDSTRING, 0, LPARAM(topic->title.c_str()));
        // The list does not sort, so the rows keep the order of the contents. The topic's number
        // goes with the row, so that finding the topic does not depend on its title being unique.
        SendMessageA(list, LB_SETITEMDATA, WPARAM(row), LPARAM(topic->number));
      }
      return 0;
    }
    case WM_SIZE:
      Layout(window);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kContentsList && HIWORD(wParam) == LBN_SELCHANGE) {
        const HWND list = GetDlgItem(window, kContentsList);
        const LRESULT row = SendMessageA(list, LB_GETCURSEL, 0, 0);
        if (row >= 0) {
          if (const HelpTopic* topic = SessionHelp().Find(uint32_t(SendMessageA(list, LB_GETITEMDATA, row, 0))))
            ShowTopic(window, *topic);
        }
      }
      return 0;
    case WM_CTLCOLORSTATIC:
      // The topic's text is read-only, but it reads as a page, not as a disabled field.
      if (HWND(lParam) == GetDlgItem(window, kTopicText)) {
        SetBkColor(HDC(wParam), GetSysColor(COLOR_WINDOW));
        SetTextColor(HDC(wParam), GetSysColor(COLOR_WINDOWTEXT));
        return LRESULT(GetSysColorBrush(COLOR_WINDOW));
      }
      break;
    case WM_SETFOCUS:
      // The frame itself has no use for keys; the list takes them, so the arrow keys change the
      // topic at once.
      SetFocus(GetDlgItem(window, kContentsList));
      return 0;
    case WM_DESTROY:
      // Forgets the handle, also when the window goes along with its owner, so the next request
      // makes a new one.
      if (State().window == window) State().window = nullptr;
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// What a pop-up gives back when it goes: the focus, to the window that had it, unless the focus went elsewhere.
struct PopupState {
  // The window that had the focus when the pop-up was made; it may be gone by the end, so it is
  // checked before use.
  HWND previousFocus;
  bool closing = false;
};

// Ends the pop-up; with the focus given back, its owner is active again first, so that the owner's activation does
// not move the focus after it.
void ClosePopup(HWND window, PopupState* state, bool giveFocusBack) {
  // Hiding, moving the focus and destroying send WM_KILLFOCUS or WM_CAPTURECHANGED back into the
  // procedure, which calls this again. The mark, set before any of them, stops the second round.
  if (!state || state->closing) return;
  state->closing = true;
  if (giveFocusBack && IsWindow(state->previousFocus)) {
    ShowWindow(window, SW_HIDE);
    SetActiveWindow(GetAncestor(state->previousFocus, GA_ROOT));
    SetFocus(state->previousFocus);
  }
  // WM_NCDESTROY arrives inside this call and frees the state, so nothing may read it afterwards.
  DestroyWindow(window);
}

// The pop-up paints its text and goes at the next click or key, also a click in another window.
LRESULT CALLBACK PopupProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<PopupState*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  switch (message) {
    case WM_NCCREATE:
      // The creation parameter is the window that had the focus. The message still goes on to the
      // default procedure, which stores the window's text that WM_PAINT reads back.
      SetWindowLongPtrA(window, GWLP_USERDATA,
                        LONG_PTR(new PopupState{HWND(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams)}));
      break;
    case WM_NCDESTROY:
      delete state;
      SetWindowLongPtrA(window, GWLP_USERDATA, 0);
      break;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(window, &paint);
      RECT area{};
      GetClientRect(window, &area);
      FillRect(dc, &area, GetSysColorBrush(COLOR_INFOBK));
      InflateRect(&area, -kPopupPadding, -kPopupPadding);
      const HGDIOBJ before = SelectObject(dc, HelpFont());
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
      char text[2048] = "";
      GetWindowTextA(window, text, sizeof text);
      DrawTextA(dc, text, -1, &area, DT_WORDBREAK | DT_NOPREFIX);
      // The shared font must be out of the device context before it is released.
      SelectObject(dc, before);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      ClosePopup(window, state, true);
      return 0;
    case WM_KILLFOCUS:
      // The focus has already gone to a window of the user's choice, so it is not fetched back.
      if (HWND(wParam) != window) ClosePopup(window, state, false);
      return 0;
    case WM_CAPTURECHANGED:
      if (HWND(lParam) != window) ClosePopup(window, state, false);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterClasses() {
  // The initializer of the static runs once, so later calls do not register the classes again.
  static const bool registered = [] {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = HelpWindowProcedure;
    windowClass.hInstance = win::ThisModule();
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.hIcon = LoadIconA(win::ThisModule(), "VANTOR8");
    windowClass.lpszClassName = kWindowClass;
    RegisterClassA(&windowClass);
    WNDCLASSA popupClass{};
    popupClass.style = CS_DROPSHADOW | CS_SAVEBITS;
    popupClass.lpfnWndProc = PopupProcedure;
    popupClass.hInstance = win::ThisModule();
    popupClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    popupClass.lpszClassName = kPopupClass;
    RegisterClassA(&popupClass);
    return true;
  }();
  (void)registered;
}

}  // namespace

const HelpBook& SessionHelp() {
  // Parsed at the first call and never changed, so topic pointers stay good for the life of the
  // module.
  static const HelpBook book = HelpBook::Parse(ResourceText(win::ThisModule(), kHelpResource));
  return book;
}

HWND ShowHelpWindow(HWND owner, uint32_t number) {
  const HelpTopic* topic = SessionHelp().Find(number);
  // An unknown number opens the contents topic instead; the call fails when the book lacks that as
  // well.
  if (!topic) topic = SessionHelp().Find(HelpBook::kContents);
  if (!topic) return nullptr;
  RegisterClasses();
  HelpWindowState& state = State();
  // The owner counts only when the window is made; an open window keeps its first owner and just
  // changes its topic.
  if (!state.window || !IsWindow(state.window)) {
    state.window = CreateWindowExA(0, kWindowClass, kCaption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 640,
                                   440, owner, nullptr, win::ThisModule(), nullptr);
    if (!state.window) return nullptr;
  }
  ShowTopic(state.window, *topic);
  ShowWindow(state.window, SW_SHOWNORMAL);
  SetForegroundWindow(state.window);
  return state.window;
}

bool ShowHelpPopup(HWND control, const HelpTopic& topic) {
  if (topic.text.empty()) return false;
  RegisterClasses();
  // The text's size at the pop-up's width decides its height.
  const HDC dc = GetDC(nullptr);
  // Measured in the font that WM_PAINT uses; with another one the text would not fit the box.
  const HGDIOBJ before = SelectObject(dc, HelpFont());
  // The text may be 320 - 12 = 308 pixels wide; DT_CALCRECT then sets the right and bottom edges
  // to what it really takes.
  RECT size{0, 0, kPopupWidth - 2 * kPopupPadding, 0};
  DrawTextA(dc, topic.text.c_str(), -1, &size, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
  SelectObject(dc, before);
  ReleaseDC(nullptr, dc);
  RECT place{};
  GetWindowRect(control, &place);
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  // The 2 is the border's pixel on either side: a text of 200 by 30 makes a window of 214 by 44.
  const int width = size.right + 2 * kPopupPadding + 2, height = size.bottom + 2 * kPopupPadding + 2;
  // In a work area from 0 to 1024, a pop-up 214 wide for a control at 900 moves left to 810. The
  // inner maximum keeps the upper limit from falling below the lower one, which std::clamp
  // requires.
  const int x = std::clamp(int(place.left), int(work.left), std::max(int(work.left), int(work.right) - width));
  // Below the control if it fits, else above. With the work area ending at 740, a control from 710
  // to 730 and a height of 44, 774 is too low, so the pop-up starts at 666.
  const int y =
      place.bottom + height <= work.bottom ? int(place.bottom) : std::max(int(work.top), int(place.top) - height);
  const HWND popup =
      CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kPopupClass, topic.text.c_str(), WS_POPUP | WS_BORDER, x, y,
                      width, height, GetAncestor(control, GA_ROOT), nullptr, win::ThisModule(), GetFocus());
  if (!popup) return false;
  // The pop-up takes the keys while it shows, so that the key that ends it reaches no dialog.
  ShowWindow(popup, SW_SHOW);
  UpdateWindow(popup);
  SetFocus(popup);
  // With the capture, clicks beside the pop-up reach its procedure too and end it. It comes last,
  // when the window is shown and has the focus.
  SetCapture(popup);
  return true;
}

}  // namespace q7
