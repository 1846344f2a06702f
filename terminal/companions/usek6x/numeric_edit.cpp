#include "terminal/companions/usek6x/numeric_edit.h"

#include <commctrl.h>

#include <algorithm>

#include "base/text.h"
#include "base/win/controls.h"
#include "base/win/window.h"

namespace terminal::usek {
namespace {

constexpr UINT_PTR kSubclassId = 1;
constexpr char kRangeProperty[] = "NumericEditRange";

struct Range {
  int minimum = 0;
  int maximum = 0;
};

void Step(win::Control edit, const Range& range, int by) {
  const int value = std::clamp(edit.Number().value_or(range.minimum), range.minimum - 1, range.maximum + 1);
  edit.SetNumber(std::clamp(value + by, range.minimum, range.maximum));
  edit.Send(EM_SETSEL, 0, -1);
}

LRESULT CALLBACK EditProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  auto* range = reinterpret_cast<Range*>(data);
  const bool arrow = message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN);
  if (arrow || message == kNumericStepUp || message == kNumericStepDown) {
    Step(win::Control{edit}, *range, (arrow ? wParam == VK_UP : message == kNumericStepUp) ? 1 : -1);
    return 0;
  }
  if (message == kNumericSetRange) {
    *range = {LOWORD(lParam), std::max(LOWORD(lParam), HIWORD(lParam))};
    return 0;
  }
  if (message == WM_CHAR && wParam >= ' ' && !base::IsDigit(static_cast<char>(wParam))) {
    MessageBeep(MB_OK);
    return 0;
  }
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(edit, EditProcedure, kSubclassId);
    RemovePropA(edit, kRangeProperty);
    delete range;
  }
  return DefSubclassProc(edit, message, wParam, lParam);
}

// Installed on the dialog, once for each spin control, which serves as the subclass id.
LRESULT CALLBACK SpinProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR spin, DWORD_PTR edit) {
  if (message == WM_NOTIFY) {
    const auto* change = win::FromParam<NMUPDOWN>(lParam);
    if (change->hdr.hwndFrom == reinterpret_cast<HWND>(spin) && change->hdr.code == static_cast<UINT>(UDN_DELTAPOS)) {
      SpinEditStep(reinterpret_cast<HWND>(edit), change->iDelta > 0);
      return TRUE;
    }
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(dialog, SpinProcedure, spin);
  return DefSubclassProc(dialog, message, wParam, lParam);
}

}  // namespace

void MakeNumericEdit(HWND edit, int minimum, int maximum, HWND spin) {
  // The range stays with the field, so that a second call only changes it.
  auto* range = static_cast<Range*>(GetPropA(edit, kRangeProperty));
  if (!range) {
    range = new Range;
    SetPropA(edit, kRangeProperty, range);
    SetWindowSubclass(edit, EditProcedure, kSubclassId, reinterpret_cast<DWORD_PTR>(range));
  }
  *range = {minimum, std::max(minimum, maximum)};
  win::Control{edit}.LimitText(std::to_string(maximum).size());
  if (!spin) return;
  // Only the direction of a click is used; the position stays in the middle.
  SendMessageA(spin, UDM_SETRANGE32, 0, 2);
  SendMessageA(spin, UDM_SETPOS32, 0, 1);
  SetWindowSubclass(GetParent(spin), SpinProcedure, reinterpret_cast<UINT_PTR>(spin),
                    reinterpret_cast<DWORD_PTR>(edit));
}

void SpinEditStep(HWND edit, bool up) {
  if (IsWindowEnabled(edit)) SendMessageA(edit, up ? kNumericStepUp : kNumericStepDown, 0, 0);
}

}  // namespace terminal::usek
