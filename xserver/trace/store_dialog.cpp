#include "xserver/trace/store_dialog.h"

#include "base/win/window.h"

namespace xserver::trace {

void StoreDialog::PassMessagesToStore() {
  // The dialog's own procedure has the message that is being handled now; it does not answer it for the library.
  traceLink.DialogMessage(Hwnd(), WM_INITDIALOG, 0, 0, kind_);
  SetWindowLongPtrA(Hwnd(), DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(&StoreFirst));
}

INT_PTR CALLBACK StoreDialog::StoreFirst(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  // Only dialogs of this class have this procedure, so the object behind the window is one.
  auto* self = static_cast<StoreDialog*>(win::FromParam<win::Dialog>(GetWindowLongPtrA(window, DWLP_USER)));
  const INT_PTR preset = self ? traceLink.DialogMessage(window, message, wParam, lParam, self->kind_) : FALSE;
  const INT_PTR own = Procedure(window, message, wParam, lParam);
  return own ? own : preset;
}

UINT_PTR CALLBACK FileDialogStoreHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return static_cast<UINT_PTR>(traceLink.DialogMessage(window, message, wParam, lParam, StoreDialogKind::FilterOrFile));
}

}  // namespace xserver::trace
