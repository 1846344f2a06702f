#include "terminal/input/printing/print_dialogs.h"

#include <windows.h>

#include <commdlg.h>

#include <string>

#include "terminal/settings/store/settings.h"
#include "terminal/shell/services/app_windows.h"

namespace terminal {

bool ChoosePrintFile() {
  char file[MAX_PATH] = {};
  OPENFILENAMEA request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = MainWindow();
  request.lpstrFilter = "Print files (*.prn)\0*.prn\0All files (*.*)\0*.*\0";
  request.lpstrFile = file;
  request.nMaxFile = sizeof file;
  request.lpstrDefExt = "prn";
  request.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN;
  if (!GetSaveFileNameA(&request)) return false;
  return SetSettingText(SettingId::PrintFile, file) == SettingError::None;
}

void SetActiveDialogResult(int result) {
  HWND active = GetActiveWindow();
  if (active && active != MainWindow()) SetWindowLongPtrA(active, DWLP_MSGRESULT, result);
}

}  // namespace terminal
