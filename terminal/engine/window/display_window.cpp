/*
 * Runs the child window that shows the terminal. One static window object holds its state, and the
 * free functions at the end pass their calls on to it. Changes reach the screen through Update,
 * which brings an off-screen image up to date, copies the changed part to the window and sets the
 * scroll bars. LayOut settles fonts, view and origin, and runs again when the size of the page
 * changes. UpdateSoon spaces updates out by what the last one cost. Mouse and scroll messages move
 * the view or the selection, and a timer keeps a drag going while the mouse rests.
 */
#include "terminal/engine/window/display_window.h"

#include <windowsx.h>

#include <algorithm>

#include "base/scope_guard.h"
#include "base/win/guards.h"
#include "base/win/window.h"
#include "terminal/common/app_state.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/common/ticks.h"
#include "terminal/companions/usek6x/font_descriptions.h"
#include "terminal/companions/usek6x/language.h"
#include "terminal/companions/usek6x/message_box.h"
#include "terminal/engine/emulator.h"
#include "terminal/engine/window/bell.h"
#include "terminal/engine/window/display_layout.h"
#include "terminal/engine/window/drawn_glyphs.h"
#include "terminal/engine/window/fonts.h"
#include "terminal/engine/window/screen_image.h"
#include "terminal/engine/window/selection.h"
#include "terminal/resources/display_ids.h"

namespace terminal {
namespace {

enum Timer : UINT_PTR { kBlinkTimer = 1, kUpdateTimer, kDragTimer };
constexpr UINT kBlinkMilliseconds = 500;
constexpr UINT kFrameMilliseconds = 16;
// A screen of many colours, faces and drawn glyphs can take longer to paint than a frame lasts. During a flood the
// next paint then waits this many times as long as the last one took, so that painting keeps no more than a share of
// the time and the rest goes to the host's data; but the screen is never left for longer than the longest gap.
constexpr int64_t kPaintShare = 4;
constexpr int64_t kLongestPaintGap = 250;
constexpr UINT kDragMilliseconds = 50;

struct ScrollRange {
  int count = 0;
  int visible = 0;
  int position = 0;
  bool operator==(const ScrollRange&) const = default;
};

struct ButtonMessages {
  MouseButton button;
  UINT down, up, doubleClick;
};

constexpr ButtonMessages kButtons[] = {{MouseButton::Left, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
                                       {MouseButton::Middle, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK},
                                       {MouseButton::Right, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK}};

Modifiers ModifiersOfClick(WPARAM keys) {
  Modifiers modifiers;
  modifiers.Set(Modifier::Shift, (keys & MK_SHIFT) != 0);
  modifiers.Set(Modifier::Ctrl, (keys & MK_CONTROL) != 0);
  // The flags of a mouse message have no bit for Alt, so the key itself is asked. A negative state
  // means that it is down.
  modifiers.Set(Modifier::Alt, GetKeyState(VK_MENU) < 0);
  return modifiers;
}

class TerminalWindow : public win::Window {
 public:
  void LayOut();
  void Update();
  void UpdateSoon();
  bool IsUpdateDue() const { return NowMilliseconds() - updatedAt_ >= updateGap_; }
  void Invalidate();
  SIZE OuterSize() const;

  // The top left corner of the first cell within the window, set by LayOut. Image coordinates need
  // it added to become window coordinates.
  POINT origin{};
  POINT lastClick{};
  bool focused = false;

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool OnMouseMessage(UINT message, WPARAM wParam, POINT point);
  void OnButtonDown(MouseEvent event, POINT point);
  void OnTimer(UINT_PTR timer);
  void OnScroll(int bar, int code);
  void OnPaint();
  void SetPointer() const;

  static std::array<int, 3> Grid() {
    return {Engine().screen.Columns(), Engine().screen.PageRows(), Engine().ExtraRows()};
  }
  BlinkState Blink() const;
  void NoteCursor();
  // The input method of a double-byte session composes at the cursor, in the terminal's font.
  void TellInputMethod() const;
  void NotePrinterMode();
  void Show(const ScreenImage::Change& change);
  void CopyToWindow(HDC dc, RECT area) const;
  void ScrollSmoothly(HDC dc) const;
  void ShowScrollRange(int bar, ScrollRange range);

  ScreenImage image_;

 public:
  // GDI can't delete a font while it is selected into a device context, so this releases the one
  // that the image holds.
  void SelectSystemFont() {
    if (image_.Dc()) SelectObject(image_.Dc(), GetStockObject(SYSTEM_FONT));
  }

 private:
  // The columns, page rows and extra rows of the last layout. Update lays out anew when the
  // engine's differ.
  std::array<int, 3> grid_{};
  bool layingOut_ = false;
  bool blinkedOut_ = false;
  int64_t cursorMovedAt_ = 0;
  Cursor cursor_;
  // Empty until the first update, so that the indicator text is set then whatever the mode is.
  std::optional<PrinterMode> printerMode_;
  int64_t updatedAt_ = 0;
  int64_t updateGap_ = kFrameMilliseconds;
  bool updateTimerSet_ = false;
  // The horizontal bar is at index 0 and the vertical one at 1.
  std::array<ScrollRange, 2> scrollRanges_;
  // Where the mouse was last seen during a drag. The drag timer works from it, since a resting
  // mouse sends no messages.
  POINT dragPoint_{};
};

TerminalWindow& TheWindow() {
  static TerminalWindow window;
  return window;
}

SIZE TerminalWindow::OuterSize() const {
  const RECT outer = win::WindowRect(Hwnd());
  return {win::Width(outer), win::Height(outer)};
}

void TerminalWindow::LayOut() {
  if (!Hwnd() || layingOut_) return;
  {
    const base::ScopedValue busy{layingOut_, true};  // a scroll bar that comes or goes sends WM_SIZE
    Engine().Synchronize();
    // Faces may have come or gone since the fonts changed.
    if (TakeFontChangedFlag()) usek::RefreshFontDescription(*usek::GetFontDescription(usek::DescribedFace::Symbol));
    // The outer size does not change when a scroll bar comes or goes, so the bars switched below
    // don't alter the result.
    DisplayLayout layout = LayOutDisplay(OuterSize());
    CreateTerminalFonts(layout.font);
    Engine().view.SetWindowSize(layout.rows, layout.columns);
    Engine().view.FollowCursor({});
    origin = layout.origin;
    // Needs the new view and origin, from which it reckons the cursor's place.
    TellInputMethod();
    grid_ = Grid();
    ShowScrollBar(Hwnd(), SB_VERT, IsSettingOn(SettingId::ShowVerticalScrollBar));
    ShowScrollBar(Hwnd(), SB_HORZ, layout.horizontalBar);
    // Forgetting the ranges makes the next update send them to the bars again.
    scrollRanges_ = {};
    image_.Reset(win::WindowDc{Hwnd()});
  }
  Invalidate();
}

void TerminalWindow::Invalidate() {
  image_.Forget();
  // No erasing is asked for, because OnPaint covers both the cells and the margins.
  if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

// A cursor that is moving does not blink.
BlinkState TerminalWindow::Blink() const {
  BlinkState blink{{}, blinkedOut_};
  const bool resting = NowMilliseconds() - cursorMovedAt_ > kBlinkMilliseconds;
  // Blinking hides the cursor only in a focused window, so without the focus it stays visible. The
  // blink phase is returned even if no cursor is to be drawn.
  if (!IsSettingOn(SettingId::CursorVisible) ||
      (focused && blinkedOut_ && resting && IsSettingOn(SettingId::CursorBlink)))
    return blink;
  const bool line = GetSettingAs<CursorShape>(SettingId::CursorShape) == CursorShape::Line;
  blink.cursor = line ? Mark::LineCursor : focused ? Mark::BlockCursor : Mark::OutlineCursor;
  return blink;
}

void TerminalWindow::NoteCursor() {
  const Emulator& engine = Engine();
  // Stores the new position and compares the old one with it in one step, so a cursor that has not
  // moved costs nothing more.
  if (std::exchange(cursor_, engine.screen.GetCursor()) == engine.screen.GetCursor()) return;
  cursorMovedAt_ = NowMilliseconds();
  // The status line's cursor position follows at the next tick of the idle loop: painting it for every
  // echoed key would cost more than the key itself.
  TellInputMethod();
}

void TerminalWindow::TellInputMethod() const {
  if (!IsSettingOn(SettingId::DoubleByteInUse)) return;
  const Emulator& engine = Engine();
  // With the origin at 2, cells 8 wide, the cursor in column 10 and the view starting at column 4,
  // x is 2 + 6 * 8 = 50. The point is then converted for the main window, which receives it.
  POINT point{origin.x + (cursor_.column - engine.view.LeftColumn()) * GetCellSize().cx,
              origin.y + (engine.screen.ScreenTopLine() + cursor_.row - engine.view.TopLine()) * GetCellSize().cy};
  MapWindowPoints(Hwnd(), Display().MainWindow(), &point, 1);
  SendFontToWindow(Display().MainWindow(), point);
}

void TerminalWindow::NotePrinterMode() {
  const auto mode = GetSettingAs<PrinterMode>(SettingId::PrinterMode);
  if (std::exchange(printerMode_, mode) == mode) return;
  Engine().indicatorText =
      usek::TextById(IDS_INDICATOR_PRINTER, {usek::TextById(IDS_PRINTER_READY + base::ToNumber(mode))});
}

void TerminalWindow::Update() {
  if (!Hwnd() || layingOut_) return;
  const int64_t started = NowMilliseconds();
  if (grid_ != Grid()) LayOut();
  // Has to come before Blink, which uses the time of the last cursor movement.
  NoteCursor();
  NotePrinterMode();
  Show(image_.Update(Blink()));

  const View& view = Engine().view;
  ShowScrollRange(SB_VERT, {Engine().screen.Memory().LineCount(), view.Rows(), view.TopLine()});
  ShowScrollRange(SB_HORZ, {Engine().screen.Columns(), view.Columns(), view.LeftColumn()});
  updatedAt_ = NowMilliseconds();
  // An update that took 10 ms makes the next one wait 40. One of 2 ms would give 8, which is
  // raised to 16, and one of 100 ms would give 400, which is cut to 250.
  updateGap_ = std::clamp<int64_t>(kPaintShare * (updatedAt_ - started), kFrameMilliseconds, kLongestPaintGap);
}

void TerminalWindow::UpdateSoon() {
  const int64_t waited = NowMilliseconds() - updatedAt_;
  if (waited >= updateGap_) return Update();
  // One timer serves the requests that come while it is pending, and OnTimer clears the flag. If 5
  // of 16 ms have passed, it is set for the remaining 11.
  if (Hwnd() && !std::exchange(updateTimerSet_, true))
    SetTimer(Hwnd(), kUpdateTimer, static_cast<UINT>(std::max<int64_t>(updateGap_ - waited, USER_TIMER_MINIMUM)),
             nullptr);
}

void TerminalWindow::Show(const ScreenImage::Change& change) {
  if (change.restyled) InvalidateRect(Hwnd(), nullptr, FALSE);  // for the margins
  if (IsRectEmpty(&change.area)) return;
  const win::WindowDc dc{Hwnd()};
  SelectAppPalette(dc);
  RECT area = change.area;
  if (change.scrolledRows == 1 && IsSettingOn(SettingId::SmoothScroll)) ScrollSmoothly(dc);
  if (change.scrolledRows != 0) {
    // The area is in image coordinates, and so is this rectangle until the origin is added for
    // ScrollWindowEx.
    RECT view = image_.ViewArea();
    if (GetSettingAs<ScrollMethod>(SettingId::ScrollOptimization) == ScrollMethod::Standard &&
        !IsSettingOn(SettingId::SmoothScroll)) {
      OffsetRect(&view, origin.x, origin.y);
      // Moves the pixels already in the window, and leaves the uncovered strip to a later
      // WM_PAINT. Only the changed area is then copied below.
      ScrollWindowEx(Hwnd(), 0, -change.scrolledRows * GetCellSize().cy, &view, &view, nullptr, nullptr, SW_INVALIDATE);
    } else {
      // Nothing has moved the window's own pixels into their final place here, so the whole view
      // is copied from the image.
      UnionRect(&area, &area, &view);
    }
  }
  CopyToWindow(dc, area);
}

void TerminalWindow::CopyToWindow(HDC dc, RECT area) const {
  BitBlt(dc, origin.x + area.left, origin.y + area.top, win::Width(area), win::Height(area), image_.Dc(), area.left,
         area.top, SRCCOPY);
}

// The image has scrolled already; the window shows it ever less far below its place.
void TerminalWindow::ScrollSmoothly(HDC dc) const {
  constexpr int kSteps = 4;
  constexpr DWORD kStepMilliseconds = 6;
  const RECT view = image_.ViewArea();
  const int row = GetCellSize().cy;
  // With rows 16 high, the image appears 12, 8 and then 4 pixels below its place. The copy in Show
  // that follows takes it to 0.
  for (int step = 1, below = row; step < kSteps; ++step) {
    const int moved = below - (row - row * step / kSteps);
    below -= moved;
    // Shifts what is left of the old top row upwards, and the next call draws the image directly
    // beneath it.
    BitBlt(dc, origin.x, origin.y, view.right, below, dc, origin.x, origin.y + moved, SRCCOPY);
    BitBlt(dc, origin.x, origin.y + below, view.right, view.bottom - below, image_.Dc(), 0, 0, SRCCOPY);
    // GDI may hold drawing calls back in a batch. Without the flush, a step might not be visible
    // before the pause.
    GdiFlush();
    Sleep(kStepMilliseconds);
  }
}

void TerminalWindow::ShowScrollRange(int bar, ScrollRange range) {
  // The range is remembered even if the bar is hidden. That does no harm when the bar comes back,
  // because LayOut clears the ranges as it switches the bars.
  if (std::exchange(scrollRanges_[bar == SB_VERT], range) == range) return;
  if ((GetWindowStyle(Hwnd()) & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) == 0) return;
  // The maximum is inclusive, so 100 lines give a range of 0 to 99. SIF_DISABLENOSCROLL greys the
  // bar out when everything fits, instead of removing it.
  const SCROLLINFO info{sizeof info,
                        SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL,
                        0,
                        range.count - 1,
                        static_cast<UINT>(range.visible),
                        range.position};
  SetScrollInfo(Hwnd(), bar, &info, TRUE);
}

void TerminalWindow::OnPaint() {
  // Updating comes before the paint begins, so that what it invalidates is covered by this paint.
  Update();
  const win::PaintDc dc{Hwnd()};
  SelectAppPalette(dc);
  const SIZE size = image_.Size();
  CopyToWindow(dc, {0, 0, size.cx, size.cy});

  RECT text{origin.x, origin.y, origin.x + size.cx, origin.y + size.cy};
  // The window class has CS_OWNDC, so the context keeps its state between uses. Unless it were
  // restored, the cells would stay excluded from later drawing.
  const win::SavedDc saved{dc};
  // Keeps the fill off the cells just copied, which would otherwise flicker.
  ExcludeClipRect(dc, text.left, text.top, text.right, text.bottom);
  const bool framed = IsSettingOn(SettingId::ShowTerminalFrame);
  FillSolid(dc, win::ClientRect(Hwnd()),
            framed ? ToColorRef(GetPaletteColor(GetSetting(SettingId::FrameColorIndex))) : ColorsOfCell(0).background);
  if (!framed) return;
  InflateRect(&text, GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE));
  DrawEdge(dc, &text, EDGE_SUNKEN, BF_RECT);
}

void TerminalWindow::OnTimer(UINT_PTR timer) {
  if (timer == kBlinkTimer) blinkedOut_ = !blinkedOut_;
  // Windows timers repeat, so this one is stopped after its first tick. KillTimer returns nonzero
  // on success, which clears the flag and lets UpdateSoon set a new timer.
  if (timer == kUpdateTimer) updateTimerSet_ = !KillTimer(Hwnd(), kUpdateTimer);
  // While the mouse is held beyond an edge, each tick scrolls the view one step that way. The
  // selection is extended afterwards, since the same point then lies over another cell.
  if (timer == kDragTimer) {
    const RECT view = image_.ViewArea();
    if (dragPoint_.y < origin.y) UpdateScrollBars(SB_LINEUP);
    if (dragPoint_.y >= origin.y + view.bottom) UpdateScrollBars(SB_LINEDOWN);
    if (dragPoint_.x < origin.x) ScrollTerminalView(SB_LINELEFT);
    if (dragPoint_.x >= origin.x + view.right) ScrollTerminalView(SB_LINERIGHT);
    ExtendSelectionToMouse(dragPoint_);
  }
  Update();
}

void TerminalWindow::OnScroll(int bar, int code) {
  // The scroll message carries only 16 bits of the thumb's position, so the full value is fetched
  // from the bar.
  SCROLLINFO info{sizeof info, SIF_TRACKPOS};
  GetScrollInfo(Hwnd(), bar, &info);
  bar == SB_VERT ? UpdateScrollBars(code, info.nTrackPos) : ScrollTerminalView(code, info.nTrackPos);
}

void TerminalWindow::OnButtonDown(MouseEvent event, POINT point) {
  EndMouseSelection();
  // Stored before the action runs, so that LastMousePosition already gives this press.
  lastClick = dragPoint_ = point;
  if (GetFocus() != Display().MainWindow()) SetFocus(Display().MainWindow());
  // A hotspot takes the press for itself, and no mouse action follows.
  if (Display().ActivateHotspot(event, PointToCell(point))) return;
  Display().RunMouseAction(event);
  // Capture and the drag timer are needed only if the action has started a selection.
  if (!IsTrackingMouseSelection()) return;
  SetCapture(Hwnd());
  SetTimer(Hwnd(), kDragTimer, kDragMilliseconds, nullptr);
}

bool TerminalWindow::OnMouseMessage(UINT message, WPARAM wParam, POINT point) {
  // Movement counts only while this window holds the capture, which means during a selection drag.
  if (message == WM_MOUSEMOVE && GetCapture() == Hwnd()) ExtendSelectionToMouse(dragPoint_ = point);
  for (const ButtonMessages& messages : kButtons) {
    // With CS_DBLCLKS, the second press of a double click arrives as its own message in place of
    // the down message, so both are handled as presses.
    if (message == messages.down || message == messages.doubleClick) {
      OnButtonDown({ModifiersOfClick(wParam), messages.button, message == messages.doubleClick}, point);
      return true;
    }
    if (message != messages.up) continue;
    if (GetCapture() == Hwnd()) ExtendSelectionToMouse(point);
    EndMouseSelection();
    // Releasing the capture sends WM_CAPTURECHANGED, and that stops the drag timer.
    if (GetCapture() == Hwnd()) ReleaseCapture();
    return true;
  }
  return false;
}

void TerminalWindow::SetPointer() const {
  // The wait cursor goes before a special pointer while the application is busy.
  const HCURSOR special = App().state.Has(AppState::Busy) ? LoadCursorA(nullptr, IDC_WAIT) : Display().SpecialPointer();
  SetCursor(special ? special : LoadCursorA(nullptr, IDC_IBEAM));
}

LRESULT TerminalWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      LayOut();
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased, since OnPaint fills the window itself and erasing first
      // would flicker.
      return TRUE;
    case WM_DESTROY:
      FreeTerminalFonts();
      break;
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_TIMER:
      OnTimer(wParam);
      return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
      OnScroll(message == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      ScrollByWheel(GET_WHEEL_DELTA_WPARAM(wParam));
      return 0;
    // Also arrives when another window takes the capture, so the drag timer stops however the drag
    // ends.
    case WM_CAPTURECHANGED:
      KillTimer(Hwnd(), kDragTimer);
      return 0;
    case WM_SETCURSOR:
      // Outside the client area, such as over the scroll bars, the default pointer applies.
      if (LOWORD(lParam) != HTCLIENT) break;
      SetPointer();
      return TRUE;
    default:
      if (OnMouseMessage(message, wParam, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) return 0;
  }
  return Window::OnMessage(message, wParam, lParam);
}

void InstallEngineHooks() {
  EngineHooks& hooks = Engine().hooks;
  Shell().TerminalBeep = TerminalBeep;
  hooks.TerminalBeep = TerminalBeep;
  hooks.ShowOutOfMemory = [] { usek::ShowOutOfMemory(Display().DialogOwner()); };
  hooks.ResetAnsiPalette = BuildStandardPalette;
  hooks.GeometryChanged = [] {
    CancelSelection();
    Shell().ApplyWindowSizeSetting();
  };
}

}  // namespace

DisplayHooks& Display() {
  static DisplayHooks hooks;
  return hooks;
}

HWND CreateDisplayWindow(HWND parent) {
  constexpr int kPaletteBits = 8;
  SetDisabledTextColor(GetDeviceCaps(win::WindowDc{}, BITSPIXEL) > kPaletteBits);
  const SIZE size = TerminalNaturalSize();
  // Creating a window already sends it messages such as WM_SIZE, so the hooks are in place first.
  InstallEngineHooks();
  TerminalWindow& window = TheWindow();
  if (!win::Window::Register({.style = CS_DBLCLKS | CS_OWNDC, .lpszClassName = kDisplayWindowClass}) ||
      !window.Create({.className = kDisplayWindowClass,
                      .style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                      .x = 0,
                      .y = 0,
                      .width = size.cx,
                      .height = size.cy,
                      .parent = parent})) {
    return nullptr;
  }
  SetTimer(window.Hwnd(), kBlinkTimer, BlinkInterval(), nullptr);
  window.LayOut();
  return window.Hwnd();
}

namespace {
UINT& SharedBlinkInterval() {
  // Two thirds of the system's caret time, so 530 ms gives 353 before the limits apply. If the
  // caret is set not to blink, the system returns INFINITE, and the result ends at the slowest
  // interval.
  static UINT interval = std::clamp<UINT>(GetCaretBlinkTime() * 2 / 3, kFastestBlink, kSlowestBlink);
  return interval;
}
}  // namespace

UINT BlinkInterval() { return SharedBlinkInterval(); }

void SetBlinkInterval(UINT milliseconds) {
  SharedBlinkInterval() = std::clamp(milliseconds, kFastestBlink, kSlowestBlink);
}

HWND DisplayWindow() { return TheWindow().Hwnd(); }

void SetTerminalFocus(bool focused) {
  TheWindow().focused = focused;
  // The cursor's shape and blinking depend on the focus, so the change has to be drawn at once.
  UpdateTerminal();
}

bool RealizeTerminalPalette() {
  if (!DisplayWindow() || !SelectAppPalette(win::WindowDc{DisplayWindow()})) return false;
  InvalidateTerminal();
  return true;
}

// Keeps the page size and fits the display to the window, while FitTerminalToWindow may change the
// page.
void FitFontToWindow() { TheWindow().LayOut(); }

void FitTerminalToWindow() {
  TerminalWindow& window = TheWindow();
  if (!window.Hwnd()) return;
  // Storing rows or columns can change the geometry, and the hook for that applies the window size
  // setting. It is set aside here, or the window could be resized while the page is being fitted
  // to it.
  const base::ScopedValue noResizing{Shell().ApplyWindowSizeSetting, {}};
  ChooseTerminalSize(window.OuterSize());
  window.LayOut();
}

void UpdateTerminal() { TheWindow().Update(); }
void UpdateTerminalSoon() { TheWindow().UpdateSoon(); }
bool IsTerminalUpdateDue() { return TheWindow().IsUpdateDue(); }
void InvalidateTerminal() { TheWindow().Invalidate(); }

void SelectSystemFontIntoTerminalDcs() { TheWindow().SelectSystemFont(); }

POINT LastMousePosition() { return TheWindow().lastClick; }

// A point outside the cells gives the nearest one at the edge, which lets a drag go on beyond the
// window. The row counts from the start of display memory, not from the top of the view.
CellPosition PointToCell(POINT point) {
  const Emulator& engine = Engine();
  const POINT origin = TheWindow().origin;
  const int row =
      engine.view.TopLine() + std::clamp<int>((point.y - origin.y) / GetCellSize().cy, 0, engine.view.Rows() - 1);
  const int column = std::clamp<int>((point.x - origin.x) / GetCellSize().cx, 0, engine.view.Columns() - 1);
  const DisplayMemory& memory = engine.screen.Memory();
  // On a double-width line each character covers two columns, so column 10 becomes 5. The view's
  // left column is added before halving, because it counts single columns.
  return {row, HalveIfDoubleWidth(memory.SizeOf(memory.GetLineHandle(row)), engine.view.LeftColumn() + column)};
}

bool IsOnTerminalRows(POINT point) {
  const int y = point.y - TheWindow().origin.y;
  // The view's rows leave out the extra rows, so a point on those gives false. With 24 rows of 16
  // pixels, y may run from 0 to 383.
  return y >= 0 && y < Engine().view.Rows() * GetCellSize().cy;
}

}  // namespace terminal
