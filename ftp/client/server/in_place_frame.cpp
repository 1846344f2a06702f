/*
 * Runs the child window that shows the document inside a container, with its resize border, tool
 * bar and merged menus. Activate first agrees with the site and creates the window; when asked,
 * UIActivate then merges the menus, puts the tool bar into the container's frame and takes the
 * focus. UIDeactivate undoes the second stage and Deactivate both, and they also clean up after a
 * stage that failed halfway. Rectangles come from the container through SetObjectRects and
 * ResizeBorder; a drag on the border merely asks the container for new ones.
 */
#include "ftp/client/server/in_place_frame.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "base/com/object.h"
#include "base/nlr/language.h"
#include "base/win/module.h"
#include "base/win/unicode.h"
#include "ftp/client/application.h"
#include "ftp/resources/client/ids.h"

namespace ftp {
namespace {

constexpr char kFrameClass[] = "VantorelFtpInPlaceFrame";
constexpr char kResizeBarClass[] = "VantorelFtpResizeBar";
constexpr char kPlaceholderClass[] = "VantorelFtpPlaceholder";
constexpr wchar_t kObjectName[] = L"Vantorel FTP Client";
// A handle is one pixel wider than the border. EdgesAt uses the same size, so the drawn squares
// and the places that can be dragged agree.
constexpr int kHandle = ResizeBar::kBorder + 1;

// Bits, so that a corner is the sum of two sides: left and top together give 3.
enum Edge { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8 };

// The flags of WM_MENUSELECT when the menu closes.
constexpr WORD kMenuClosed = 0xFFFF;

// The same list serves the tool bar for loading its buttons; the first three are disabled right
// after, as kUnavailable says.
const std::vector<UINT> kToolButtons = {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, kSeparator, ID_APP_ABOUT};

// The placeholder view holds nothing to cut, copy or paste.
constexpr UINT kUnavailable[] = {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE};

// The views of the in-place document take no drops.
class RefusingDropTarget final : public com::Object<IDropTarget> {
 public:
  // OLE looks for a drop target from the window under the pointer up through its parents. Having
  // one here that refuses keeps a drop over the object from reaching the container's own target.
  STDMETHODIMP DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override { return Refuse(effect); }
  STDMETHODIMP DragOver(DWORD, POINTL, DWORD* effect) override { return Refuse(effect); }
  STDMETHODIMP DragLeave() override { return S_OK; }
  STDMETHODIMP Drop(IDataObject*, DWORD, POINTL, DWORD* effect) override { return Refuse(effect); }

 private:
  static HRESULT Refuse(DWORD* effect) {
    if (effect) *effect = DROPEFFECT_NONE;
    return S_OK;
  }
};

// A command's string holds its description for the status line, then its tip after a line end.
std::string CommandText(UINT id, bool tip) {
  const std::string text = win::LoadText(nlr::GetResourceInstance(), id);
  const size_t end = text.find('\n');
  // For "Shows the version\nAbout" the tip is "About" and the description "Shows the version".
  // Without a line end there is no tip, and the whole text is the description. The test is needed
  // because npos + 1 wraps to 0 and would return everything as the tip.
  if (tip) return end == std::string::npos ? std::string{} : text.substr(end + 1);
  return text.substr(0, end);
}

RECT Inflated(RECT rect, int by) {
  InflateRect(&rect, by, by);
  return rect;
}

}  // namespace

bool ResizeBar::Create(HWND parent) {
  return win::Window::Create({.className = kResizeBarClass,
                              .style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                              .x = 0,
                              .y = 0,
                              .width = 0,
                              .height = 0,
                              .parent = parent,
                              .childId = kResizeBarId});
}

// Near a corner two bits are set. In a bar so small that the handles overlap, opposite sides can
// be set as well.
int ResizeBar::EdgesAt(POINT point) const {
  const RECT area = win::ClientRect(Hwnd());
  int edges = 0;
  if (point.x < kHandle) edges |= kLeft;
  if (point.y < kHandle) edges |= kTop;
  if (point.x >= area.right - kHandle) edges |= kRight;
  if (point.y >= area.bottom - kHandle) edges |= kBottom;
  return edges;
}

void ResizeBar::Paint(HDC dc) const {
  const RECT area = win::ClientRect(Hwnd());
  const HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, GetSysColor(COLOR_WINDOWFRAME));
  // The gaps between the hatch lines are filled with the background colour, so it has to be set
  // before the brush is used.
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  const RECT edges[] = {{0, 0, area.right, ResizeBar::kBorder},
                        {0, area.bottom - ResizeBar::kBorder, area.right, area.bottom},
                        {0, 0, ResizeBar::kBorder, area.bottom},
                        {area.right - ResizeBar::kBorder, 0, area.right, area.bottom}};
  for (const RECT& edge : edges) FillRect(dc, &edge, hatch);
  DeleteObject(hatch);
  // The corners and the middles of the sides, where the object is dragged larger or smaller.
  const int middleX = (area.right - kHandle) / 2;
  const int middleY = (area.bottom - kHandle) / 2;
  for (const int x : {0, middleX, static_cast<int>(area.right) - kHandle})
    for (const int y : {0, middleY, static_cast<int>(area.bottom) - kHandle}) {
      if (x == middleX && y == middleY) continue;
      const RECT handle{x, y, x + kHandle, y + kHandle};
      FillRect(dc, &handle, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
}

LRESULT ResizeBar::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The casts to short keep the sign. While the mouse is captured it may go left of or above the
  // window, and 0xFFF6 must then read as -10, not 65526.
  const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  switch (message) {
    case WM_ERASEBKGND:
      // Reported as erased, so the background is not cleared before Paint draws the border and its
      // handles.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(Hwnd(), &paint);
      Paint(dc);
      EndPaint(Hwnd(), &paint);
      return 0;
    }
    case WM_SETCURSOR: {
      POINT at{};
      GetCursorPos(&at);
      ScreenToClient(Hwnd(), &at);
      // During a drag the cursor keeps the shape for the edges it began with, even when the
      // pointer has left them.
      const int edges = dragged_ ? dragged_ : EdgesAt(at);
      if (!edges) break;
      // Left with top, or right with bottom, lie on the falling diagonal; the other two corners
      // lie on the rising one. What remains is a single side.
      const bool falling = edges == (kLeft | kTop) || edges == (kRight | kBottom);
      const bool rising = edges == (kRight | kTop) || edges == (kLeft | kBottom);
      const char* shape = falling                      ? IDC_SIZENWSE
                          : rising                     ? IDC_SIZENESW
                          : (edges & (kLeft | kRight)) ? IDC_SIZEWE
                                                       : IDC_SIZENS;
      SetCursor(LoadCursorA(nullptr, shape));
      return TRUE;
    }
    case WM_LBUTTONDOWN:
      dragged_ = EdgesAt(point);
      if (!dragged_) return 0;
      start_ = point;
      SetCapture(Hwnd());
      return 0;
    case WM_LBUTTONUP: {
      // The edges are taken out before the capture is released, because ReleaseCapture sends
      // WM_CAPTURECHANGED, which sets dragged_ to 0.
      const int edges = std::exchange(dragged_, 0);
      if (GetCapture() == Hwnd()) ReleaseCapture();
      if (!edges) return 0;
      // Only the difference counts, so it does not matter that the points are relative to the bar
      // and the position to the container's window. A left side at 100 dragged by -20 becomes 80,
      // and the right side stays.
      const int dx = point.x - start_.x;
      const int dy = point.y - start_.y;
      RECT wanted = position_;
      if (edges & kLeft) wanted.left += dx;
      if (edges & kRight) wanted.right += dx;
      if (edges & kTop) wanted.top += dy;
      if (edges & kBottom) wanted.bottom += dy;
      // The container decides, and answers with new rectangles.
      if (wanted.right > wanted.left && wanted.bottom > wanted.top) site_.OnPosRectChange(&wanted);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Losing the capture to another window cancels the drag, and no new rectangle is asked for.
      if (reinterpret_cast<HWND>(lParam) != Hwnd()) dragged_ = 0;
      return 0;
  }
  return Window::OnMessage(message, wParam, lParam);
}

LRESULT PlaceholderPane::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) {
    const RECT area = win::ClientRect(Hwnd());
    FillRect(reinterpret_cast<HDC>(wParam), &area, GetSysColorBrush(COLOR_WINDOW));
    return 1;
  }
  // Esc ends the editing in place, as in every embedded object.
  if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
    // Posted, not sent, so the key's handling is over before the frame takes the menus and tools
    // down.
    PostMessageA(GetParent(Hwnd()), WM_COMMAND, ID_CANCEL_EDIT_SERVER, 0);
    return 0;
  }
  if (message == WM_LBUTTONDOWN) SetFocus(Hwnd());
  return Window::OnMessage(message, wParam, lParam);
}

CInPlaceFrame::~CInPlaceFrame() { Deactivate(); }

HRESULT CInPlaceFrame::Activate(IOleInPlaceActiveObject* object, bool uiActivate) {
  if (!Active()) {
    // Compared with S_OK itself, because a container refuses with S_FALSE, which SUCCEEDED would
    // let through.
    if (site_->CanInPlaceActivate() != S_OK) return E_FAIL;
    site_->OnInPlaceActivate();
    // From here on the site expects OnInPlaceDeactivate. The flag makes Deactivate send it, also
    // when one of the next steps fails.
    inPlaceActive_ = true;
    HWND parent = nullptr;
    frameInfo_.cb = sizeof frameInfo_;
    if (FAILED(site_->GetWindow(&parent)) ||
        FAILED(site_->GetWindowContext(frame_.Put(), document_.Put(), &position_, &clip_, &frameInfo_)) ||
        !win::Window::Create({.className = kFrameClass,
                              .style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                              .x = 0,
                              .y = 0,
                              .width = 0,
                              .height = 0,
                              .parent = parent})) {
      Deactivate();
      return E_FAIL;
    }
    // The window is created hidden and without a size. It gets its place and region first and is
    // shown after that, so it does not appear in the wrong spot.
    Place();
    ShowWindow(Hwnd(), SW_SHOW);
  }
  // When this fails the window remains active in place, without menus and tools. A second call
  // while they are already up changes nothing.
  if (uiActivate && !uiActive_ && !UIActivate(object)) return E_FAIL;
  return S_OK;
}

bool CInPlaceFrame::UIActivate(IOleInPlaceActiveObject* object) {
  // Set before any work is done, since UIDeactivate returns at once without it and would leave a
  // half-finished merge behind.
  uiActive_ = true;
  site_->OnUIActivate();
  if (frame_) frame_->SetActiveObject(object, kObjectName);
  if (document_) document_->SetActiveObject(object, kObjectName);
  if (!MergeMenus() || !CreateControlBars()) {
    UIDeactivate();
    return false;
  }
  // The focus moves last, when the menus and tools are in place. The view then gets the keys,
  // among them Esc.
  SetFocus(view_.Hwnd());
  return true;
}

HRESULT CInPlaceFrame::UIDeactivate() {
  if (!uiActive_) return S_OK;
  // Cleared first, because the calls below go out to the container, which may call back here; the
  // second call then finds nothing to do.
  uiActive_ = false;
  DestroyControlBars();
  UnmergeMenus();
  if (frame_) frame_->SetActiveObject(nullptr, nullptr);
  if (document_) document_->SetActiveObject(nullptr, nullptr);
  // FALSE tells the site that no undo state is kept, in line with the item's answer to
  // ReactivateAndUndo.
  site_->OnUIDeactivate(FALSE);
  return S_OK;
}

HRESULT CInPlaceFrame::Deactivate() {
  if (!site_) return S_OK;
  // The order matters: the menus and tools need the container's frame and this window, so they go
  // before either is let go. The site hears of the deactivation last.
  UIDeactivate();
  Destroy();
  frame_.Reset();
  document_.Reset();
  // The flag is taken as it is read, so repeated calls, such as the one from the destructor,
  // notify the site once.
  if (std::exchange(inPlaceActive_, false)) site_->OnInPlaceDeactivate();
  return S_OK;
}

HRESULT CInPlaceFrame::SetObjectRects(const RECT& position, const RECT& clip) {
  position_ = position;
  clip_ = clip;
  Place();
  return S_OK;
}

// The frame stands around the object with the resize bar's width, and shows only what the clip leaves.
void CInPlaceFrame::Place() {
  // Rectangles may come while no window exists. They are stored by then, and Activate asks the
  // container for fresh ones.
  if (!Hwnd()) return;
  const RECT outer = Inflated(position_, ResizeBar::kBorder);
  MoveWindow(Hwnd(), outer.left, outer.top, win::Width(outer), win::Height(outer), TRUE);
  RECT shown{};
  IntersectRect(&shown, &outer, &clip_);
  // A window region counts from the window's own corner. With a border of 4, a position starting
  // at (100, 100) and a clip equal to it, the frame starts at (96, 96) and the visible part at (4,
  // 4). If the clip leaves nothing, the region is empty and the window shows nothing.
  OffsetRect(&shown, -outer.left, -outer.top);
  // The system owns the region after this call, so it is not deleted here.
  SetWindowRgn(Hwnd(), CreateRectRgnIndirect(&shown), TRUE);
  // The bar needs the current position, since the next drag adds its distance to it.
  resizeBar_.SetPlace(position_);
  MoveWindow(resizeBar_.Hwnd(), 0, 0, win::Width(outer), win::Height(outer), TRUE);
  MoveWindow(view_.Hwnd(), ResizeBar::kBorder, ResizeBar::kBorder, win::Width(position_), win::Height(position_), TRUE);
}

bool CInPlaceFrame::CreateControlBars() {
  HWND frameWindow = nullptr;
  // The tool bar is a child of the container's frame window, so without a frame there is nowhere
  // to put it and the UI activation fails.
  if (!frame_ || FAILED(frame_->GetWindow(&frameWindow))) return false;
  toolBar_.emplace();
  if (!toolBar_->Create(frameWindow) || !toolBar_->Load(win::ThisModule(), IDR_IN_PLACE, kToolButtons)) {
    DestroyControlBars();
    return false;
  }
  const HWND bar = toolBar_->Hwnd();
  // Measured while the control still sizes itself. After the styles below are set it no longer
  // does, and PlaceToolBar works from this value.
  barThickness_ = win::Height(win::WindowRect(bar));
  // From here on the frame alone places the bar, on whichever side it is docked.
  SetWindowLongPtrA(bar, GWL_STYLE, GetWindowLongPtrA(bar, GWL_STYLE) | CCS_NOPARENTALIGN | CCS_NORESIZE);
  // Its buttons report to this frame, not to the container's window that holds it.
  SendMessageA(bar, TB_SETPARENT, reinterpret_cast<WPARAM>(Hwnd()), 0);
  for (const UINT command : kUnavailable) toolBar_->SetButtonState(command, false, false);
  grip_.Attach(bar);
  RECT border{};
  // If the container gives no border now, the bar waits for the next ResizeBorder or docking to be
  // placed.
  if (SUCCEEDED(frame_->GetBorder(&border))) PlaceToolBar(border);
  return true;
}

DockSide NearestSide(const RECT& border, POINT point) {
  const std::pair<DockSide, LONG> distances[] = {{DockSide::Top, std::abs(point.y - border.top)},
                                                 {DockSide::Bottom, std::abs(border.bottom - point.y)},
                                                 {DockSide::Left, std::abs(point.x - border.left)},
                                                 {DockSide::Right, std::abs(border.right - point.x)}};
  // On a tie the earlier entry wins, in the order top, bottom, left, right. For a border of 800 by
  // 600 at the origin and the point (30, 200) the distances are 200, 400, 30 and 770, so the left
  // side is chosen.
  return std::ranges::min(distances, {}, &std::pair<DockSide, LONG>::second).first;
}

void CInPlaceFrame::WrapToolBar(bool vertical) const {
  const HWND bar = toolBar_->Hwnd();
  for (int index = 0, count = toolBar_->ButtonCount(); index < count; ++index) {
    TBBUTTONINFOA info{.cbSize = sizeof info, .dwMask = TBIF_BYINDEX | TBIF_STATE};
    if (SendMessageA(bar, TB_GETBUTTONINFOA, index, reinterpret_cast<LPARAM>(&info)) < 0) continue;
    // A button with the wrap state ends its row, so setting it on all of them stacks the buttons
    // in one column. Clearing it brings back the single row.
    const BYTE state = vertical ? info.fsState | TBSTATE_WRAP : info.fsState & ~TBSTATE_WRAP;
    // Buttons that already have the right state are not sent again, which matters because each
    // resizing of the border passes through here.
    if (state == info.fsState) continue;
    info.fsState = state;
    SendMessageA(bar, TB_SETBUTTONINFOA, index, reinterpret_cast<LPARAM>(&info));
  }
}

void CInPlaceFrame::PlaceToolBar(const RECT& border) {
  if (!toolBar_ || !frame_) return;
  const bool vertical = dockSide_ == DockSide::Left || dockSide_ == DockSide::Right;
  WrapToolBar(vertical);
  // Across a side the bar keeps the margin that it has around its buttons at the top.
  const LRESULT button = SendMessageA(toolBar_->Hwnd(), TB_GETBUTTONSIZE, 0, 0);
  // The low word is the button's width, the high word its height. With buttons 23 wide and 22 high
  // in a bar 28 thick, the margin is 6 and the bar is 29 thick at the left or right.
  const int thickness = vertical ? LOWORD(button) + barThickness_ - HIWORD(button) : barThickness_;
  BORDERWIDTHS space{};
  RECT place = border;
  switch (dockSide_) {
    case DockSide::Top:
      space.top = thickness;
      place.bottom = place.top + thickness;
      break;
    case DockSide::Bottom:
      space.bottom = thickness;
      place.top = place.bottom - thickness;
      break;
    case DockSide::Left:
      space.left = thickness;
      place.right = place.left + thickness;
      break;
    case DockSide::Right:
      space.right = thickness;
      place.left = place.right - thickness;
      break;
  }
  // The space has to be asked for and then claimed. If the container refuses either, the bar is
  // hidden, so it does not cover the container's own tools.
  const bool granted = frame_->RequestBorderSpace(&space) == S_OK && SUCCEEDED(frame_->SetBorderSpace(&space));
  SetWindowPos(toolBar_->Hwnd(), HWND_TOP, place.left, place.top, win::Width(place), win::Height(place),
               SWP_NOACTIVATE | (granted ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  InvalidateRect(toolBar_->Hwnd(), nullptr, TRUE);
}

void CInPlaceFrame::DockToolBar(POINT screen) {
  HWND frameWindow = nullptr;
  RECT border{};
  if (!toolBar_ || !frame_ || FAILED(frame_->GetWindow(&frameWindow)) || FAILED(frame_->GetBorder(&border))) return;
  // The border is relative to the frame window, so the point has to be as well before the
  // distances are compared.
  ScreenToClient(frameWindow, &screen);
  dockSide_ = NearestSide(border, screen);
  PlaceToolBar(border);
}

LRESULT DockingGrip::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  switch (message) {
    case WM_LBUTTONDOWN:
      // A spot that holds no button.
      if (Send(TB_HITTEST, 0, reinterpret_cast<LPARAM>(&point)) >= 0) break;
      dragging_ = true;
      SetCapture(Hwnd());
      SetCursor(LoadCursorA(nullptr, IDC_SIZEALL));
      return 0;
    case WM_SETCURSOR:
      if (!dragging_) break;
      SetCursor(LoadCursorA(nullptr, IDC_SIZEALL));
      return TRUE;
    case WM_LBUTTONUP:
      // The flag is cleared before the capture is released, as that sends WM_CAPTURECHANGED. A
      // release without a drag belongs to the control's own buttons.
      if (!std::exchange(dragging_, false)) break;
      if (GetCapture() == Hwnd()) ReleaseCapture();
      // Converted before the callback runs, because docking may move the bar and the same client
      // point would then mean another place on the screen.
      ClientToScreen(Hwnd(), &point);
      dropped_(point);
      return 0;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lParam) != Hwnd()) dragging_ = false;
      break;
  }
  return SubclassedControl::OnMessage(message, wParam, lParam);
}

void CInPlaceFrame::DestroyControlBars() {
  if (!toolBar_) return;
  if (toolBar_->Hwnd()) DestroyWindow(toolBar_->Hwnd());
  toolBar_.reset();
}

HRESULT CInPlaceFrame::ResizeBorder(const RECT& border, BOOL isFrame) {
  // The bar stands in the frame window, so a change to the border of a document window does not
  // concern it.
  if (isFrame) PlaceToolBar(border);
  return S_OK;
}

// The groups of the own menu are parted by separators: edit, object and help, between the
// container's file, container and window groups.
bool CInPlaceFrame::MergeMenus() {
  if (!frame_) return false;
  ownMenu_ = LoadMenuA(nlr::GetResourceInstance(), MAKEINTRESOURCEA(IDR_IN_PLACE));
  sharedMenu_ = CreateMenu();
  if (!ownMenu_ || !sharedMenu_) return false;
  OLEMENUGROUPWIDTHS widths{};
  if (FAILED(frame_->InsertMenus(sharedMenu_, &widths))) return false;
  int group = 1;
  // The container's file group comes first. With container widths of 2, 1 and 1 in groups 0, 2 and
  // 4 and one own pop-up in each own group, edit goes in at 2, object at 4 and help at 6.
  int at = widths.width[0];
  for (int item = 0, count = GetMenuItemCount(ownMenu_); item < count; ++item) {
    const HMENU popup = GetSubMenu(ownMenu_, item);
    if (!popup) {
      // The next own group follows the container's next one.
      at += widths.width[group + 1];
      group = std::min(group + 2, 5);
      continue;
    }
    char text[64] = "";
    GetMenuStringA(ownMenu_, item, text, sizeof text, MF_BYPOSITION);
    InsertMenuA(sharedMenu_, at++, MF_BYPOSITION | MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), text);
    // The menu descriptor tells from these counts which pop-ups are the item's, so they must match
    // what was inserted.
    ++widths.width[group];
  }
  descriptor_ = OleCreateMenuDescriptor(sharedMenu_, &widths);
  // This window is named as the one that receives the messages of the own pop-ups, which is how
  // they reach OnMessage.
  return descriptor_ && SUCCEEDED(frame_->SetMenu(sharedMenu_, descriptor_, Hwnd()));
}

void CInPlaceFrame::UnmergeMenus() {
  if (frame_ && descriptor_) frame_->SetMenu(nullptr, nullptr, nullptr);
  if (sharedMenu_) {
    // The own pop-ups go back to the own menu, which destroys them with itself.
    for (int item = GetMenuItemCount(sharedMenu_) - 1; item >= 0; --item) {
      const HMENU popup = GetSubMenu(sharedMenu_, item);
      for (int own = 0, count = GetMenuItemCount(ownMenu_); popup && own < count; ++own)
        if (GetSubMenu(ownMenu_, own) == popup) RemoveMenu(sharedMenu_, item, MF_BYPOSITION);
    }
    // The container takes its own pop-ups out before the shared menu is destroyed, for the same
    // reason.
    if (frame_) frame_->RemoveMenus(sharedMenu_);
    DestroyMenu(sharedMenu_);
  }
  if (descriptor_) OleDestroyMenuDescriptor(descriptor_);
  if (ownMenu_) DestroyMenu(ownMenu_);
  sharedMenu_ = ownMenu_ = nullptr;
  descriptor_ = nullptr;
}

LRESULT CInPlaceFrame::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // A result of -1 makes the creation of the window fail, and Activate then undoes what it has
      // begun.
      if (!resizeBar_.Create(Hwnd())) return -1;
      if (!view_.Create({.className = kPlaceholderClass,
                         .style = WS_CHILD | WS_VISIBLE,
                         .x = 0,
                         .y = 0,
                         .width = 0,
                         .height = 0,
                         .parent = Hwnd()}))
        return -1;
      dropTarget_ = com::Make<RefusingDropTarget>();
      RegisterDragDrop(Hwnd(), dropTarget_.Get());
      return 0;
    case WM_DESTROY:
      // Must happen while the window still exists, since the registration is bound to its handle.
      RevokeDragDrop(Hwnd());
      dropTarget_.Reset();
      break;
    case WM_INITMENUPOPUP:
      // Done at each opening of a pop-up. Commands that the pop-up does not hold are simply not
      // found.
      for (const UINT command : kUnavailable)
        EnableMenuItem(reinterpret_cast<HMENU>(wParam), command, MF_BYCOMMAND | MF_GRAYED);
      return 0;
    case WM_MENUSELECT: {
      // Fly-by help goes to the container's status line.
      const bool command = HIWORD(wParam) != kMenuClosed && !(HIWORD(wParam) & MF_POPUP);
      if (frame_)
        frame_->SetStatusText(win::ToWide(command ? CommandText(LOWORD(wParam), false) : std::string{}).c_str());
      return 0;
    }
    case WM_NOTIFY:
      if (reinterpret_cast<NMHDR*>(lParam)->code == TTN_GETDISPINFOA) {
        auto* tip = reinterpret_cast<NMTTDISPINFOA*>(lParam);
        // The tool tip reads the text through a pointer after this handler has returned, so the
        // string is held in a member, not in a local.
        tipText_ = CommandText(static_cast<UINT>(tip->hdr.idFrom), true);
        tip->lpszText = tipText_.data();
        if (frame_) frame_->SetStatusText(win::ToWide(CommandText(static_cast<UINT>(tip->hdr.idFrom), false)).c_str());
        return 0;
      }
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == ID_APP_ABOUT) TheApp().OnCommand(ID_APP_ABOUT);
      // Sent by the placeholder view on Esc. The menus and tools go, while the window stays active
      // in place.
      if (LOWORD(wParam) == ID_CANCEL_EDIT_SERVER) UIDeactivate();
      return 0;
  }
  return Window::OnMessage(message, wParam, lParam);
}

}  // namespace ftp
