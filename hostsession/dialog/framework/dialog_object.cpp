#include "hostsession/dialog/framework/dialog_object.h"

#include <windows.h>

#include <commctrl.h>

#include <set>

#include "hostsession/dialog/base/gdi_objects.h"
#include "hostsession/dialog/base/placement.h"
#include "hostsession/dialog/containers/pointer_map.h"

namespace q7dlg {

PointerMap& WindowMap() {
  static PointerMap map;
  return map;
}

namespace {

std::set<const DialogObject*>& LiveDialogs() {
  static std::set<const DialogObject*> live;
  return live;
}

DialogObject*& Pending() {
  static DialogObject* pending = nullptr;
  return pending;
}

constexpr UINT kCancelCode = 4390;
constexpr DWORD kDefaultHelp = 60;

}  // namespace

DialogObject::DialogObject(SessionId session, HWND parent)
    : session_(session),
      parent_(parent),
      application_(q7::GetSettings(session)),
      processor_(q7::GetCommandProcessor(session)),
      mainWindow_(q7::GetMainWindow(application_)),
      resources_(q7::GetResourceModule(session)) {
  SetSettingNumber(UINT(q7::Setting::Busy), 1);
  q7::NoteDialogBuilt(application_, mainWindow_);
  Pending() = this;
  LiveDialogs().insert(this);
}

bool DialogObject::IsLive(const DialogObject* object) { return LiveDialogs().count(object) != 0; }

DialogObject::~DialogObject() {
  LiveDialogs().erase(this);
  SetSettingNumber(UINT(q7::Setting::Busy), 0);
  if (background_) DeleteObject(background_);
  if (!share_) ReleaseItems();
  WindowMap().RemoveByObject(this);
  // A template that was missing left this object pending; it must not dangle.
  if (Pending() == this) Pending() = nullptr;
}

DialogObject* DialogObject::FindDialog(HWND window) {
  if (!window) return nullptr;
  if (auto* found = static_cast<DialogObject*>(WindowMap().FindObjectByKey(window))) return found;
  DialogObject* pending = Pending();
  if (!pending) return nullptr;
  WindowMap().RemoveByObject(WindowMap().FindObjectByKey(window));
  WindowMap().RemoveByObject(pending);
  WindowMap().Add(pending, window);
  Pending() = nullptr;
  return pending;
}

void DialogObject::AttachWindow(DialogObject* object, HWND window) {
  WindowMap().RemoveByObject(WindowMap().FindObjectByKey(window));
  WindowMap().RemoveByObject(object);
  WindowMap().Add(object, window);
  Pending() = nullptr;
}

INT_PTR DialogObject::RunModal(const char* name) {
  savedModal_ = SetSettingNumber(UINT(q7::Setting::ModalRunning), 1);
  Pending() = this;
  const INT_PTR result = resources_ ? DialogBoxParamA(resources_, name, parent_, DialogProc, 0) : -1;
  SetSettingNumber(UINT(q7::Setting::ModalRunning), savedModal_);
  if (Pending() == this) Pending() = nullptr;
  return result;
}

INT_PTR DialogObject::RunModalById(UINT number) { return RunModal(MAKEINTRESOURCEA(number)); }

void DialogObject::OnInitDialog(HWND window) {
  WindowMap().RemoveByObject(WindowMap().FindObjectByKey(window));
  WindowMap().RemoveByObject(this);
  WindowMap().Add(this, window);
  suppressRedraw_ = false;
  if (!window_) {
    window_ = window;
    AttachItems(window);
  } else {
    // Owner-drawn controls measure while the dialog is still being made, before the later controls exist.
    AttachItems(window);
    RebindItems();
    RefreshItems();
  }
}

void DialogObject::OnCancel() {
  q7::NoteDialogCode(application_, kCancelCode);
  EndDialogWith(IDCANCEL);
}

void DialogObject::OnHelp() {
  const DWORD context = GetHelpContext();
  q7::ShowHelpTopic(session_, context ? context : kDefaultHelp);
}

bool DialogObject::ValidateItems() {
  for (DialogItem* item : items_) {
    if (item && !item->Validate()) return false;
  }
  return true;
}

void DialogObject::CollectItems() {
  for (DialogItem* item : items_) {
    if (item) item->Collect();
  }
}

void DialogObject::ReloadItems() {
  for (DialogItem* item : items_) {
    if (item) item->Reload();
  }
}

void DialogObject::ApplyItems() {
  if (!ValidateItems()) return;
  CollectItems();
  CommitItems();
}

void DialogObject::CommitItems() {
  for (DialogItem* item : items_) {
    if (item) item->Commit();
  }
}

void DialogObject::OnOK() {
  if (!ValidateItems()) return;
  CollectItems();
  CommitItems();
  EndDialogWith(IDOK);
}

LRESULT DialogObject::OnPaint(const PAINTSTRUCT& paint) {
  if (!background_ || !paint.fErase) return 0;
  BITMAP info{};
  GetObjectA(background_, sizeof info, &info);
  RECT client;
  GetClientRect(window_, &client);
  const bool monochromeScreen = GetDeviceCaps(paint.hdc, BITSPIXEL) * GetDeviceCaps(paint.hdc, PLANES) == 1;
  if (info.bmWidth < client.right || info.bmHeight < client.bottom || monochromeScreen) {
    FillRect(paint.hdc, &client, SharedObjects().faceBrush);
    return 1;
  }
  const HDC memory = CreateCompatibleDC(paint.hdc);
  const HGDIOBJ before = SelectObject(memory, background_);
  if (info.bmBitsPixel == 1) {
    SetBkColor(paint.hdc, RGB(255, 255, 255));
    SetTextColor(paint.hdc, RGB(192, 192, 192));
  }
  BitBlt(paint.hdc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  SelectObject(memory, before);
  DeleteDC(memory);
  return 1;
}

LRESULT DialogObject::OnCancelMode() {
  for (DialogItem* item : items_) {
    if (item && item->Control() && IsWindow(item->Control())) SendMessageA(item->Control(), WM_CANCELMODE, 0, 0);
  }
  return 0;
}

LRESULT DialogObject::OnCtlColor(HWND, HDC dc, int kind) {
  if (!background_ || (kind != 3 && kind != 6)) return 0;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  return LRESULT(GetStockObject(NULL_BRUSH));
}

LRESULT DialogObject::OnSysCommand(WPARAM) {
  ReleaseCapture();
  return 0;
}

LRESULT DialogObject::OnEraseBackground(HDC) {
  if (background_) {
    SetResult(0);
    return 1;
  }
  return erase_ ? 0 : 1;
}

INT_PTR DialogObject::OnSlot(int, INT_PTR, INT_PTR, INT_PTR) { return 0; }

void DialogObject::SetBackgroundBitmap(HBITMAP bitmap) {
  if (background_) DeleteObject(background_);
  background_ = bitmap;
}

std::string DialogObject::GetSettingText(UINT setting) const {
  char buffer[261] = "";
  q7::GetString(application_, setting, buffer, sizeof buffer);
  return buffer;
}

void DialogObject::BeginBusy() {
  SetSettingNumber(UINT(q7::Setting::Busy), 1);
  busy_ = true;
  SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  if (window_) EnableWindow(window_, FALSE);
}

void DialogObject::EndBusy() {
  if (busy_) {
    busy_ = false;
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    SetSettingNumber(UINT(q7::Setting::Busy), 0);
    if (window_) EnableWindow(window_, TRUE);
    return;
  }
  starting_ = false;
  capturedItem_ = nullptr;
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  SetSettingNumber(UINT(q7::Setting::Busy), 0);
  if (window_) EnableWindow(window_, TRUE);
  ReleaseCapture();
}

}  // namespace q7dlg
