#include "base/win/dialog.h"

#include <commctrl.h>

#include "base/win/window.h"

namespace win {
namespace {

// The few messages whose result a dialog procedure returns directly.
bool IsAnsweredDirectly(UINT message) {
  return (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) || message == WM_COMPAREITEM ||
         message == WM_VKEYTOITEM || message == WM_CHARTOITEM || message == WM_QUERYDRAGICON ||
         message == WM_INITDIALOG;
}

Dialog* DialogOf(HWND window) { return FromParam<Dialog>(GetWindowLongPtrA(window, DWLP_USER)); }

}  // namespace

Dialog::~Dialog() {
  if (!window_) return;
  SetWindowLongPtrA(window_, DWLP_USER, 0);
  DestroyWindow(window_);
}

INT_PTR Dialog::RunModal(HWND owner) {
  InitCommonControls();
  modal_ = true;
  return DialogBoxParamA(resources_, MAKEINTRESOURCEA(templateId_), owner, Procedure, ToParam(this));
}

bool Dialog::CreateModeless(HWND owner) {
  InitCommonControls();
  modal_ = false;
  return CreateDialogParamA(resources_, MAKEINTRESOURCEA(templateId_), owner, Procedure, ToParam(this));
}

void Dialog::End(INT_PTR result) {
  if (modal_) {
    EndDialog(window_, result);
  } else {
    DestroyWindow(window_);
  }
}

void Dialog::Attach(HWND window) {
  window_ = window;
  SetWindowLongPtrA(window, DWLP_USER, ToParam(this));
}

INT_PTR CALLBACK Dialog::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  if (message == WM_INITDIALOG && !DialogOf(window)) FromParam<Dialog>(lParam)->Attach(window);
  Dialog* self = DialogOf(window);
  if (!self) return FALSE;
  const INT_PTR result = self->Handle(message, wParam, lParam);
  if (message == WM_NCDESTROY) self->window_ = nullptr;
  return result;
}

INT_PTR Dialog::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND window = window_;
  if (const auto result = OnMessage(message, wParam, lParam)) {
    if (IsAnsweredDirectly(message)) return *result;
    SetWindowLongPtrA(window, DWLP_MSGRESULT, *result);
    return TRUE;
  }
  if (message == WM_INITDIALOG) return Initialise();
  if (message == WM_COMMAND) RouteCommand(LOWORD(wParam), HIWORD(wParam));
  return message == WM_COMMAND;
}

// Returns whether the system should choose the focus.
bool Dialog::Initialise() {
  if (modal_) CentreWindow(window_);
  OnInit();
  return !initFailed_ && !IsChild(window_, GetFocus());
}

void Dialog::RouteCommand(int id, int code) {
  if (id == IDOK) {
    if (OnOk()) End(IDOK);
  } else if (id == IDCANCEL) {
    OnCancel();
  } else {
    OnCommand(id, code);
  }
}

}  // namespace win
