// The tab strip of panel dialogs and the frame around their page area. The strip knows nothing of panels: it asks
// its dialog for its configuration and its tabs, and before every change of the selected tab.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "hostsession/dialog/base/dialog_client.h"
#include "hostsession/dialog/base/gdi_objects.h"
#include "hostsession/dialog/base/messages.h"
#include "hostsession/dialog/panels/panels.h"

namespace q7dlg {

namespace {

constexpr char kStripClass[] = "Q7TSWCTRL32";
constexpr char kFrameClass[] = "Q7TSWBDRCTRL32";
constexpr int kMostRows = 4;
constexpr int kRowShift = 10;
constexpr int kBottomMargin = 3;
constexpr UINT_PTR kHoverTimer = 2394;
constexpr UINT kHoverPeriod = 500;
constexpr int kNewLookPadding = 14;

struct TabItem {
  std::string caption;
  int mnemonic = -1;
  bool enabled = true;
};

struct TabStrip {
  HWND strip = nullptr;
  HWND frame = nullptr;
  int rowHeight = 0;
  int tabWidth = 0;
  int rows = 1;
  int perRow = 1;
  int selected = 0;
  int hover = -1;
  int rowStart[kMostRows] = {};
  RECT area{};
  DWORD flags = 0;
  bool focused = false;
  std::vector<TabItem> tabs;
};

std::vector<TabStrip*>& Strips() {
  static std::vector<TabStrip*> strips;
  return strips;
}

TabStrip* Of(HWND window) { return window ? reinterpret_cast<TabStrip*>(GetWindowLongPtrA(window, 0)) : nullptr; }

INT_PTR AskDialog(HWND strip, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND dialog = GetParent(strip);
  const auto procedure = reinterpret_cast<DLGPROC>(GetWindowLongPtrA(dialog, DWLP_DLGPROC));
  return procedure ? procedure(dialog, message, wParam, lParam) : 0;
}

TabItem ParseCaption(const char* text) {
  TabItem item;
  for (const char* c = text; c && *c; ++c) {
    if (*c == '&' && c[1] == '&') {
      item.caption += '&';
      ++c;
    } else if (*c == '&' && item.mnemonic < 0 && c[1]) {
      item.mnemonic = int(item.caption.size());
    } else {
      item.caption += *c;
    }
  }
  return item;
}

HFONT StripFont(HWND strip, bool selected) {
  if (const HFONT font = DialogFontOf(strip, !selected)) return font;
  return HFONT(GetStockObject(DEFAULT_GUI_FONT));
}

SIZE Extent(HWND strip, const std::string& text, bool selected) {
  const HDC dc = GetDC(strip);
  const HGDIOBJ before = SelectObject(dc, StripFont(strip, selected));
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
  SelectObject(dc, before);
  ReleaseDC(strip, dc);
  return size;
}

int Ascent(HWND strip) {
  const HDC dc = GetDC(strip);
  const HGDIOBJ before = SelectObject(dc, StripFont(strip, true));
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, before);
  ReleaseDC(strip, dc);
  return metrics.tmAscent;
}

int RowOfTab(const TabStrip& s, int tab) { return s.perRow > 0 ? tab / s.perRow : 0; }

// The front slot is the last one in use; the selected tab's row is rotated into it.
void Rotate(TabStrip& s) {
  const int selectedRow = RowOfTab(s, s.selected);
  for (int slot = 0; slot < s.rows; ++slot) {
    const int row = (selectedRow + 1 + slot) % s.rows;
    s.rowStart[slot] = row * s.perRow;
  }
}

void Layout(TabStrip& s) {
  const int count = int(s.tabs.size());
  const int used = std::max(int(s.area.bottom - s.area.top) - kBottomMargin, 1);
  s.rows = std::clamp(s.rows, 1, kMostRows);
  s.perRow = s.rows == 1 && count == 2 ? 3 : std::max(1, (count + s.rows - 1) / s.rows);
  s.rowHeight = std::max(used / s.rows, 1);
  s.tabWidth = std::max(1, (int(s.area.right - s.area.left) - kRowShift * s.rows + kRowShift) / s.perRow);
  Rotate(s);
}

bool NewSingleRow(const TabStrip& s) { return (s.flags & kTabNewLook) && s.rows == 1; }

RECT TabRect(const TabStrip& s, int tab) {
  RECT rect{};
  int slot = -1;
  for (int k = 0; k < s.rows; ++k) {
    if (tab >= s.rowStart[k] && tab < s.rowStart[k] + s.perRow) slot = k;
  }
  if (slot < 0) return rect;
  const int behind = s.rows - 1 - slot;
  const int top = s.area.top + (s.rows - 1 - behind) * s.rowHeight;
  int left = s.area.left + behind * kRowShift;
  const int position = tab - s.rowStart[slot];
  if (NewSingleRow(s)) {
    for (int i = s.rowStart[slot]; i < tab; ++i)
      left += Extent(s.strip, s.tabs[size_t(i)].caption, false).cx + kNewLookPadding + 1;
    rect = {left, top, left + Extent(s.strip, s.tabs[size_t(tab)].caption, false).cx + kNewLookPadding,
            top + s.rowHeight};
  } else {
    left += position * s.tabWidth;
    rect = {left, top, left + s.tabWidth - 1, top + s.rowHeight};
  }
  return rect;
}

// The selected tab stands higher than the others: they start lower by the raise, so that the selected tab's outline
// still lies inside the strip.
constexpr int kSelectedRaise = 2;

RECT UnselectedRect(const TabStrip& s, int tab) {
  RECT rect = TabRect(s, tab);
  rect.top += kSelectedRaise;
  return rect;
}

int HitTest(const TabStrip& s, POINT point) {
  for (int tab = 0; tab < int(s.tabs.size()); ++tab) {
    const RECT rect = TabRect(s, tab);
    if (PtInRect(&rect, point) && !s.tabs[size_t(tab)].caption.empty()) return tab;
  }
  return -1;
}

void DrawOutline(HDC dc, const RECT& r, bool selected, bool look3d) {
  const GdiObjects& o = SharedObjects();
  const auto poly = [dc](std::initializer_list<POINT> points) { Polyline(dc, std::data(points), int(points.size())); };
  const HGDIOBJ before = SelectObject(dc, o.framePen ? o.framePen : GetStockObject(BLACK_PEN));
  poly({{r.left, r.bottom - 1},
        {r.left, r.top + 4},
        {r.left + 4, r.top},
        {r.right - 5, r.top},
        {r.right - 1, r.top + 4},
        {r.right - 1, r.bottom}});
  if (look3d && o.lightPen && o.shadowPen) {
    SelectObject(dc, o.lightPen);
    poly({{r.left + 1, r.bottom}, {r.left + 1, r.top + 4}, {r.left + 4, r.top + 1}, {r.right - 4, r.top + 1}});
    SelectObject(dc, o.shadowPen);
    poly({{r.right - 4, r.top + 2}, {r.right - 2, r.top + 4}, {r.right - 2, r.bottom + 1}});
    if (selected) {
      SelectObject(dc, o.lightPen);
      poly({{r.left + 2, r.bottom}, {r.left + 2, r.top + 4}, {r.left + 4, r.top + 2}, {r.right - 4, r.top + 2}});
      SelectObject(dc, o.shadowPen);
      poly({{r.right - 4, r.top + 2}, {r.right - 3, r.top + 5}, {r.right - 3, r.bottom + 1}});
    }
  }
  SelectObject(dc, before);
}

void DrawBaseline(HDC dc, const TabStrip& s, int from, bool look3d) {
  const GdiObjects& o = SharedObjects();
  const int y = int(s.area.bottom) - 1;
  const int to = int(s.area.right);
  const HGDIOBJ before = SelectObject(dc, o.framePen ? o.framePen : GetStockObject(BLACK_PEN));
  MoveToEx(dc, from, y, nullptr);
  LineTo(dc, to, y);
  if (look3d && o.lightPen) {
    SelectObject(dc, o.lightPen);
    MoveToEx(dc, from, y + 1, nullptr);
    LineTo(dc, to - 1, y + 1);
  }
  SelectObject(dc, before);
}

void Paint(TabStrip& s) {
  PAINTSTRUCT paint;
  const HDC target = BeginPaint(s.strip, &paint);
  RECT client;
  GetClientRect(s.strip, &client);
  const HDC dc = CreateCompatibleDC(target);
  const HBITMAP bitmap = CreateCompatibleBitmap(target, client.right, client.bottom);
  const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  const bool look3d = s.flags & kTab3d;
  FillRect(dc, &client, GetSysColorBrush(look3d ? COLOR_BTNFACE : COLOR_WINDOW));
  SetBkMode(dc, TRANSPARENT);
  const auto caption = [&](int tab, bool selected) {
    const TabItem& item = s.tabs[size_t(tab)];
    RECT rect = selected ? TabRect(s, tab) : UnselectedRect(s, tab);
    const bool useSelectedFont = selected && !(s.flags & kTabNewLook);
    const HGDIOBJ font = SelectObject(dc, StripFont(s.strip, useSelectedFont));
    OffsetRect(&rect, 0, selected ? -1 : 1);
    SetTextColor(dc, GetSysColor(item.enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    std::string text = item.caption;
    SIZE size{};
    while (!text.empty()) {
      GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
      if (size.cx <= rect.right - rect.left - 4) break;
      text.pop_back();
    }
    DrawTextA(dc, text.c_str(), int(text.size()), &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (item.enabled && item.mnemonic >= 0 && size_t(item.mnemonic) < text.size()) {
      TEXTMETRICA metrics{};
      GetTextMetricsA(dc, &metrics);
      SIZE before{}, letter{};
      GetTextExtentPoint32A(dc, text.c_str(), item.mnemonic, &before);
      GetTextExtentPoint32A(dc, text.c_str() + item.mnemonic, 1, &letter);
      const int left = rect.left + (rect.right - rect.left - size.cx) / 2 + before.cx;
      const int top = rect.top + (rect.bottom - rect.top - size.cy) / 2 + metrics.tmAscent + 1;
      RECT bar{left, top, left + letter.cx, top + GetSystemMetrics(SM_CYBORDER)};
      FillRect(dc, &bar, GetSysColorBrush(COLOR_BTNTEXT));
    }
    if (selected && s.focused) {
      RECT focus{rect.left + 3, rect.top + 3, rect.right - 3, rect.bottom - 2};
      DrawFocusRect(dc, &focus);
    }
    SelectObject(dc, font);
  };
  for (int slot = s.rows - 1; slot >= 0; --slot) {
    for (int tab = s.rowStart[slot]; tab < s.rowStart[slot] + s.perRow && tab < int(s.tabs.size()); ++tab) {
      if (tab == s.selected) continue;
      DrawOutline(dc, UnselectedRect(s, tab), false, look3d);
      caption(tab, false);
    }
  }
  // Tabs sized to their captions may end before the page does: the page's top edge goes on to its right end.
  if (NewSingleRow(s) && !s.tabs.empty()) DrawBaseline(dc, s, TabRect(s, int(s.tabs.size()) - 1).right, look3d);
  if (s.selected >= 0 && s.selected < int(s.tabs.size())) {
    RECT rect = TabRect(s, s.selected);
    InflateRect(&rect, 2, 0);
    RECT clear{rect.left + 1, rect.bottom - 1, rect.right - 1, rect.bottom + 2};
    FillRect(dc, &clear, GetSysColorBrush(look3d ? COLOR_BTNFACE : COLOR_WINDOW));
    DrawOutline(dc, rect, true, look3d);
    caption(s.selected, true);
  }
  BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  EndPaint(s.strip, &paint);
}

bool Build(HWND strip) {
  auto record = std::make_unique<TabStrip>();
  TabStrip& s = *record;
  s.strip = strip;
  TabConfig config{1, 0, 0, DWORD(kPageFrameId)};
  AskDialog(strip, kTsmGetConfig, WPARAM(GetDlgCtrlID(strip)), LPARAM(&config));
  s.flags = config.flags;
  s.selected = int(config.selected);
  GetClientRect(strip, &s.area);
  for (DWORD index = 0;; ++index) {
    TabRequest request{index, "", 1};
    if (!AskDialog(strip, kTsmGetTab, WPARAM(GetDlgCtrlID(strip)), LPARAM(&request))) break;
    TabItem item = ParseCaption(request.caption);
    item.enabled = request.enabled != 0 && (!(s.flags & kTabLocked) || int(index) == s.selected);
    s.tabs.push_back(item);
  }
  if (config.rows == -1) {
    int widest = 1;
    for (const TabItem& item : s.tabs) widest = std::max<int>(widest, Extent(strip, item.caption, true).cx + 8);
    const int perRow = std::max(1, int(s.area.right - s.area.left) / widest);
    s.rows = std::clamp((int(s.tabs.size()) + perRow - 1) / perRow, 1, kMostRows);
    // Rows of twice the caption font's ascent: a taller strip gives up the rest at its top.
    const int needed = 2 * Ascent(strip) * s.rows;
    const int height = int(s.area.bottom - s.area.top);
    if (needed > 0 && needed < height) s.area.top += height - needed;
  } else {
    s.rows = std::clamp(int(config.rows), 1, kMostRows);
  }
  if (s.tabs.empty()) s.selected = -1;
  s.selected = std::min(s.selected, int(s.tabs.size()) - 1);
  Layout(s);
  s.frame = GetDlgItem(GetParent(strip), int(config.pageFrameId));
  SetWindowLongPtrA(strip, 0, LONG_PTR(&s));
  if (s.frame) SetWindowLongPtrA(s.frame, 0, LONG_PTR(&s));
  Strips().push_back(record.release());
  InvalidateRect(strip, nullptr, TRUE);
  return true;
}

void Free(TabStrip* s) {
  if (!s) return;
  std::erase(Strips(), s);
  if (s->strip && IsWindow(s->strip)) SetWindowLongPtrA(s->strip, 0, 0);
  if (s->frame && IsWindow(s->frame)) SetWindowLongPtrA(s->frame, 0, 0);
  delete s;
}

// One round over the tabs at most, so that a strip without enabled tabs does not loop.
void MoveBy(TabStrip& s, int key) {
  const int count = int(s.tabs.size());
  if (count == 0) return;
  int tab = s.selected;
  for (int tries = 0; tries < count * kMostRows; ++tries) {
    int row = tab / s.perRow;
    int position = tab % s.perRow;
    if (key == VK_LEFT) position = (position + s.perRow - 1) % s.perRow;
    if (key == VK_RIGHT) position = (position + 1) % s.perRow;
    if (key == VK_UP) row = (row + s.rows - 1) % s.rows;
    if (key == VK_DOWN) row = (row + 1) % s.rows;
    tab = row * s.perRow + position;
    if (tab < count && s.tabs[size_t(tab)].enabled && !s.tabs[size_t(tab)].caption.empty()) {
      SelectTab(s.strip, tab, true);
      return;
    }
  }
}

LRESULT CALLBACK StripProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  TabStrip* s = Of(window);
  switch (message) {
    case kTsmBuild:
      Free(s);
      return Build(window);
    case WM_PAINT:
      if (!s) break;
      Paint(*s);
      return 0;
    case WM_ERASEBKGND:
      return s ? 1 : DefWindowProcA(window, message, wParam, lParam);
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYUP:
      if (s && (wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_UP || wParam == VK_DOWN))
        MoveBy(*s, int(wParam));
      return 0;
    case WM_CHAR:
      if (s) {
        const int tab = TabOfMnemonic(window, char(wParam));
        if (tab >= 0) SelectTab(window, tab, true);
      }
      return 0;
    case WM_LBUTTONDOWN:
      if (s) {
        const int tab = HitTest(*s, POINT{short(LOWORD(lParam)), short(HIWORD(lParam))});
        if (tab >= 0 && s->tabs[size_t(tab)].enabled) SelectTab(window, tab, true);
      }
      return 0;
    case WM_MOUSEMOVE:
      if (s && (s->flags & kTabHover)) {
        const int tab = HitTest(*s, POINT{short(LOWORD(lParam)), short(HIWORD(lParam))});
        if (tab != s->hover) {
          if (s->hover >= 0) AskDialog(window, kTsmHoverOff, WPARAM(s->hover), 0);
          s->hover = tab;
          if (tab >= 0) {
            AskDialog(window, kTsmHoverOn, WPARAM(tab), 0);
            SetTimer(window, kHoverTimer, kHoverPeriod, nullptr);
          }
        }
      }
      return 0;
    case WM_TIMER:
      if (s && wParam == kHoverTimer) {
        POINT cursor;
        GetCursorPos(&cursor);
        ScreenToClient(window, &cursor);
        if (HitTest(*s, cursor) != s->hover) {
          KillTimer(window, kHoverTimer);
          if (s->hover >= 0) AskDialog(window, kTsmHoverOff, WPARAM(s->hover), 0);
          s->hover = -1;
        }
      }
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (s) {
        s->focused = message == WM_SETFOCUS;
        InvalidateRect(window, nullptr, FALSE);
      }
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK FrameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  TabStrip* s = Of(window);
  switch (message) {
    case WM_ERASEBKGND:
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      const HDC dc = message == WM_PAINT ? BeginPaint(window, &paint) : HDC(wParam);
      RECT client;
      GetClientRect(window, &client);
      const bool look3d = s && (s->flags & kTab3d);
      RECT inner = client;
      InflateRect(&inner, -3, -3);
      FillRect(dc, &inner, GetSysColorBrush(look3d || !s ? COLOR_BTNFACE : COLOR_WINDOW));
      const GdiObjects& o = SharedObjects();
      const HGDIOBJ before = SelectObject(dc, o.framePen ? o.framePen : GetStockObject(BLACK_PEN));
      MoveToEx(dc, client.left, client.top, nullptr);
      LineTo(dc, client.left, client.bottom - 1);
      LineTo(dc, client.right - 1, client.bottom - 1);
      LineTo(dc, client.right - 1, client.top - 1);
      if (look3d && o.lightPen && o.shadowPen) {
        SelectObject(dc, o.lightPen);
        MoveToEx(dc, client.left + 1, client.top, nullptr);
        LineTo(dc, client.left + 1, client.bottom - 2);
        SelectObject(dc, o.shadowPen);
        LineTo(dc, client.right - 2, client.bottom - 2);
        LineTo(dc, client.right - 2, client.top - 1);
      }
      SelectObject(dc, before);
      if (message == WM_PAINT) EndPaint(window, &paint);
      return 1;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONUP:
      SendMessageA(GetParent(window), message, wParam, lParam);
      break;
    case WM_DESTROY:
      Free(s);
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Letters directly, characters above 127 through the system's upper-casing, others as they are.
char Upper(char c) {
  if (BYTE(c) < 128) return base::ToUpper(c);
  char text[2] = {c, 0};
  CharUpperA(text);
  return text[0];
}

}  // namespace

bool SelectTab(HWND strip, int index, bool focus) {
  TabStrip* s = Of(strip);
  if (!s || index < 0 || index >= int(s->tabs.size())) return false;
  if (HWND focused = GetFocus()) {
    for (HWND at = focused; at && at != GetParent(strip); at = GetParent(at)) {
      char name[64] = "";
      GetClassNameA(at, name, sizeof name);
      if (base::ToUpper(name).find("COMBO") != std::string::npos) {
        SendMessageA(at, CB_SHOWDROPDOWN, FALSE, 0);
        break;
      }
    }
  }
  const INT_PTR refused = AskDialog(strip, kTsmSelecting, WPARAM(GetDlgCtrlID(strip)),
                                    MAKELPARAM(WORD(std::max(s->selected, 0)), WORD(index)));
  if (refused) return false;
  s->selected = index;
  Rotate(*s);
  InvalidateRect(strip, nullptr, TRUE);
  if (focus && GetFocus() != strip) SetFocus(strip);
  return true;
}

int TabOfMnemonic(HWND strip, char c) {
  TabStrip* s = Of(strip);
  if (!s || s->tabs.empty()) return -1;
  const char wanted = Upper(c);
  const int count = int(s->tabs.size());
  for (int step = 1; step <= count; ++step) {
    const int tab = (std::max(s->selected, 0) + step) % count;
    const TabItem& item = s->tabs[size_t(tab)];
    if (!item.enabled || item.mnemonic < 0) continue;
    if (Upper(item.caption[size_t(item.mnemonic)]) == wanted) return tab;
  }
  return -1;
}

bool RegisterTabClasses(HINSTANCE instance) {
  WNDCLASSA existing{};
  if (GetClassInfoA(instance, kStripClass, &existing)) return true;
  WNDCLASSA strip{CS_GLOBALCLASS | CS_DBLCLKS,
                  StripProcedure,
                  0,
                  sizeof(void*),
                  instance,
                  nullptr,
                  LoadCursorA(nullptr, IDC_ARROW),
                  HBRUSH(COLOR_BTNFACE + 1),
                  nullptr,
                  kStripClass};
  WNDCLASSA frame = strip;
  frame.lpfnWndProc = FrameProcedure;
  frame.lpszClassName = kFrameClass;
  return RegisterClassA(&strip) && RegisterClassA(&frame);
}

}  // namespace q7dlg
