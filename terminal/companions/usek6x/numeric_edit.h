// Edit controls that take a number within a range and step with the arrow keys or a spin control.
#pragma once

#include <windows.h>

namespace terminal::usek {

enum NumericEditMessage : UINT {
  kNumericSetRange = 2224,  // lParam: the minimum in the low word, the maximum in the high one
  kNumericStepUp = 2227,
  kNumericStepDown = 2228,
  kNumericSetFormat = 2229,  // lParam: the format of the number shown, "%u" or "%d" with an optional width
  kNumericNewShell = 2230,   // the field takes the new shell's sunken edge
};

// `spin` is an up-down control, or none. May be called again to change the range, which it sets by kNumericSetRange.
void MakeNumericEdit(HWND edit, int minimum, int maximum, HWND spin = nullptr);
// Steps the number within its range and selects it.
void SpinEditStep(HWND edit, bool up);

}  // namespace terminal::usek
