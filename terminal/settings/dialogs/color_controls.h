// The two custom controls of the attribute colour page. A colour picker shows the 16 colours of the palette as a
// 4 by 4 grid, keeps the chosen number in its window word 0 and tells its parent of each choice. A sample screen is
// an imitation terminal window, which its client paints and which passes clicks and keys on to that client.
#pragma once

#include <windows.h>

namespace terminal {

inline constexpr char kColorPickerClass[] = "ColorPicker";
inline constexpr char kSampleScreenClass[] = "SampleScreen";
// From a picker to its parent: wParam is the picker's id, the low byte of lParam the colour number.
inline constexpr UINT kColorPicked = WM_USER + 1;

// Under the module of the dialog templates that use them.
void RegisterColorControls(HINSTANCE instance);

// The grid: the client area less 3 pixels on every side.
RECT GetColorPickerRect(HWND picker);
RECT GetColorCellRect(HWND picker, int color);
int GetColorPickerSelection(HWND picker);
// Repaints only the two cells concerned; nothing when the number is already chosen.
void SetColorPickerSelection(HWND picker, int color);
// One polyline along the top, the right edge and the bottom one pixel inside, and back.
void DrawRectOutline(HDC dc, const RECT& rect);
RECT DeflateRect(RECT rect, int margin);

class SampleScreenClient {
 public:
  virtual void PaintSampleScreen(HWND sample, HDC dc) = 0;
  virtual void SampleClicked(POINT at) = 0;
  // Up, Down, Left and Right move among the items.
  virtual void SampleKey(UINT key) = 0;

 protected:
  ~SampleScreenClient() = default;
};

// Null detaches; a sample without a client shows only its background.
void AttachSampleScreen(HWND sample, SampleScreenClient* client);

}  // namespace terminal
