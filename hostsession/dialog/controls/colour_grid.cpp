// "Q7colorgrid32": the 16 palette colours as a 4 by 4 grid of sunken cells, chosen with the mouse or the keyboard
// and dragged out onto other controls.
#include <windows.h>

#include <cstdlib>

#include "hostsession/dialog/base/control_factories.h"
#include "hostsession/dialog/base/control_object.h"
#include "hostsession/dialog/base/gdi_objects.h"
#include "hostsession/dialog/q7dialog.h"

namespace q7dlg {

namespace {

// The colour number shown in each cell, row by row: cell 1, the second in the top row, shows
// colour 8. Every number from 0 to 15 occurs once, so Select can turn a colour back into one cell.
constexpr int kCellColours[kPaletteSize] = {0, 8, 1, 9, 2, 10, 5, 13, 4, 12, 6, 14, 3, 11, 7, 15};
// Lies outside the cells 0 to 15, so it never equals a real cell.
constexpr int kNoCell = 32000;
constexpr int kDragSlack = 5;
// The parent answers kDragOverQuery with these same values, so their numbers are part of what the
// two agree on.
enum Cursor : int { kKept = 0, kDragging = 1, kRefused = 2 };

}  // namespace

class ColourGrid : public ControlObject {
 public:
  // Without DLGC_WANTARROWS the dialog manager would use the arrow keys to move the focus and
  // OnKeyDown would not see them.
  explicit ColourGrid(HWND window) : ControlObject(window, ControlType::ColourGrid) { dialogCode_ = DLGC_WANTARROWS; }
  ~ColourGrid() override {
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    if (dragCursor_) DestroyCursor(dragCursor_);
    if (refusedCursor_) DestroyCursor(refusedCursor_);
  }

  // A cursor that cannot be loaded stays null, and OnMouseMove then shows the cursor from before
  // the press.
  void AfterCreate() override {
    const HMODULE module = ResourceModule();
    dragCursor_ = module ? LoadCursorA(module, "ColorDragCursor") : nullptr;
    refusedCursor_ = module ? LoadCursorA(module, "ColorDragNotCur") : nullptr;
  }

  // Moves the marker without telling the parent. Colour 9 is found in cell 3; a number outside the
  // table selects cell 0.
  void Select(int colour) {
    int cell = 0;
    for (int i = 0; i < kPaletteSize; ++i) {
      if (kCellColours[i] == colour) cell = i;
    }
    MoveMarker(cell);
  }

  LRESULT OnPaint(UINT, WPARAM, LPARAM) override {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window_, &paint);
    RECT client;
    GetClientRect(window_, &client);
    FillRect(dc, &client, SharedObjects().faceBrush ? SharedObjects().faceBrush : GetSysColorBrush(COLOR_BTNFACE));
    // The order matters: the marker overlaps its cell's frame, and DrawFocus reads a background
    // pixel, so the face and the cells come first.
    for (int cell = 0; cell < kPaletteSize; ++cell) DrawCell(dc, cell);
    DrawMarker(dc, true);
    DrawFocus(dc);
    EndPaint(window_, &paint);
    return 0;
  }

  // Left, Right and Space run through the cells in a ring, while Up and Down stop at the edge
  // rows. A handled key notifies the parent even if the marker stays where it was.
  LRESULT OnKeyDown(UINT message, WPARAM key, LPARAM lParam) override {
    int next = selected_;
    switch (key) {
      case VK_SPACE:
      case VK_RIGHT:
        next = (selected_ + 1) % kPaletteSize;
        break;
      case VK_LEFT:
        // Adding the size first keeps the remainder from being negative: from cell 0, (0 + 15) %
        // 16 gives 15.
        next = (selected_ + kPaletteSize - 1) % kPaletteSize;
        break;
      case VK_HOME:
        next = 0;
        break;
      case VK_END:
        next = kPaletteSize - 1;
        break;
      case VK_UP:
        if (selected_ >= 4) next = selected_ - 4;
        break;
      case VK_DOWN:
        if (selected_ < 12) next = selected_ + 4;
        break;
      default:
        return DefWindowProcA(window_, message, key, lParam);
    }
    MoveMarker(next);
    Notify();
    return 0;
  }

  LRESULT OnSetFocus(UINT, WPARAM, LPARAM) override { return RedrawFocus(); }
  LRESULT OnKillFocus(UINT, WPARAM, LPARAM) override { return RedrawFocus(); }

  // Starts a press that may become a drag. The marker moves at once, but the parent gets the
  // choice only from OnLButtonUp; before_ allows it to be undone. A press outside the cells leaves
  // held_ false, so later moves and the release do nothing here.
  LRESULT OnLButtonDown(UINT, WPARAM, LPARAM lParam) override {
    before_ = selected_;
    down_ = {short(LOWORD(lParam)), short(HIWORD(lParam))};
    pressed_ = CellAt(down_);
    if (pressed_ == kNoCell) return 0;
    MoveMarker(pressed_);
    SetFocus(window_);
    // With the capture, moves and the release arrive even when the mouse is outside the grid or
    // the dialog.
    SetCapture(window_);
    held_ = true;
    if (parent_) GetWindowRect(parent_, &bounds_);
    NotifyParentAt(kDragStartNotify, lParam);
    kept_ = GetCursor();
    choice_ = kKept;
    return 0;
  }

  bool OnMouseMove(LPARAM position) override {
    if (!held_) return ControlObject::OnMouseMove(position);
    const POINT point{short(LOWORD(position)), short(HIWORD(position))};
    // A move of up to 5 pixels on both axes still counts as a click; 6 on either one makes it a
    // drag.
    if (std::abs(point.x - down_.x) <= kDragSlack && std::abs(point.y - down_.y) <= kDragSlack) {
      choice_ = kKept;
    } else {
      POINT screen = point;
      ClientToScreen(window_, &screen);
      // Inside the parent's window only the pressed cell accepts the drag. Outside it the parent
      // is asked, and an answer other than kDragging or kRefused counts as kKept.
      if (PtInRect(&bounds_, screen)) {
        choice_ = CellAt(point) == pressed_ ? kDragging : kRefused;
      } else {
        const LRESULT answer = NotifyParentAt(kDragOverQuery, position);
        choice_ = answer == kDragging || answer == kRefused ? int(answer) : kKept;
      }
    }
    SetCursor(choice_ == kDragging && dragCursor_     ? dragCursor_
              : choice_ == kRefused && refusedCursor_ ? refusedCursor_
                                                      : kept_);
    return false;
  }

  // A press that the system cancels ends without a choice: the cell of before the press comes back.
  void CancelMode() override {
    if (held_) {
      held_ = false;
      if (GetCapture() == window_) ReleaseCapture();
      SetCursor(kept_);
      MoveMarker(before_);
    }
    ControlObject::CancelMode();
  }

  LRESULT OnLButtonUp(UINT, WPARAM, LPARAM lParam) override {
    if (!held_) return 0;
    // A refused drag, such as one from cell 5 released over cell 6, puts the old marker back
    // without a choice. The drop notice follows in either case.
    if (choice_ == kKept || choice_ == kDragging) {
      Notify();
    } else {
      MoveMarker(before_);
    }
    NotifyParentAt(kDropNotify, lParam);
    ReleaseCapture();
    SetCursor(kept_);
    held_ = false;
    return 0;
  }

 private:
  RECT Area() const {
    RECT client;
    GetClientRect(window_, &client);
    InflateRect(&client, -2, -2);
    return client;
  }

  RECT CellRect(int cell) const {
    const RECT area = Area();
    const int width = area.right - area.left, height = area.bottom - area.top;
    const int column = cell % 4, row = cell / 4;
    // Multiplying before dividing spreads the remainder: an area 102 wide has its column edges at
    // 0, 25, 51, 76 and 102, with no strip left over at the right.
    RECT rect{area.left + column * width / 4, area.top + row * height / 4, area.left + (column + 1) * width / 4,
              area.top + (row + 1) * height / 4};
    InflateRect(&rect, -1, -1);
    return rect;
  }

  int CellAt(POINT point) const {
    const RECT area = Area();
    const int width = area.right - area.left, height = area.bottom - area.top;
    // Negative points are refused here because division rounds towards zero: -1 * 4 / 100 is 0 and
    // would pass as column 0. An empty area would divide by zero.
    if (point.x < 0 || point.y < 0 || width <= 0 || height <= 0) return kNoCell;
    const int column = point.x * 4 / width, row = point.y * 4 / height;
    return column >= 0 && column < 4 && row >= 0 && row < 4 ? column + row * 4 : kNoCell;
  }

  void DrawCell(HDC dc, int cell) const {
    // The library's sunken frame lies in the two pixels around the interior.
    RECT rect = CellRect(cell);
    InflateRect(&rect, -2, -2);
    DrawSunkenBorder(dc, rect);
    const HBRUSH brush = SharedObjects().paletteBrushes[kCellColours[cell]];
    FillRect(dc, &rect, brush ? brush : HBRUSH(GetStockObject(GRAY_BRUSH)));
  }

  void DrawMarker(HDC dc, bool on) const {
    RECT rect = CellRect(selected_);
    InflateRect(&rect, -1, -1);
    const HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    if (on) {
      // A black line three pixels wide with a white one along its middle stays visible on any cell
      // colour. Turning it off redraws the whole cell over it.
      const HPEN black = CreatePen(PS_SOLID, 3, RGB(0, 0, 0));
      HGDIOBJ pen = SelectObject(dc, black);
      Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
      SelectObject(dc, GetStockObject(WHITE_PEN));
      Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
      SelectObject(dc, pen);
      DeleteObject(black);
    } else {
      const HGDIOBJ pen =
          SelectObject(dc, SharedObjects().lightPen ? SharedObjects().lightPen : GetStockObject(WHITE_PEN));
      Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
      SelectObject(dc, pen);
      DrawCell(dc, selected_);
    }
    SelectObject(dc, brush);
  }

  void DrawFocus(HDC dc) const {
    RECT client;
    GetClientRect(window_, &client);
    InflateRect(&client, -1, -1);
    const HPEN pen = CreatePen(PS_SOLID, 1, GetPixel(dc, client.left, client.top));
    const HGDIOBJ oldPen = SelectObject(dc, pen);
    const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    // DrawFocusRect inverts pixels, so a second call on the same place would remove the dotted
    // line. Overwriting the line first makes each call start afresh.
    Rectangle(dc, client.left, client.top, client.right, client.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    if (GetFocus() == window_) DrawFocusRect(dc, &client);
  }

  LRESULT RedrawFocus() {
    const HDC dc = GetDC(window_);
    DrawFocus(dc);
    ReleaseDC(window_, dc);
    return 0;
  }

  // DrawMarker works on selected_, so the old cell has to be restored before the change and the
  // new one marked after it.
  void MoveMarker(int cell) {
    const HDC dc = GetDC(window_);
    DrawMarker(dc, false);
    selected_ = cell;
    DrawMarker(dc, true);
    ReleaseDC(window_, dc);
  }

  // Sends the colour number, not the cell: cell 1 reports 8.
  void Notify() { SendToParent(kPaletteCommand, kCellColours[selected_]); }

  int selected_ = 0;
  int before_ = 0;
  // The cell where the press began, against which OnMouseMove compares the cell under the mouse.
  int pressed_ = kNoCell;
  POINT down_{};
  RECT bounds_{};
  HCURSOR dragCursor_ = nullptr;
  HCURSOR refusedCursor_ = nullptr;
  // The cursor in use when the press began, put back when it ends.
  HCURSOR kept_ = nullptr;
  int choice_ = kKept;
  bool held_ = false;
};

ControlObject* MakeColourGrid(HWND window) { return new ColourGrid(window); }

extern "C" {

void WINAPI cgSetSelection(HWND window, int colour) {
  if (auto* grid = GetControl<ColourGrid>(window)) grid->Select(colour);
}

}  // extern "C"

}  // namespace q7dlg
