#include "xserver/frontend/dialogs/file_dialog.h"

#include <commdlg.h>

#include <algorithm>

#include "base/text.h"
#include "xserver/core/report/report.h"
#include "xserver/desktop/frontend_link.h"

namespace xserver {

bool BrowseForFileName(HWND owner, Message title, Message filter, const char* extension, std::string& path) {
  std::string filters = FormatMessageString(filter);
  std::ranges::replace(filters, '|', '\0');
  filters.push_back('\0');
  const std::string caption = FormatMessageString(title);
  char chosen[MAX_PATH] = "";
  base::CopyText(chosen, path);
  OPENFILENAMEA dialog{sizeof dialog};
  dialog.hwndOwner = IsWindow(owner) ? owner : nullptr;
  dialog.lpstrFilter = filters.c_str();
  dialog.lpstrFile = chosen;
  dialog.nMaxFile = sizeof chosen;
  dialog.lpstrTitle = caption.empty() ? nullptr : caption.c_str();
  dialog.lpstrDefExt = extension;
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetSaveFileNameA(&dialog)) return false;
  path = chosen;
  return true;
}

void InstallFileDialogs() { frontendLink.BrowseForFileName = &BrowseForFileName; }

}  // namespace xserver
