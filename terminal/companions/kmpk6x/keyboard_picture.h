// A child window that draws a keyboard layout to fit its client area and tells its parent which key was clicked.
#pragma once

#include <windows.h>

#include "terminal/companions/kmpk6x/layouts/keyboard_layouts.h"

namespace kmp {

inline constexpr char kKeyboardPictureClass[] = "KmpKeyboardPicture";

// Messages to the picture.
enum PictureMessage : UINT {
  kPictureSetLayout = WM_USER + 1,     // lParam: the layout's name
  kPictureSetSelected = WM_USER + 2,   // wParam: the code of the key shown chosen, 0 for none
  kPictureSetModifiers = WM_USER + 3,  // wParam: the ModifierBits shown held
  kPictureGetClicked = WM_USER + 4,    // the code of the key last clicked
  kPictureGetHovered = WM_USER + 5,    // the code of the key under the pointer, 0 for none
  kPictureGetPressed = WM_USER + 6,    // the code of the key last pressed, with its ModifierBits in the high word
  kPictureSetColors = WM_USER + 7,     // wParam: KeyboardColors
  kPictureSetLabels = WM_USER + 8,     // wParam: KeyLabels
  kPictureSetFlatQuery = WM_USER + 9,  // lParam: a bool (*)() asked at each painting whether keys are flat; null never
  kPictureIsPointerInside = WM_USER + 10,  // 0 outside, else one of the two below
};
inline constexpr LRESULT kPointerBetweenKeys = 1;
inline constexpr LRESULT kPointerOverKey = 2;
// The notification code of WM_COMMAND that the parent receives after a click on a key.
inline constexpr WORD kPictureKeyClicked = 1;
// ... and when the pointer comes to another key, into the picture or out of it.
inline constexpr WORD kPictureKeyHovered = 2;
// ... and when a key of the layout is pressed on the keyboard while the picture has the focus.
inline constexpr WORD kPictureKeyPressed = 3;

enum ModifierBits : unsigned { kHeldShift = 1, kHeldCtrl = 2, kHeldAlt = 4 };

void RegisterKeyboardPicture(HINSTANCE instance);
// The size in pixels at which a quarter key is `unit` pixels, with the picture's margin.
SIZE KeyboardPictureSize(const KeyboardLayout& layout, int unit);

}  // namespace kmp
