// The open-file and save-file members: the common dialogs with the core's filter list and its check of the name.
#include <windows.h>

#include <commdlg.h>

#include <algorithm>
#include <cstring>

#include "hostsession/shell/automation/conversions.h"
#include "hostsession/shell/automation/document.h"

namespace hostsession::automation {
namespace {

// The file-name edit box of both common dialogs.
constexpr int kFileNameBox = 1152;
constexpr DWORD kOpenFlags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
constexpr DWORD kSaveFlags = OFN_HIDEREADONLY | OFN_NOTESTFILECREATE;
// The platform kinds that have the Explorer-style dialogs, and the support library's own kinds, which stand for
// them: it answers 1 on Windows 95 and 2 on Windows NT.
constexpr int kPlatformWindows95 = 3;
constexpr int kPlatformNewShell = 6;
constexpr int kCoreWindows95 = 1;
constexpr int kCoreWindowsNt = 2;

int DialogPlatform(int coreKind) {
  switch (coreKind) {
    case kCoreWindows95:
      return kPlatformWindows95;
    case kCoreWindowsNt:
      return kPlatformNewShell;
    default:
      return coreKind;
  }
}

bool ExplorerStyle(int platform) {
  const int kind = DialogPlatform(platform);
  return kind == kPlatformWindows95 || kind == kPlatformNewShell;
}

// What the hook needs; the dialog runs on this thread, so one record is enough.
struct HookState {
  shell::Core* core = nullptr;
  const char* okText = nullptr;
  bool explorer = false;
  UINT fileNameOk = 0;
};
thread_local HookState hookState;

}  // namespace

UINT_PTR CALLBACK AutomationFileDialogHook(HWND window, UINT message, WPARAM, LPARAM) {
  HookState& state = hookState;
  HWND dialog = state.explorer ? GetParent(window) : window;
  if (message == WM_INITDIALOG) {
    if (!state.fileNameOk) state.fileNameOk = RegisterWindowMessageA(FILEOKSTRINGA);
    if (state.okText) {
      if (state.explorer) {
        SendMessageA(dialog, CDM_SETCONTROLTEXT, IDOK, reinterpret_cast<LPARAM>(state.okText));
      } else {
        SetDlgItemTextA(dialog, IDOK, state.okText);
      }
    }
    return 1;
  }
  if (state.fileNameOk && message == state.fileNameOk && state.core) {
    char name[MAX_PATH] = {};
    GetDlgItemTextA(dialog, kFileNameBox, name, sizeof name);
    const int keep = state.core->CheckFileName(name);
    if (!state.explorer) return static_cast<UINT_PTR>(keep);
    SetWindowLongPtrA(window, DWLP_MSGRESULT, keep);
    return static_cast<UINT_PTR>(keep);
  }
  return 0;
}

BSTR Document::FileDialog(bool save, const VARIANT* arguments) {
  // The save dialog's first argument is the initial name; the others are shared.
  const size_t shift = save ? 1 : 0;
  char* initial = nullptr;
  char* filter = nullptr;
  char* title = nullptr;
  char* okText = nullptr;
  auto release = [&] {
    for (char* text : {initial, filter, title, okText}) FreeAnsi(core_, text);
  };
  auto fail = [&](int argument) {
    release();
    RaiseAutomationError(static_cast<int>(shell::CoreError::BadParameter) + argument);
    return nullptr;
  };
  if (save) {
    auto text = VariantToAnsi(core_, arguments[0], nullptr);
    if (!text) return fail(0);
    initial = *text;
  }
  auto filterText = VariantToAnsi(core_, arguments[shift], nullptr);
  if (!filterText) return fail(int(shift));
  filter = *filterText;
  const auto index = VariantToShort(arguments[shift + 1], 0);
  if (!index) return fail(int(shift + 1));
  auto titleText = VariantToAnsi(core_, arguments[shift + 2], nullptr);
  if (!titleText) return fail(int(shift + 2));
  title = *titleText;
  auto okTextValue = VariantToAnsi(core_, arguments[shift + 3], nullptr);
  if (!okTextValue) return fail(int(shift + 3));
  okText = *okTextValue;

  const bool split = filter ? SplitAtCommas(core_, filter) : (filter = SplitCoreList(core_)) != nullptr;
  if (!split) {
    release();
    RaiseAutomationError(static_cast<int>(shell::CoreError::NoFilter));
    return nullptr;
  }
  char file[MAX_PATH] = {};
  if (initial) std::strncpy(file, initial, MAX_PATH - 1);

  const int platform = core_.PlatformKind();
  // A dialog opened while this one waits (a call that arrives in its loop) gives the hook back when it ends.
  const HookState outer = hookState;
  hookState = {&core_, okText, ExplorerStyle(platform), hookState.fileNameOk};
  OPENFILENAMEA request{};
  request.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
  request.hwndOwner = identity_.mainWindow;
  request.lpstrFilter = filter;
  request.nFilterIndex = static_cast<DWORD>(std::max<short>(*index, 1));
  request.lpstrFile = file;
  request.nMaxFile = MAX_PATH;
  request.lpstrTitle = title;
  request.Flags = (save ? kSaveFlags : kOpenFlags) | OFN_ENABLEHOOK | (ExplorerStyle(platform) ? OFN_EXPLORER : 0);
  request.lpfnHook = &AutomationFileDialogHook;
  request.lCustData = reinterpret_cast<LPARAM>(okText);
  const BOOL chosen = save ? GetSaveFileNameA(&request) : GetOpenFileNameA(&request);
  hookState = {outer.core, outer.okText, outer.explorer, hookState.fileNameOk};
  release();
  return chosen && file[0] ? AnsiToBstr(file) : nullptr;
}

}  // namespace hostsession::automation
