#include "xserver/frontend/dialogs/file_dialog.h"

#include <algorithm>

#include "base/path.h"
#include "base/text.h"
#include "base/win/handles.h"
#include "xserver/companions/ztctrl/user_interface.h"
#include "xserver/core/report/report.h"
#include "xserver/core/settings/settings.h"
#include "xserver/desktop/frontend_link.h"

namespace xserver {
namespace {

constexpr char kAnyFile[] = "*.*";
constexpr size_t kLongestFileName = 261;

// Every message of the file and print dialogs goes to the settings store's dialog pre-processing first.
UINT_PTR CALLBACK DialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return static_cast<UINT_PTR>(
      ztctrl::PreProcessDialogMessage(dialog, message, wParam, lParam, ztctrl::DialogKind::FilterOrFile));
}

// A folder as the dialog wants it: without its final '\', unless it is a drive's root.
std::string WithoutFinalSlash(std::string folder) {
  const bool driveRoot = folder.size() == 3 && folder[1] == ':';
  if (!driveRoot && folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}

// The pattern that follows the first description of a filter whose parts are separated by NULs.
std::string FirstPattern(const std::string& filters) {
  const size_t pattern = filters.find('\0');
  if (pattern == std::string::npos || pattern + 1 >= filters.size() || filters[pattern + 1] == '\0') return kAnyFile;
  return filters.c_str() + pattern + 1;
}

}  // namespace

bool CanWriteFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) return false;
    const win::Handle file{CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    return file.Get() != nullptr;
  }
  // A trial file, gone again when its handle closes.
  const win::Handle file{CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr)};
  return file.Get() != nullptr;
}

bool BrowseForFileName(HWND owner, Message title, Message filter, const char* extension, std::string& path) {
  std::string filters = FormatMessageString(filter);
  std::ranges::replace(filters, '|', '\0');
  filters.push_back('\0');
  const std::string caption = FormatMessageString(title);

  std::string folder{base::FolderOf(path)};
  if (folder.empty()) folder = WithoutFinalSlash(ActiveSetting(StringSetting::UserDirectory));
  std::string name{base::FileNameOf(path)};
  if (!name.empty() && !CanWriteFile(base::JoinPath(folder, name))) name.clear();
  if (name.empty()) name = FirstPattern(filters);

  char chosen[kLongestFileName] = "";
  base::CopyText(chosen, name);
  OPENFILENAMEA dialog{sizeof dialog};
  dialog.hwndOwner = IsWindow(owner) ? owner : nullptr;
  dialog.lpstrFilter = filters.c_str();
  dialog.lpstrFile = chosen;
  dialog.nMaxFile = sizeof chosen;
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrTitle = caption.empty() ? nullptr : caption.c_str();
  dialog.lpstrDefExt = extension;
  dialog.lpfnHook = &DialogHook;
  // An existing file is replaced only when the user agrees.
  dialog.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  if (!GetSaveFileNameA(&dialog)) return false;
  path = chosen;
  return true;
}

BOOL PrintDialogWithHook(PRINTDLGA& dialog) {
  dialog.Flags |= PD_ENABLEPRINTHOOK;
  dialog.lpfnPrintHook = &DialogHook;
  return PrintDlgA(&dialog);
}

void InstallFileDialogs() { frontendLink.BrowseForFileName = &BrowseForFileName; }

}  // namespace xserver
