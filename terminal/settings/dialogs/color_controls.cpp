/*
 * Both window classes keep their state in the window's extra bytes: a picker its colour number, a
 * sample a bare pointer to its client. Clicks and arrow keys on a picker end in Choose, which
 * stores the number, marks the old and the new cell for repainting and then tells the parent,
 * while SetColorPickerSelection called directly tells nobody. Painting and hit testing both use
 * GetColorCellRect, so they agree on where a cell lies. RegisterColorControls must run before a
 * window of either class is created.
 */
#include "terminal/settings/dialogs/color_controls.h"

#include <algorithm>

#include "base/win/guards.h"
#include "base/win/handles.h"
#include "terminal/engine/window/palette.h"

namespace terminal {
namespace {

constexpr int kPickerMargin = 3;
constexpr int kGridSide = 4;
constexpr int kSelectionOffset = 0;  // window word 0 of a picker
constexpr int kClientOffset = 0;     // a sample's pointer-sized window word 0
// Leaves room for the two one-pixel rings of the chosen cell, so that neither covers the swatch.
constexpr int kCellGap = 2;

void NotifyParent(HWND picker, int color) {
  SendMessageA(GetParent(picker), kColorPicked, static_cast<WPARAM>(GetDlgCtrlID(picker)),
               static_cast<LPARAM>(color & 0xFF));
}

// The number is stored first, so a parent that reads the selection while handling the message gets
// the new one. Clicking the chosen cell again still notifies, although nothing is stored or
// repainted.
void Choose(HWND picker, int color) {
  SetColorPickerSelection(picker, color);
  NotifyParent(picker, color);
}

void InvalidateColorCell(HWND picker) {
  const RECT cell = DeflateRect(GetColorCellRect(picker, GetColorPickerSelection(picker)), -1);
  InvalidateRect(picker, &cell, FALSE);
}

void PaintColorPicker(HWND picker) {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(picker, &paint);
  RECT client;
  GetClientRect(picker, &client);
  // Nothing else erases the control, so this also wipes an earlier ring and focus rectangle.
  // DrawFocusRect inverts pixels, and drawing it over an old one would remove it.
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  SelectAppPalette(dc);
  const int chosen = GetColorPickerSelection(picker);
  for (int color = 0; color < kPaletteSize; ++color) {
    const RECT cell = GetColorCellRect(picker, color);
    const RECT swatch = DeflateRect(cell, kCellGap);
    const win::Brush brush{CreateSolidBrush(ToColorRef(GetPaletteColor(color)))};
    FillRect(dc, &swatch, brush);
    FrameRect(dc, &swatch, GetSysColorBrush(COLOR_BTNSHADOW));
    if (color != chosen) continue;
    // The chosen cell stands out in a black and a white ring, whatever its own colour.
    FrameRect(dc, &cell, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const RECT inner = DeflateRect(cell, 1);
    FrameRect(dc, &inner, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  // The outline takes the control's background colour, so that it shows only the focus.
  const RECT area = DeflateRect(GetColorPickerRect(picker), -1);
  // GetPixel gives CLR_INVALID outside the clipping region. That happens when only cell 0 is
  // repainted: its area starts at 2, while the point read is (1, 1).
  const COLORREF background = GetPixel(dc, area.left - 1, area.top - 1);
  const win::Pen pen{CreatePen(PS_SOLID, 1, background == CLR_INVALID ? GetSysColor(COLOR_BTNFACE) : background)};
  {
    const win::Selected outline{dc, pen};
    DrawRectOutline(dc, area);
  }
  if (GetFocus() == picker) {
    const RECT focus = DeflateRect(area, -1);
    DrawFocusRect(dc, &focus);
  }
  EndPaint(picker, &paint);
}

// Returns -1 in the margin and in the strip that the division into cells leaves at the right and
// bottom.
int CellAt(HWND picker, POINT at) {
  for (int color = 0; color < kPaletteSize; ++color) {
    const RECT cell = GetColorCellRect(picker, color);
    if (PtInRect(&cell, at)) return color;
  }
  return -1;
}

// Movement wraps within the row or column: Right from 3 goes to 0, and Up from 1 goes to 13. Other
// keys leave the number as it is, so the parent hears nothing.
void MoveByKey(HWND picker, UINT key) {
  const int color = GetColorPickerSelection(picker);
  int column = color % kGridSide;
  int row = color / kGridSide;
  if (key == VK_LEFT) column = (column + kGridSide - 1) % kGridSide;
  if (key == VK_RIGHT) column = (column + 1) % kGridSide;
  if (key == VK_UP) row = (row + kGridSide - 1) % kGridSide;
  if (key == VK_DOWN) row = (row + 1) % kGridSide;
  if (row * kGridSide + column != color) Choose(picker, row * kGridSide + column);
}

LRESULT CALLBACK ColorPickerProc(HWND picker, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      PaintColorPicker(picker);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONDOWN: {
      SetFocus(picker);
      const int color = CellAt(picker, {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      if (color >= 0) Choose(picker, color);
      return 0;
    }
    case WM_GETDLGCODE:
      // Without this a dialog would use the arrow keys to move between its controls.
      return DLGC_WANTARROWS;
    case WM_KEYDOWN:
      MoveByKey(picker, static_cast<UINT>(wParam));
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The focus rectangle runs round the whole grid, so repainting one cell would not be enough.
      InvalidateRect(picker, nullptr, FALSE);
      return 0;
  }
  return DefWindowProcA(picker, message, wParam, lParam);
}

// Null until AttachSampleScreen is called, since extra bytes start as zero; messages that arrive
// during creation find no client.
SampleScreenClient* ClientOf(HWND sample) {
  return reinterpret_cast<SampleScreenClient*>(GetWindowLongPtrA(sample, kClientOffset));
}

LRESULT CALLBACK SampleScreenProc(HWND sample, UINT message, WPARAM wParam, LPARAM lParam) {
  SampleScreenClient* const client = ClientOf(sample);
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(sample, &paint);
      if (client) {
        // WM_ERASEBKGND draws nothing here, so the client has to cover the background itself.
        client->PaintSampleScreen(sample, dc);
      } else {
        FillRect(dc, &paint.rcPaint, GetSysColorBrush(COLOR_BTNFACE));
      }
      EndPaint(sample, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONDOWN:
      SetFocus(sample);
      if (client) client->SampleClicked({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_KEYDOWN:
      if (client) client->SampleKey(static_cast<UINT>(wParam));
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(sample, nullptr, FALSE);
      return 0;
  }
  return DefWindowProcA(sample, message, wParam, lParam);
}

void Register(HINSTANCE instance, const char* name, WNDPROC procedure, int extra) {
  WNDCLASSA windowClass{};
  // A class that is already registered is kept, which makes repeated calls harmless.
  if (GetClassInfoA(instance, name, &windowClass)) return;
  // Cell sizes follow the client area, so any change of size has to repaint everything.
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = procedure;
  windowClass.cbWndExtra = extra;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // the arrow
  windowClass.lpszClassName = name;
  RegisterClassA(&windowClass);
}

}  // namespace

void RegisterColorControls(HINSTANCE instance) {
  Register(instance, kColorPickerClass, ColorPickerProc, sizeof(LONG));
  Register(instance, kSampleScreenClass, SampleScreenProc, sizeof(LONG_PTR));
}

RECT GetColorPickerRect(HWND picker) {
  RECT client;
  GetClientRect(picker, &client);
  return DeflateRect(client, kPickerMargin);
}

RECT GetColorCellRect(HWND picker, int color) {
  const RECT area = GetColorPickerRect(picker);
  // Whole pixels only: a client width of 100 leaves 94 for the grid, so cells are 23 wide and 2
  // pixels stay unused at the right.
  const int width = (area.right - area.left) / kGridSide;
  const int height = (area.bottom - area.top) / kGridSide;
  const int column = color % kGridSide;
  const int row = color / kGridSide;
  return {area.left + column * width, area.top + row * height, area.left + (column + 1) * width,
          area.top + (row + 1) * height};
}

int GetColorPickerSelection(HWND picker) {
  return std::clamp(static_cast<int>(GetWindowLongA(picker, kSelectionOffset)), 0, kPaletteSize - 1);
}

void SetColorPickerSelection(HWND picker, int color) {
  if (color == GetColorPickerSelection(picker) || color < 0 || color >= kPaletteSize) return;
  // InvalidateColorCell looks up the stored number, so it runs once before the store for the old
  // cell and once after it for the new one.
  InvalidateColorCell(picker);
  SetWindowLongA(picker, kSelectionOffset, color);
  InvalidateColorCell(picker);
}

void DrawRectOutline(HDC dc, const RECT& rect) {
  const POINT corners[] = {{rect.left, rect.top},
                           {rect.right - 1, rect.top},
                           {rect.right - 1, rect.bottom - 1},
                           {rect.left, rect.bottom - 1},
                           {rect.left, rect.top}};
  Polyline(dc, corners, static_cast<int>(std::size(corners)));
}

// A negative margin enlarges the rectangle.
RECT DeflateRect(RECT rect, int margin) {
  InflateRect(&rect, -margin, -margin);
  return rect;
}

// The window does not own the client, which must stay alive until it is detached or the window is
// gone.
void AttachSampleScreen(HWND sample, SampleScreenClient* client) {
  SetWindowLongPtrA(sample, kClientOffset, reinterpret_cast<LONG_PTR>(client));
  InvalidateRect(sample, nullptr, FALSE);
}

}  // namespace terminal
