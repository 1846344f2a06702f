#include "terminal/companions/usek6x/numeric_edit.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>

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
  std::string format = "%d";
};

// A format of one number: a percent sign, an optional width and u or d; anything else is refused.
bool IsNumberFormat(const char* format) {
  if (!format) return false;
  const std::string text = format;
  const size_t percent = text.find('%');
  if (percent == std::string::npos || text.find('%', percent + 1) != std::string::npos) return false;
  size_t at = percent + 1;
  while (at < text.size() && base::IsDigit(text[at]) && at - percent <= 2) ++at;
  return at < text.size() && (text[at] == 'u' || text[at] == 'd');
}

void Show(win::Control edit, const Range& range, int value) {
  char text[64];
  std::snprintf(text, sizeof text, range.format.c_str(), value);
  edit.SetText(text);
}

void Step(win::Control edit, const Range& range, int by) {
  const int value = std::clamp(edit.Number().value_or(range.minimum), range.minimum - 1, range.maximum + 1);
  Show(edit, range, std::clamp(value + by, range.minimum, range.maximum));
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
    range->minimum = LOWORD(lParam);
    range->maximum = std::max(LOWORD(lParam), HIWORD(lParam));
    return 0;
  }
  if (message == kNumericSetFormat) {
    const auto* format = reinterpret_cast<const char*>(lParam);
    if (!IsNumberFormat(format)) return FALSE;
    range->format = format;
    return TRUE;
  }
  if (message == kNumericNewShell) {
    SetWindowLongPtrA(edit, GWL_EXSTYLE, GetWindowLongPtrA(edit, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
    SetWindowPos(edit, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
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
  SendMessageA(edit, kNumericSetRange, 0, MAKELPARAM(minimum, maximum));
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
