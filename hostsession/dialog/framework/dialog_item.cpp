#include "hostsession/dialog/framework/dialog_item.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/text.h"
#include "hostsession/companions/framework/q7rom.h"
#include "hostsession/dialog/base/placement.h"
#include "hostsession/dialog/base/text_utils.h"
#include "hostsession/dialog/framework/dialog_object.h"
#include "hostsession/dialog/q7dialog.h"

namespace q7dlg {

namespace {

constexpr size_t kTextRoom = 261;
constexpr UINT kSetting77 = UINT(q7::Setting::TransferStatus);
constexpr UINT kSetting88 = 88;
constexpr UINT kDialogOrigin = q7::kOriginDialog;
constexpr UINT kSetMode = UINT(q7::CommandMode::NowOrQueued);
constexpr size_t kChoiceText = 108;
constexpr UINT kRefusedMessage = 2;

// Settings whose choices are enumerated from their minimum.
constexpr UINT kFromMinimum[] = {17, 58, 62, 67, 68, 69, 170};

enum class ScrambleDirection : int { Scramble = 0, Restore = 1 };

std::string Restore(const std::string& stored) {
  std::string text = stored;
  ScrambleString(int(ScrambleDirection::Restore), text.data());
  return text;
}

std::string Scramble(const std::string& clear) {
  std::string text = clear;
  ScrambleString(int(ScrambleDirection::Scramble), text.data());
  return text;
}

}  // namespace

DialogItem::DialogItem(HWND dialog, int id, DialogObject* owner)
    : dialog_(dialog), control_(GetDlgItem(dialog, id)), session_(owner->Session()), owner_(owner), id_(id) {}

bool DialogItem::IsText() const { return q7::GetSettingKind(session_, setting_) != UINT(q7::SettingKind::Number); }

void DialogItem::Rebind(DialogObject* owner) {
  owner_ = owner;
  control_ = GetDlgItem(dialog_, id_);
  if (buddyId_) buddy_ = GetDlgItem(dialog_, buddyId_);
}

void DialogItem::SetBuddy(int id) {
  buddyId_ = id;
  buddy_ = GetDlgItem(dialog_, id);
}

void DialogItem::EnableLabel(bool enable) const {
  if (labelId_) EnableWindow(GetDlgItem(dialog_, labelId_), enable);
}

void DialogItem::Show() {
  if (enabled_) return;
  if (control_) EnableWindow(control_, FALSE);
  EnableLabel(false);
}

LRESULT DialogItem::ParentMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return vcParentMessage(control_, dialog, message, wParam, lParam);
}

void DialogItem::Enable(bool enable) {
  if (enabled_ == enable && control_ && (IsWindowEnabled(control_) != FALSE) == enable) return;
  if (!enable) owner_->MoveFocusFrom(*this);
  if (control_) EnableWindow(control_, enable);
  enabled_ = enable;
  EnableLabel(enable);
}

LRESULT DialogItem::DragNotify(LPARAM a, LPARAM b, LPARAM c) { return vcDragNotify(control_, a, b, c); }

void DialogItem::Bind(UINT setting) {
  if (setting_ || !setting) return;
  setting_ = setting;
  Load();
}

void DialogItem::Load() {
  q7::Application* application = owner_->Application();
  enabled_ = q7::CanChangeSetting(application, setting_) == 1;
  if (enabled_ && dependency_) enabled_ = q7::DependencyBlocks(application, dependency_) != 1;
  if (!IsText()) {
    number_ = q7::GetNumber(application, setting_);
  } else {
    char buffer[kTextRoom] = "";
    q7::GetString(application, setting_, buffer, sizeof buffer);
    text_ = q7::IsSettingPasswordLike(session_, setting_) ? Restore(buffer) : std::string{buffer};
  }
  Show();
}

// A password-like text is restored on every read, as on the first load, so that it is scrambled once on commit.
void DialogItem::Reload() {
  if (!setting_ || !enabled_) return;
  q7::Application* application = owner_->Application();
  if (!IsText()) {
    number_ = q7::GetNumber(application, setting_);
  } else {
    char buffer[kTextRoom] = "";
    q7::GetString(application, setting_, buffer, sizeof buffer);
    text_ = q7::IsSettingPasswordLike(session_, setting_) ? Restore(buffer) : std::string{buffer};
  }
  if (owner_->IsCurrent()) Show();
}

void DialogItem::Commit() {
  if (!setting_ || !enabled_) return;
  const bool text = IsText();
  const std::string stored = text && q7::IsSettingPasswordLike(session_, setting_) ? Scramble(text_) : text_;
  if (!q7::IsSettingViaCommand(session_, setting_)) {
    if (text) {
      q7::SetString(owner_->Application(), setting_, stored.c_str());
    } else {
      q7::SetNumber(owner_->Application(), setting_, number_);
    }
    return;
  }
  const q7::ApplicationRecord* names = q7::GetApplicationRecord(session_);
  if (!names) return;
  INT_PTR words[q7::kCommandWords] = {INT_PTR(setting_), text ? INT_PTR(stored.c_str()) : INT_PTR(number_)};
  q7::RunCommand(owner_->Processor(), UINT(text ? names->setTextId : names->setNumberId), kDialogOrigin, kSetMode,
                 words);
}

std::string DialogItem::ControlText() const {
  char buffer[kTextRoom] = "";
  if (control_) GetWindowTextA(control_, buffer, sizeof buffer);
  return buffer;
}

void DialogItem::SetControlText(const char* text) const {
  if (control_) SetWindowTextA(control_, text ? text : "");
}

LRESULT DialogItem::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
  return control_ ? SendMessageA(control_, message, wParam, lParam) : 0;
}

void DialogItem::ShowControl(bool show) const {
  if (control_) ShowWindow(control_, show ? SW_SHOW : SW_HIDE);
}

void DialogItem::InvalidateControl() const {
  if (control_) InvalidateRect(control_, nullptr, FALSE);
}

void DialogItem::UpdateControl() const {
  if (control_) UpdateWindow(control_);
}

void DialogItem::Focus() const {
  if (control_) SetFocus(control_);
}

RECT DialogItem::RectInDialog() const {
  RECT rect{};
  if (!control_) return rect;
  GetWindowRect(control_, &rect);
  MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

void DialogItem::SetWidth(int width) const {
  const RECT rect = RectInDialog();
  if (control_) SetWindowPos(control_, nullptr, 0, 0, width, rect.bottom - rect.top, SWP_NOMOVE | SWP_NOZORDER);
}

void DialogItem::SetLeftAndWidth(int left, int width) const {
  const RECT rect = RectInDialog();
  if (control_) SetWindowPos(control_, nullptr, left, rect.top, width, rect.bottom - rect.top, SWP_NOZORDER);
}

void DialogItem::SetSigned(bool isSigned) const { ebSetSigned(control_, isSigned); }

void DialogItem::SetMinimum(LONG minimum) const { ebSetMinimum(control_, minimum); }

void DialogItem::SetMaximum(LONG maximum) const { ebSetMaximum(control_, maximum); }

void DialogItem::SetWrap(bool wrap) const { ebSetWrap(control_, wrap); }

void DialogItem::SetFormatMask(const char* mask) const { ebSetFormatMask(control_, mask); }

std::string DialogItem::ListRowText(int row) const {
  const LRESULT length = Send(LB_GETTEXTLEN, WPARAM(row));
  if (length <= 0) return {};
  std::string text(size_t(length) + 1, '\0');
  const LRESULT copied = Send(LB_GETTEXT, WPARAM(row), LPARAM(text.data()));
  text.resize(size_t(std::max<LRESULT>(copied, 0)));
  return text;
}

std::string DialogItem::ComboRowText(int row) const {
  const LRESULT length = Send(CB_GETLBTEXTLEN, WPARAM(row));
  if (length <= 0) return {};
  std::string text(size_t(length) + 1, '\0');
  const LRESULT copied = Send(CB_GETLBTEXT, WPARAM(row), LPARAM(text.data()));
  text.resize(size_t(std::max<LRESULT>(copied, 0)));
  return text;
}

void DialogItem::FitDropHeight() const {
  const bool quiet = owner_->RedrawSuppressed();
  if (quiet) SetRedraw(false);
  FitComboDropHeight(control_);
  if (quiet) SetRedraw(true);
}

void CheckItem::Collect() {
  if (setting_ && enabled_) number_ = GetCheck();
}

void CheckItem::Show() {
  if (setting_) SetCheck(LOWORD(number_));
  DialogItem::Show();
}

RadioGroupItem::RadioGroupItem(HWND dialog, int id, DialogObject* owner, int firstId, int lastId)
    : DialogItem(dialog, id, owner), firstId_(firstId), lastId_(lastId) {}

int RadioGroupItem::CheckedIndex() const {
  if (id_ != firstId_) return -1;
  int index = 0;
  for (int id = firstId_; id <= lastId_ && GetDlgItem(dialog_, id); ++id, ++index) {
    if (IsDlgButtonChecked(dialog_, id) == BST_CHECKED) return index;
  }
  return index;
}

void RadioGroupItem::CheckIndex(int index) const {
  for (int id = firstId_; id <= lastId_ && GetDlgItem(dialog_, id); ++id) {
    CheckDlgButton(dialog_, id, id - firstId_ == index ? BST_CHECKED : BST_UNCHECKED);
  }
}

// With no button checked the stored value stays as it was.
void RadioGroupItem::Collect() {
  if (!setting_ || !enabled_) return;
  const int index = CheckedIndex();
  int buttons = 0;
  for (int id = firstId_; id <= lastId_ && GetDlgItem(dialog_, id); ++id) ++buttons;
  if (index >= 0 && index < buttons) number_ = index;
}

void RadioGroupItem::Show() {
  if (!setting_) return;
  CheckIndex(int(number_));
  if (enabled_) return;
  for (int id = firstId_; id <= lastId_ && GetDlgItem(dialog_, id); ++id) EnableWindow(GetDlgItem(dialog_, id), FALSE);
  EnableLabel(false);
}

void EditItem::Show() {
  if (setting_) {
    if (!IsText()) {
      LONG minimum = 0, maximum = 0;
      q7::GetSettingMinimum(session_, setting_, &minimum, nullptr, nullptr);
      q7::GetSettingMaximum(session_, setting_, &maximum, nullptr, nullptr);
      const bool isSigned = minimum < 0;
      // The longer of the two bounds limits the text, so that a negative minimum can be typed.
      char low[16], high[16];
      std::snprintf(low, sizeof low, isSigned ? "%ld" : "%lu", static_cast<long>(minimum));
      std::snprintf(high, sizeof high, isSigned ? "%ld" : "%lu", static_cast<long>(maximum));
      LimitText(int(std::max(strlen(low), strlen(high))));
      vcSetStyle(control_, vcGetStyle(control_) | kStyle2);
      SetSigned(isSigned);
      owner_->ShowNumber(id_, 10, isSigned, DWORD(number_));
      SetMinimum(minimum);
      SetMaximum(maximum);
      SetWrap(true);
    } else {
      LONG length = 0;
      q7::GetSettingMaximum(session_, setting_, &length, nullptr, nullptr);
      LimitText(int(length));
      SetControlText(text_.c_str());
    }
  }
  DialogItem::Show();
  if (!enabled_ && buddy_) EnableWindow(buddy_, FALSE);
}

void EditItem::Collect() {
  if (!setting_ || !enabled_) return;
  if (!IsText()) {
    LONG minimum = 0;
    q7::GetSettingMinimum(session_, setting_, &minimum, nullptr, nullptr);
    DWORD value = DWORD(minimum);
    owner_->ReadNumber(id_, 32, 0, minimum < 0, value, false);
    number_ = LONG(value);
  } else {
    SetValueText(ControlText());
  }
}

bool EditItem::Validate() {
  if (!setting_ || (setting_ == kSetting77 && !enabled_)) return true;
  if (setting_ != kSetting77) return owner_->CheckFieldValue(id_, setting_);
  const q7::SessionServices* services = q7::GetSessionServices(session_);
  char text[kTextRoom] = "";
  if (control_) GetWindowTextA(control_, text, sizeof text);
  bool valid = services && services->convertText && services->convertText(session_, text, sizeof text);
  if (valid && services->approveValue) {
    DWORD first = 0;
    std::memcpy(&first, text, sizeof first);
    if (!services->approveValue(session_, first)) {
      q7::ShowCoreMessage(
          session_, dialog_,
          q7::FormatCoreMessage(Q7_GROUP_SHELL, kRefusedMessage, MB_ICONEXCLAMATION | MB_OK, 1, kSetting77, 0));
      valid = false;
    }
  }
  if (!valid) {
    Focus();
    SelectAll();
  }
  return valid;
}

void EditItem::Enable(bool enable) {
  DialogItem::Enable(enable);
  if (buddy_) EnableWindow(buddy_, enable);
}

int DialogItem::RowOfData(LPARAM data) const {
  const int count = int(Send(CB_GETCOUNT));
  for (int row = 0; row < count; ++row) {
    if (ComboData(row) == data) return row;
  }
  return -1;
}

void ComboItem::Show() {
  if (setting_ && !IsText()) {
    if (setting_ == kSetting88) {
      if (const std::vector<LONG>* list = owner_->AllowedValues()) allowed = *list;
    }
    ComboReset();
    const bool fromMinimum = std::ranges::find(kFromMinimum, setting_) != std::end(kFromMinimum);
    LONG value = 0;
    if (fromMinimum) q7::GetSettingMinimum(session_, setting_, &value, nullptr, nullptr);
    UINT_PTR cursor = 0;
    const UINT mode = fromMinimum ? 0 : 1;
    while (q7::EnumerateChoice(session_, setting_, &value, &cursor, mode)) {
      if (!allowed.empty() && std::ranges::find(allowed, value) == allowed.end()) continue;
      char text[kChoiceText] = "";
      const q7::ApplicationRecord* names = q7::GetApplicationRecord(session_);
      INT_PTR pair[2] = {INT_PTR(setting_), INT_PTR(value)};
      q7::GetValueName(session_, names ? names->setNumberId : 0, 1, pair, text, sizeof text);
      const int row = ComboAdd(text);
      if (row >= 0) ComboSetData(row, LPARAM(value));
    }
    ComboSetSelection(RowOfData(number_));
    FitDropHeight();
  } else if (setting_) {
    LONG length = 0;
    q7::GetSettingMaximum(session_, setting_, &length, nullptr, nullptr);
    ComboLimitText(int(length));
    SetControlText(text_.c_str());
  }
  DialogItem::Show();
}

// With no row selected the stored value stays as it was.
void ComboItem::Collect() {
  if (!setting_ || !enabled_) return;
  if (!IsText()) {
    const int row = ComboSelection();
    if (row >= 0) number_ = LONG(ComboData(row));
  } else {
    SetValueText(ControlText());
  }
}

LRESULT ListViewItem::ParentMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return lvParentMessage(control_, dialog, message, wParam, lParam);
}

void SpinItem::LinkBuddy(int editId) {
  SetBuddy(editId);
  if (DialogItem* edit = owner_->ItemById(editId)) edit->SetBuddy(id_);
}

void SpinItem::Step(int code) {
  if (!buddy_) return;
  if (code == 1) ebIncrement(buddy_);
  if (code == 2) ebDecrement(buddy_);
  SendMessageA(buddy_, EM_SETSEL, 0, -1);
}

}  // namespace q7dlg
