// The operations through which a dialog works on its own window and items: texts, numbers, enabling with the focus
// and default button kept right, radio groups and fonts.
#include <cstdarg>
#include <cstdio>

#include "base/text.h"
#include "base/win/window.h"
#include "hostsession/companions/framework/q7rom.h"
#include "hostsession/dialog/base/gdi_objects.h"
#include "hostsession/dialog/base/text_utils.h"
#include "hostsession/dialog/framework/dialog_object.h"
#include "hostsession/dialog/standard/ctl3d.h"

namespace q7dlg {

namespace {

enum DisplayType : int { kOctal = 8, kHexadecimal = 16, kBareHexadecimal = 17 };
constexpr UINT kBadNumberMessage = 4046;
constexpr UINT kOverflowMessage = 4047;
constexpr UINT kMessageGroup = 4;
constexpr LONG kJapanese = 5;

bool ClassContains(HWND window, std::string_view text) {
  return base::ToUpper(win::WindowClassName(window)).find(text) != std::string::npos;
}

}  // namespace

bool DialogObject::IsButton(HWND window) {
  const std::string name = win::WindowClassName(window).substr(0, 64);
  return base::EqualsIgnoringCase(name, "button") || base::EqualsIgnoringCase(name, "Q7button32");
}

std::string DialogObject::GetItemText(int id, int size) const {
  std::string text(size_t(std::max(size, 1)), '\0');
  const int length = GetDlgItemTextA(window_, id, text.data(), std::max(size, 1));
  text.resize(size_t(std::max(length, 0)));
  return text;
}

void DialogObject::EnableItem(int id, bool enable) {
  const HWND control = GetDlgItem(window_, id);
  if (!control) return;
  if (DialogItem* item = ItemById(id)) {
    item->Enable(enable);
    return;
  }
  if ((IsWindowEnabled(control) != FALSE) == enable) return;
  if (!enable) {
    // A control without item of its own still hands the focus on before it goes grey.
    DialogItem stand(window_, id, this);
    MoveFocusFrom(stand);
  }
  EnableWindow(control, enable);
}

int DialogObject::FormatText(char* buffer, const char* format, va_list values) const {
  return buffer && format ? wvsprintfA(buffer, format, values) : 0;
}

int DialogObject::FormatText(char* buffer, const char* format, ...) const {
  va_list values;
  va_start(values, format);
  const int length = FormatText(buffer, format, values);
  va_end(values);
  return length;
}

UINT_PTR DialogObject::StartTimer(UINT_PTR id, UINT period) const { return SetTimer(window_, id, period, nullptr); }

bool DialogObject::StopTimer(UINT_PTR id) const { return KillTimer(window_, id) != FALSE; }

void DialogObject::Invalidate() const { InvalidateRect(window_, nullptr, TRUE); }

void DialogObject::Update() const { UpdateWindow(window_); }

bool DialogObject::GetItemRect(int id, RECT& rect) const {
  const HWND control = GetDlgItem(window_, id);
  if (!control || !GetWindowRect(control, &rect)) return false;
  MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&rect), 2);
  return true;
}

void DialogObject::MoveFocusFrom(DialogItem& item) {
  HWND focus = GetFocus();
  if (focus && base::EqualsIgnoringCase(win::WindowClassName(focus), "edit") && GetParent(focus) &&
      ClassContains(GetParent(focus), "COMBO")) {
    focus = GetParent(focus);
  }
  HWND reference = item.Control();
  int defaultId = item.Id();
  bool counts = focus == reference;
  if (item.Id() == 700) {
    counts = false;
    for (int id = 701; id <= 705; ++id) counts |= focus && focus == GetDlgItem(window_, id);
    reference = GetDlgItem(window_, 705);
    defaultId = 704;
  }
  if (!counts || !reference) return;
  const HWND next = GetNextDlgTabItem(window_, reference, FALSE);
  if (!next || next == reference) return;
  if (IsButton(next) && (GetWindowLongA(next, GWL_STYLE) & 0x0F) <= BS_DEFPUSHBUTTON) {
    SetDefaultButton(GetDlgCtrlID(next));
  } else if (DialogItem* button = DefaultButton(); button && button->Id() == defaultId) {
    SetDefaultButton(Q7_ID_OK);
  }
  SetFocus(next);
}

void DialogObject::ShowItem(int id, bool show) const {
  const HWND control = GetDlgItem(window_, id);
  if (!control) return;
  ShowWindow(control, show ? SW_SHOW : SW_HIDE);
  if (!show && Ctl3dLoaded() && base::EqualsIgnoringCase(win::WindowClassName(control), "combobox")) {
    RECT area = win::WindowRect(control);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&area), 2);
    area.left -= 1, area.top -= 1, area.bottom += 1;
    InvalidateRect(window_, &area, TRUE);
  }
}

int DialogObject::FocusedItemId() const {
  const HWND focus = GetFocus();
  return focus ? GetDlgCtrlID(focus) : 0;
}

DialogItem* DialogObject::DefaultButton() const {
  // The button type is the low four bits of the style; a check box or radio button is never the default.
  const auto isDefault = [](DialogItem* item) {
    return item && item->Control() && IsButton(item->Control()) &&
           (GetWindowLongA(item->Control(), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  };
  for (int slot : {int(kSlotOk), int(kSlotCancel), int(kSlotOkAgain), int(kSlot704)}) {
    if (isDefault(Item(slot))) return Item(slot);
  }
  for (int slot = kSlotButton; slot < kSlotButton + 25; ++slot) {
    DialogItem* item = Item(slot);
    if (!item && contiguousIds_) break;
    if (isDefault(item)) return item;
  }
  return nullptr;
}

void DialogObject::SetDefaultButton(int id) const {
  const HWND button = GetDlgItem(window_, id);
  if (!button || !IsButton(button)) return;
  if (DialogItem* current = DefaultButton()) {
    SendMessageA(current->Control(), BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  }
  SendMessageA(window_, DM_SETDEFID, WPARAM(id), 0);
  SendMessageA(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

void DialogObject::CheckRadio(int group, int id) const {
  static constexpr int kFirst[] = {Q7_ID_RADIO1_FIRST, Q7_ID_RADIO2_FIRST, Q7_ID_RADIO3_FIRST, Q7_ID_RADIO4_FIRST};
  if (group < 0 || group > 3 || !lastRadio_[group]) return;
  CheckRadioButton(window_, kFirst[group], lastRadio_[group], id);
}

void DialogObject::ShowNumber(int id, int displayType, bool isSigned, DWORD value) const {
  static char text[40];  // shared by the process, as the one user-interface thread allows
  switch (displayType) {
    case kOctal:
      std::snprintf(text, sizeof text, "0%lo", static_cast<unsigned long>(value));
      break;
    case kHexadecimal:
      std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(value));
      break;
    case kBareHexadecimal:
      std::snprintf(text, sizeof text, "%lx", static_cast<unsigned long>(value));
      break;
    default:
      if (isSigned) {
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(LONG(value)));
      } else {
        std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(value));
      }
  }
  SetItemText(id, text);
}

bool DialogObject::ReadNumber(int id, int width, int radix, bool isSigned, DWORD& result, bool message) const {
  const std::string text = GetItemText(id, 64);
  const ParseResult answer = ParseNumber(width, radix, isSigned, text, result);
  if (answer == ParseResult::Ok) return true;
  if (message) {
    const UINT number = answer == ParseResult::BadCharacter ? kBadNumberMessage : kOverflowMessage;
    q7::ShowCoreMessage(
        session_, window_,
        q7::FormatCoreMessage(kMessageGroup, number % 1000, MB_ICONEXCLAMATION | MB_OK, 1, UINT_PTR(text.c_str()), 0));
  }
  return false;
}

bool DialogObject::CheckFieldValue(int id, UINT setting) const {
  return q7::CheckFieldValue(application_, window_, id, setting) != FALSE;
}

void DialogObject::UseSmallFont(int id) const {
  const HFONT font = SharedObjects().smallFont;
  if (!font || GetSettingNumber(UINT(q7::Setting::UserLanguage)) == kJapanese) return;
  SendDlgItemMessageA(window_, id, WM_SETFONT, WPARAM(font), TRUE);
}

}  // namespace q7dlg
