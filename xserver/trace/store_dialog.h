// A dialog of the trace whose messages the settings library sees first, as it sees those of every dialog of the
// server: what the library gives is the dialog's result for a message that the dialog does not answer itself.
#pragma once

#include <windows.h>

#include "base/win/dialog.h"
#include "xserver/trace/trace_link.h"

namespace xserver::trace {

class StoreDialog : public win::Dialog {
 public:
  StoreDialog(HMODULE resources, int templateId, StoreDialogKind kind) : Dialog(resources, templateId), kind_(kind) {}

 protected:
  // First thing in OnInit: from then on the library sees each message before the dialog does.
  void PassMessagesToStore();

 private:
  static INT_PTR CALLBACK StoreFirst(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

  StoreDialogKind kind_;
};

// The hook of the file dialogs (OFN_ENABLEHOOK), which gives the library each message of theirs.
UINT_PTR CALLBACK FileDialogStoreHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace xserver::trace
