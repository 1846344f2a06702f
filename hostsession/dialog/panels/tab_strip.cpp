// The tab strip of panel dialogs and the frame around their page area. The strip knows nothing of panels: it asks
// its dialog for its configuration and its tabs, and before every change of the selected tab.
#include <windows.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <new>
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
// Captions sit centred, one pixel lower; the newer look moves them two pixels right, the selected tab two up.
constexpr int kCaptionDrop = 1;
constexpr int kNewLookCaptionShift = 2;
constexpr int kSelectedCaptionRaise = 2;

struct TabItem {
  std::string caption;
  int mnemonic = -1;
  bool enabled = true;
};

struct TabStrip {
  TabStrip() = default;
  TabStrip(const TabStrip&) = delete;
  TabStrip& operator=(const TabStrip&) = delete;
  // The off-screen context goes back to the font and bitmap it had before it is deleted.
  ~TabStrip() {
    if (memory) {
      if (previousFont) SelectObject(memory, previousFont);
      if (previousBitmap) SelectObject(memory, previousBitmap);
      DeleteDC(memory);
    }
    if (bitmap) DeleteObject(bitmap);
  }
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
  // The strip is drawn into a bitmap of its size and copied to the window at once.
  HDC memory = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previousBitmap = nullptr;
  HGDIOBJ previousFont = nullptr;
  std::vector<TabItem> tabs;
};

// The 8 by 8 checkerboard of the focus rectangle: made on first use, kept for the process and deleted when the
// library goes.
class Checkerboard {
 public:
  ~Checkerboard() {
    if (brush_) DeleteObject(brush_);
  }
  HBRUSH Get() {
    if (brush_) return brush_;
    static constexpr WORD kRows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    if (const HBITMAP pattern = CreateBitmap(8, 8, 1, 1, kRows)) {
      brush_ = CreatePatternBrush(pattern);
      DeleteObject(pattern);
    }
    return brush_;
  }

 private:
  HBRUSH brush_ = nullptr;
};

HBRUSH CheckerboardBrush() {
  static Checkerboard checkerboard;
  return checkerboard.Get();
}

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

using Points = std::initializer_list<POINT>;

void Polyline(HDC dc, HGDIOBJ pen, Points points) {
  if (!pen) return;
  const HGDIOBJ before = SelectObject(dc, pen);
  ::Polyline(dc, std::data(points), int(points.size()));
  SelectObject(dc, before);
}

HGDIOBJ FramePen() {
  const GdiObjects& o = SharedObjects();
  return o.framePen ? HGDIOBJ(o.framePen) : GetStockObject(BLACK_PEN);
}

// The classic tab: a frame with cut corners, lit on the left and top and shaded on the right in the 3-D look; the
// selected tab's lines are doubled, its corners too.
void DrawClassicOutline(HDC dc, const RECT& r, bool selected, bool look3d) {
  const GdiObjects& o = SharedObjects();
  Polyline(dc, FramePen(),
           {{r.left, r.bottom - 1},
            {r.left, r.top + 4},
            {r.left + 4, r.top},
            {r.right - 5, r.top},
            {r.right - 1, r.top + 4},
            {r.right - 1, r.bottom}});
  if (!look3d) return;
  Polyline(dc, o.lightPen,
           {{r.left + 1, r.bottom}, {r.left + 1, r.top + 4}, {r.left + 4, r.top + 1}, {r.right - 4, r.top + 1}});
  Polyline(dc, o.shadowPen, {{r.right - 4, r.top + 2}, {r.right - 2, r.top + 4}, {r.right - 2, r.bottom + 1}});
  if (!selected) return;
  Polyline(dc, o.lightPen,
           {{r.left + 2, r.bottom}, {r.left + 2, r.top + 4}, {r.left + 4, r.top + 2}, {r.right - 4, r.top + 2}});
  Polyline(dc, o.lightPen, {{r.left + 2, r.top + 5}, {r.left + 5, r.top + 2}});
  Polyline(dc, o.shadowPen, {{r.right - 4, r.top + 2}, {r.right - 3, r.top + 5}, {r.right - 3, r.bottom + 1}});
  Polyline(dc, o.shadowPen, {{r.right - 5, r.top + 2}, {r.right - 4, r.top + 5}});
}

// The newer tab: rounded top corners, lit on the left and top, dark and shaded on the right. Tabs of a row overlap
// their right neighbours by a little, except the last one.
void DrawNewOutline(HDC dc, RECT r, bool selected, bool lastInRow) {
  const GdiObjects& o = SharedObjects();
  if (!selected) OffsetRect(&r, 2, 2);
  r.right += lastInRow ? -1 : (selected ? 4 : 2);
  if (!selected) r.bottom -= 1;
  if (lastInRow) r.bottom += 2;
  Polyline(dc, o.lightPen,
           {{r.left + 1, r.bottom}, {r.left + 1, r.top + 3}, {r.left + 3, r.top + 1}, {r.right - 1, r.top + 1}});
  if (selected)
    Polyline(dc, o.facePen,
             {{r.left + 2, r.bottom}, {r.left + 2, r.top + 3}, {r.left + 4, r.top + 2}, {r.right, r.top + 2}});
  Polyline(dc, FramePen(), {{r.right, r.bottom + 1}, {r.right, r.top + 3}, {r.right - 2, r.top + 1}});
  Polyline(dc, o.shadowPen, {{r.right - 1, r.top + 3}, {r.right - 1, r.bottom + 2}});
}

void DrawBaseline(HDC dc, const TabStrip& s, int from, bool look3d) {
  const GdiObjects& o = SharedObjects();
  const int y = int(s.area.bottom) - 1;
  const int to = int(s.area.right);
  Polyline(dc, FramePen(), {{from, y}, {to, y}});
  if (look3d) Polyline(dc, o.lightPen, {{from, y + 1}, {to - 1, y + 1}});
}

bool LastInRow(const TabStrip& s, int tab) {
  for (int slot = 0; slot < s.rows; ++slot) {
    if (tab >= s.rowStart[slot] && tab < s.rowStart[slot] + s.perRow)
      return tab == s.rowStart[slot] + s.perRow - 1 || tab == int(s.tabs.size()) - 1;
  }
  return false;
}

// A dotted frame in the checkerboard brush, its corner pixels left out.
void DrawFocusFrame(HDC dc, const RECT& frame, COLORREF background) {
  const HBRUSH brush = CheckerboardBrush();
  if (!brush) return;
  FrameRect(dc, &frame, brush);
  for (const POINT corner : {POINT{frame.left, frame.top}, POINT{frame.right - 1, frame.top},
                             POINT{frame.left, frame.bottom - 1}, POINT{frame.right - 1, frame.bottom - 1}})
    SetPixel(dc, corner.x, corner.y, background);
}

void DrawCaption(HDC dc, const TabStrip& s, int tab, bool selected, COLORREF background) {
  const TabItem& item = s.tabs[size_t(tab)];
  const bool newLook = s.flags & kTabNewLook;
  RECT rect = selected || newLook ? TabRect(s, tab) : UnselectedRect(s, tab);
  const bool useSelectedFont = selected && !newLook;
  const HGDIOBJ font = SelectObject(dc, StripFont(s.strip, useSelectedFont));
  OffsetRect(&rect, newLook ? kNewLookCaptionShift : 0, kCaptionDrop - (selected ? kSelectedCaptionRaise : 0));
  std::string text = item.caption;
  SIZE size{};
  while (!text.empty()) {
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
    if (size.cx <= rect.right - rect.left - 4) break;
    text.pop_back();
  }
  if (text.empty()) GetTextExtentPoint32A(dc, "", 0, &size);
  const int x = rect.left + (rect.right - rect.left - size.cx) / 2;
  const int y = rect.top + (rect.bottom - rect.top - size.cy) / 2;
  if (item.enabled) {
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    TextOutA(dc, x, y, text.c_str(), int(text.size()));
  } else if (GetSysColor(COLOR_GRAYTEXT) != background) {
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    TextOutA(dc, x, y, text.c_str(), int(text.size()));
  } else {
    // Gray text that cannot be told from the background: the system grays the string itself.
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    GrayStringA(dc, HBRUSH(GetStockObject(GRAY_BRUSH)), nullptr, LPARAM(text.c_str()), int(text.size()), x, y, 0, 0);
  }
  if (item.enabled && item.mnemonic >= 0 && size_t(item.mnemonic) < text.size()) {
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SIZE before{}, letter{};
    GetTextExtentPoint32A(dc, text.c_str(), item.mnemonic, &before);
    GetTextExtentPoint32A(dc, text.c_str() + item.mnemonic, 1, &letter);
    const int left = x + before.cx;
    const int top = y + metrics.tmAscent + 1;
    RECT bar{left, top, left + letter.cx, top + GetSystemMetrics(SM_CYBORDER)};
    FillRect(dc, &bar, GetSysColorBrush(COLOR_BTNTEXT));
  }
  if (selected && s.focused) DrawFocusFrame(dc, RECT{x - 2, y - 1, x + size.cx + 2, y + size.cy + 1}, background);
  SelectObject(dc, font);
}

void Paint(TabStrip& s) {
  PAINTSTRUCT paint;
  const HDC target = BeginPaint(s.strip, &paint);
  if (!s.memory) {
    EndPaint(s.strip, &paint);
    return;
  }
  RECT client;
  GetClientRect(s.strip, &client);
  const HDC dc = s.memory;
  const HGDIOBJ font = SelectObject(dc, StripFont(s.strip, true));
  if (!s.previousFont) s.previousFont = font;
  const bool look3d = s.flags & kTab3d;
  const bool newLook = s.flags & kTabNewLook;
  const COLORREF background = GetSysColor(look3d ? COLOR_BTNFACE : COLOR_WINDOW);
  FillRect(dc, &client, GetSysColorBrush(look3d ? COLOR_BTNFACE : COLOR_WINDOW));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  for (int slot = s.rows - 1; slot >= 0; --slot) {
    for (int tab = s.rowStart[slot]; tab < s.rowStart[slot] + s.perRow && tab < int(s.tabs.size()); ++tab) {
      if (tab == s.selected) continue;
      if (newLook) {
        DrawNewOutline(dc, TabRect(s, tab), false, LastInRow(s, tab));
      } else {
        DrawClassicOutline(dc, UnselectedRect(s, tab), false, look3d);
      }
      DrawCaption(dc, s, tab, false, background);
    }
  }
  // Tabs sized to their captions may end before the page does: the page's top edge goes on to its right end.
  if (NewSingleRow(s) && !s.tabs.empty()) DrawBaseline(dc, s, TabRect(s, int(s.tabs.size()) - 1).right, look3d);
  if (s.selected >= 0 && s.selected < int(s.tabs.size())) {
    RECT rect = TabRect(s, s.selected);
    if (!newLook) InflateRect(&rect, 2, 0);
    RECT clear{rect.left + 1, rect.bottom - 1, rect.right - 1, rect.bottom + 2};
    FillRect(dc, &clear, GetSysColorBrush(look3d ? COLOR_BTNFACE : COLOR_WINDOW));
    if (newLook) {
      DrawNewOutline(dc, rect, true, LastInRow(s, s.selected));
    } else {
      DrawClassicOutline(dc, rect, true, look3d);
    }
    DrawCaption(dc, s, s.selected, true, background);
  }
  BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
  EndPaint(s.strip, &paint);
}

// The strip's off-screen context and bitmap, of the strip's size; false when either cannot be made.
bool MakeOffScreen(TabStrip& s) {
  RECT client;
  GetClientRect(s.strip, &client);
  const HDC window = GetDC(s.strip);
  s.memory = CreateCompatibleDC(window);
  s.bitmap = s.memory
                 ? CreateCompatibleBitmap(window, std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1))
                 : nullptr;
  ReleaseDC(s.strip, window);
  if (!s.bitmap) return false;
  s.previousBitmap = SelectObject(s.memory, s.bitmap);
  return true;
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
  if (!CheckerboardBrush() || !MakeOffScreen(s)) return false;
  for (DWORD index = 0;; ++index) {
    TabRequest request{index, "", 1};
    if (!AskDialog(strip, kTsmGetTab, WPARAM(GetDlgCtrlID(strip)), LPARAM(&request))) break;
    request.caption[sizeof request.caption - 1] = 0;
    TabItem item = ParseCaption(request.caption);
    item.enabled = request.enabled != 0 && (!(s.flags & kTabLocked) || int(index) == s.selected);
    s.tabs.push_back(item);
  }
  if (config.rows == -1) {
    int widest = 1;
    for (const TabItem& item : s.tabs) widest = std::max<int>(widest, Extent(strip, item.caption, true).cx);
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
      // A strip that cannot get its memory stays empty.
      try {
        return Build(window);
      } catch (const std::bad_alloc&) {
        return 0;
      }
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

// The page frame: its left, bottom and right edges span a full row of tabs, lit on the left and shaded on the right
// and bottom in the 3-D look, and its right edge steps out and up once for each row behind the front one.
void PaintFrame(HWND window, HDC dc, const TabStrip* s) {
  RECT client;
  GetClientRect(window, &client);
  const bool look3d = s && (s->flags & kTab3d);
  const bool newLook = s && (s->flags & kTabNewLook);
  const HBRUSH background = GetSysColorBrush(look3d || !s ? COLOR_BTNFACE : COLOR_WINDOW);
  RECT inner = client;
  InflateRect(&inner, -3, -3);
  FillRect(dc, &inner, background);
  const int rows = s ? s->rows : 1;
  const int left = int(client.left);
  const int bottom = int(client.bottom) - 1;
  int right = int(client.right) - 1;
  if (s && !NewSingleRow(*s)) right = std::min(right, left + s->perRow * (s->tabWidth - 1));
  // The right edge from the bottom up, one step of a row's shift for each rear row.
  const auto rightEdge = [&](int inset) {
    std::vector<POINT> points{{right - inset, bottom - inset}};
    for (int behind = 0; behind < rows - 1; ++behind) {
      const int x = right + behind * kRowShift - inset;
      const int y = int(client.top) + (rows - 1 - behind) * kRowShift;
      points.push_back({x, y});
      points.push_back({std::min(x + kRowShift, int(client.right) - 1 - inset), y});
    }
    points.push_back({points.back().x, int(client.top) - 1});
    return points;
  };
  const GdiObjects& o = SharedObjects();
  const HGDIOBJ before = SelectObject(dc, FramePen());
  MoveToEx(dc, left, int(client.top), nullptr);
  LineTo(dc, left, bottom);
  LineTo(dc, right, bottom);
  const auto outer = rightEdge(0);
  ::Polyline(dc, outer.data(), int(outer.size()));
  if (look3d && o.lightPen && o.shadowPen) {
    const int width = newLook ? 1 : 2;
    for (int line = 1; line <= width; ++line) {
      SelectObject(dc, o.lightPen);
      MoveToEx(dc, left + line, int(client.top), nullptr);
      LineTo(dc, left + line, bottom - line + 1);
      SelectObject(dc, o.shadowPen);
      MoveToEx(dc, left + line, bottom - line, nullptr);
      LineTo(dc, right - line + 1, bottom - line);
      const auto shade = rightEdge(line);
      ::Polyline(dc, shade.data(), int(shade.size()));
    }
  }
  SelectObject(dc, before);
}

LRESULT CALLBACK FrameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  TabStrip* s = Of(window);
  switch (message) {
    case WM_ERASEBKGND:
      PaintFrame(window, HDC(wParam), s);
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      const HDC dc = BeginPaint(window, &paint);
      if (!paint.fErase) PaintFrame(window, dc, s);
      EndPaint(window, &paint);
      return 0;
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

// Each class is registered unless it already is, so that a registration that failed is tried again next time.
bool RegisterTabClasses(HINSTANCE instance) {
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
  WNDCLASSA existing{};
  for (const WNDCLASSA* wanted : {&strip, &frame}) {
    if (!GetClassInfoA(instance, wanted->lpszClassName, &existing) && !RegisterClassA(wanted)) return false;
  }
  return true;
}

}  // namespace q7dlg
