/*
 * Builds and runs a toolbar's window, with a common control inside it that draws the buttons.
 * Rebuild is the centre: it destroys the window and makes it anew from `data`, so a change of
 * layout is a change of the data followed by Rebuild. AddButtons measures size_, which
 * PlaceFloating and TakeRoom then use. A docked window starts hidden and without size, until the
 * host answers LayoutChanged by calling TakeRoom with `place`. User actions reach the host through
 * OnMessage, and those that could destroy the window in the middle of a handler are posted first.
 */
#include "terminal/companions/tbrk6x/toolbar_window.h"

#include <algorithm>

#include "base/text.h"
#include "base/win/guards.h"
#include "base/win/module.h"

namespace terminal::tbrk {
namespace {

constexpr char kWindowClass[] = "tbrk6xToolbar";
// Ids are the button's index plus 1, so the 0 that separators carry belongs to no button.
constexpr int kFirstButtonId = 1;
constexpr int kMargin = 2;
constexpr SIZE kSmallest = {24, 24};
// These rebuild the window, so they wait until the message that asked for them has been handled.
constexpr UINT kToggleDocking = WM_USER;
constexpr UINT kShowMenu = WM_USER + 1;

BYTE StateOf(const ToolbarButton& button) {
  return ((button.state & ToolbarButton::kDisabled) ? 0 : TBSTATE_ENABLED) |
         ((button.state & ToolbarButton::kPressed) ? TBSTATE_CHECKED : 0);
}

}  // namespace

// The window's position is lost here, so callers that want to keep a dragged toolbar in place call
// Description() first.
void ToolbarWindow::Rebuild() {
  Destroy();
  if (frame && data.description.visible) {
    CreateWindows();
    AddButtons();
    if (IsFloating()) PlaceFloating();
  }
  // Sent even when no window was made, so that the frame can take back the strip of a hidden
  // toolbar.
  if (host) host->LayoutChanged();
}

void ToolbarWindow::CreateWindows() {
  InitCommonControls();
  Register({.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
            .hCursor = LoadCursorA(nullptr, IDC_ARROW),
            .hbrBackground = GetSysColorBrush(COLOR_BTNFACE),
            .lpszClassName = kWindowClass});
  Create({.className = kWindowClass,
          .title = data.description.name,
          .style = IsFloating() ? WS_POPUP | WS_CAPTION | WS_SYSMENU : DWORD{WS_CHILD | WS_CLIPSIBLINGS},
          .exStyle = IsFloating() ? DWORD{WS_EX_TOOLWINDOW} : 0,
          .x = 0,
          .y = 0,
          .width = 0,
          .height = 0,
          .parent = frame});
  // Without these CCS styles the control would size and place itself along its parent's edge,
  // undoing the MoveWindow in AddButtons.
  const DWORD style = WS_CHILD | WS_VISIBLE | CCS_NORESIZE | CCS_NODIVIDER | CCS_NOPARENTALIGN |
                      (flat ? TBSTYLE_FLAT : 0) | (data.description.options.tooltips ? TBSTYLE_TOOLTIPS : 0) |
                      (IsVertical() ? CCS_VERT : 0);
  buttons_ = win::Control{
      CreateWindowExA(0, TOOLBARCLASSNAMEA, "", style, 0, 0, 0, 0, Hwnd(), nullptr, win::ThisModule(), nullptr)};
  // The control needs the structure's size before the first button is added.
  buttons_.Send(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
}

void ToolbarWindow::AddButtons() {
  const ToolbarOptions& options = data.description.options;
  // Rebuild has already destroyed the control that used the earlier list, so replacing it here is
  // in order.
  pictures_ = MakeImageList(options.largeButtons);
  const size_t rows = IsVertical()   ? data.buttons.size()
                      : IsFloating() ? std::max<size_t>(data.description.rows, 1)
                                     : 1;
  // Rounded up: 7 buttons in 3 rows give 3 to a row, split 3, 3 and 1. A vertical bar gets 1 to a
  // row. The max avoids a division by zero when a vertical bar has no buttons.
  const size_t perRow = (data.buttons.size() + rows - 1) / std::max<size_t>(rows, 1);
  std::vector<TBBUTTON> items;
  for (size_t index = 0; index < data.buttons.size(); ++index) {
    const ToolbarButton& button = data.buttons[index];
    // A gap at the start of a row is left out, so a vertical bar has none. Separators are items of
    // their own, which is why a button is addressed by its id and not by its position in the
    // control.
    if ((button.state & ToolbarButton::kSeparator) && index % perRow != 0) items.push_back({.fsStyle = BTNS_SEP});
    const int picture = options.pictures ? AddButtonPicture(pictures_, button, options.largeButtons) : I_IMAGENONE;
    // A button without a picture gets its text even when labels are off, or it would be blank.
    const bool labelled = options.labels || picture == I_IMAGENONE;
    const bool endsRow = (index + 1) % perRow == 0 && index + 1 < data.buttons.size();
    items.push_back({.iBitmap = picture,
                     .idCommand = kFirstButtonId + static_cast<int>(index),
                     .fsState = static_cast<BYTE>(StateOf(button) | (endsRow ? TBSTATE_WRAP : 0)),
                     .fsStyle = static_cast<BYTE>(BTNS_NOPREFIX | (rows == 1 ? BTNS_AUTOSIZE : 0)),
                     .iString = labelled ? win::ToParam(button.text.c_str()) : -1});
  }
  const bool anyPicture = ImageList_GetImageCount(pictures_) > 0;
  buttons_.Send(TB_SETIMAGELIST, 0, anyPicture ? win::ToParam(pictures_.Get()) : 0);
  // Otherwise the control would keep room for pictures of its default size beside the text.
  if (!anyPicture) buttons_.Send(TB_SETBITMAPSIZE, 0, 0);
  buttons_.Send(TB_ADDBUTTONSA, items.size(), win::ToParam(items.data()));
  buttons_.Send(TB_AUTOSIZE);

  // The size is the furthest right and bottom edge of the items, starting from 24 by 24 so that an
  // empty toolbar can still be seen. Items reaching 200 by 28 give 204 by 32 with the margins.
  size_ = kSmallest;
  for (size_t index = 0; index < items.size(); ++index) {
    RECT item{};
    buttons_.Send(TB_GETITEMRECT, index, win::ToParam(&item));
    size_ = {std::max(size_.cx, item.right), std::max(size_.cy, item.bottom)};
  }
  MoveWindow(buttons_, kMargin, kMargin, size_.cx, size_.cy, FALSE);
  size_ = {size_.cx + 2 * kMargin, size_.cy + 2 * kMargin};
}

void ToolbarWindow::PlaceFloating() {
  RECT outer{0, 0, std::max<LONG>(size_.cx, data.description.width), size_.cy};
  // Grows the rectangle from the client area to the whole window, caption included.
  AdjustWindowRectEx(&outer, WS_POPUP | WS_CAPTION, FALSE, WS_EX_TOOLWINDOW);
  MONITORINFO monitor{.cbSize = sizeof monitor};
  GetMonitorInfoA(MonitorFromWindow(frame, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT origin = win::WindowRect(frame);
  const RECT work = monitor.rcWork;
  // With a work area up to 1920, a width of 200, the frame at 1800 and an x of 50, the result is
  // min(1850, 1720) = 1720. The max comes last, so a window too large for the screen still shows
  // its left edge; y works alike.
  const LONG x = std::max(work.left, std::min(origin.left + data.description.x, work.right - win::Width(outer)));
  const LONG y = std::max(work.top, std::min(origin.top + data.description.y, work.bottom - win::Height(outer)));
  SetWindowPos(Hwnd(), nullptr, x, y, win::Width(outer), win::Height(outer),
               SWP_NOZORDER | SWP_NOACTIVATE | (IsWindowVisible(frame) ? SWP_SHOWWINDOW : 0));
}

const ToolbarDescription& ToolbarWindow::Description() {
  // A minimized frame is parked away from its real place, so an offset taken from it would be
  // meaningless. In that case, or with the toolbar hidden, the stored one stands.
  if (Hwnd() && IsFloating() && IsWindowVisible(Hwnd()) && !IsIconic(frame)) {
    data.description.x = win::WindowRect(Hwnd()).left - win::WindowRect(frame).left;
    data.description.y = win::WindowRect(Hwnd()).top - win::WindowRect(frame).top;
  }
  return data.description;
}

void ToolbarWindow::ShowButtonState(size_t index) {
  // With no window the state waits in the data, and the next AddButtons applies it.
  if (!Hwnd()) return;
  const ToolbarButton& button = data.buttons[index];
  buttons_.Send(TB_ENABLEBUTTON, kFirstButtonId + index, !(button.state & ToolbarButton::kDisabled));
  buttons_.Send(TB_CHECKBUTTON, kFirstButtonId + index, (button.state & ToolbarButton::kPressed) != 0);
}

// The room shrinks with or without `place`, so the host can measure first and move later. For a
// size of 32 at the top of a room from 0 to 600, the strip is 0 to 32 and the room left is 32 to
// 600.
void ToolbarWindow::TakeRoom(RECT& room, bool place) {
  if (!Hwnd() || IsFloating()) return;
  RECT strip = room;
  if (data.description.dock == DockSide::Top) strip.bottom = room.top += size_.cy;
  if (data.description.dock == DockSide::Bottom) strip.top = room.bottom -= size_.cy;
  if (data.description.dock == DockSide::Left) strip.right = room.left += size_.cx;
  if (data.description.dock == DockSide::Right) strip.left = room.right -= size_.cx;
  if (!place) return;
  SetWindowPos(Hwnd(), nullptr, strip.left, strip.top, win::Width(strip), win::Height(strip),
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void ToolbarWindow::ToggleDocking() {
  if (!data.description.options.movable) return;
  ToolbarDescription& description = data.description = Description();
  // Remembered so that the next toggle returns the toolbar to the same edge.
  if (!IsFloating()) lastDock_ = description.dock;
  // An offset of 0, 0 is taken as no place yet, and moved down and right to keep clear of the
  // frame's corner.
  if (description.x == 0 && description.y == 0) description.x = description.y = 4 * GetSystemMetrics(SM_CYCAPTION);
  description.dock = IsFloating() ? lastDock_ : DockSide::Floating;
  Rebuild();
  host->PlacementChanged();
}

const ToolbarButton* ToolbarWindow::ButtonOf(WPARAM id) const {
  // The subtraction is unsigned, so an id of 0 wraps to a huge number and fails the same test as
  // one past the end.
  return id - kFirstButtonId < data.buttons.size() ? &data.buttons[id - kFirstButtonId] : nullptr;
}

LRESULT ToolbarWindow::OnNotify(NMHDR& notice) {
  if (notice.code == static_cast<UINT>(TBN_GETINFOTIPA)) {
    const auto& tip = reinterpret_cast<NMTBGETINFOTIPA&>(notice);
    const ToolbarButton* button = ButtonOf(static_cast<WPARAM>(tip.iItem));
    // The copy is limited to the buffer that the control offers.
    if (button) base::CopyText({tip.pszText, static_cast<size_t>(tip.cchTextMax)}, button->tooltip);
  } else if (notice.code == static_cast<UINT>(TBN_HOTITEMCHANGE) && data.description.options.statusHelp) {
    const auto& change = reinterpret_cast<NMTBHOTITEM&>(notice);
    const ToolbarButton* button =
        (change.dwFlags & HICF_LEAVING) ? nullptr : ButtonOf(static_cast<WPARAM>(change.idNew));
    host->DescribeButton(button ? button->description.c_str() : nullptr);
  }
  return 0;
}

LRESULT ToolbarWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // The control's own message has its handle in lParam and the posted one has 0, which tells the
    // two passes apart.
    case WM_COMMAND:
      // The action may change or end this toolbar, so it runs from a copy and outside the button's own handler.
      if (lParam != 0) return PostMessageA(Hwnd(), WM_COMMAND, wParam, 0);
      if (const ToolbarButton* button = ButtonOf(LOWORD(wParam)))
        host->RunButton(ButtonView::Of(ToolbarButton(*button)));
      return 0;
    case WM_NOTIFY:
      return OnNotify(*win::FromParam<NMHDR>(lParam));
    // A click must not activate the toolbar, so the keyboard stays with the window that has it.
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_CONTEXTMENU:
      return PostMessageA(Hwnd(), kShowMenu, 0, lParam);
    case kShowMenu:
      // The casts keep the sign, as monitors left of or above the primary one have negative
      // coordinates: 0xFFF6 is -10.
      host->ShowToolbarMenu({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return 0;
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDBLCLK:
      return PostMessageA(Hwnd(), kToggleDocking, 0, 0);
    case kToggleDocking:
      ToggleDocking();
      return 0;
    // Dragging by the caption can activate the floating window, so activation is given back to the
    // frame once the host has been told.
    case WM_EXITSIZEMOVE:
      host->PlacementChanged();
      SetActiveWindow(frame);
      return 0;
    case WM_CLOSE:
      // The position is saved while the window still exists. Closing only hides the toolbar: its
      // data stays, and it can be shown again.
      data.description = Description();
      data.description.visible = false;
      Rebuild();
      host->PlacementChanged();
      return 0;
    default:
      return Window::OnMessage(message, wParam, lParam);
  }
}

}  // namespace terminal::tbrk
