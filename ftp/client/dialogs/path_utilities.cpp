/*
 * Wraps the common file dialogs and builds a shell link on the desktop. BrowseForFile takes its
 * texts from resources and starts from the caller's path, which it replaces only on success.
 * CreateDesktopShortcut tells the user the outcome itself, so its callers get no result.
 */
#include "ftp/client/dialogs/path_utilities.h"

#include <commdlg.h>
#include <shlobj.h>

#include "base/com/ptr.h"
#include "base/nlr/folders.h"
#include "base/nlr/language.h"
#include "base/win/module.h"
#include "base/win/unicode.h"
#include "ftp/client/application.h"
#include "ftp/client/paths/path_parts.h"
#include "ftp/client/text/dialogue_text.h"
#include "ftp/framework/messages.h"
#include "ftp/resources/client/ids.h"

namespace ftp {
namespace {

constexpr int kShortcutIcon = 1;
}  // namespace

bool BrowseForFile(bool open, UINT titleId, UINT extensionId, UINT filterId, DWORD flags, std::string& path) {
  const std::string extension = UiText(extensionId);
  std::string filter = UiText(filterId);
  // The dialog wants its filter as null-separated pairs ended by an empty string. "Sites|*.x|"
  // becomes two null-ended strings, and the terminator of the std::string itself closes the list.
  for (char& c : filter)
    if (c == '|') c = '\0';
  const std::string title = UiText(titleId);
  // Without a directory in the path given, the dialog starts in the user's folder.
  const std::string directory = GetDirectoryPart(path).value_or(nlr::GetUserFolder(win::ThisModule()));
  char file[MAX_PATH] = "";
  // Cuts a longer name to MAX_PATH - 1 characters and still ends it with a null.
  lstrcpynA(file, GetFileNamePart(path).c_str(), MAX_PATH);
  OPENFILENAMEA dialog{.lStructSize = sizeof dialog};
  // No owner: the dialog stands on its own, as it does when no main window exists yet.
  dialog.hwndOwner = nullptr;
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = file;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrInitialDir = directory.c_str();
  dialog.lpstrTitle = title.c_str();
  dialog.Flags = flags | OFN_NOCHANGEDIR;
  dialog.lpstrDefExt = extension.c_str();
  if (!(open ? GetOpenFileNameA(&dialog) : GetSaveFileNameA(&dialog))) return false;
  path = file;
  return true;
}

void CreateDesktopShortcut(const std::string& siteName) {
  const HWND owner = TheApp().MainWindow();
  com::Ptr<IShellLinkA> link;
  // Stays false through any failure to create the link, find the desktop or save, so one message
  // covers them all.
  bool placed = false;
  char desktop[MAX_PATH] = "";
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.PutVoid())) &&
      SHGetSpecialFolderPathA(owner, desktop, CSIDL_DESKTOPDIRECTORY, FALSE)) {
    const std::string program = win::ModulePath(nullptr);
    link->SetPath(program.c_str());
    link->SetArguments(QuoteIfNeeded(siteName).c_str());
    link->SetDescription(siteName.c_str());
    link->SetIconLocation(program.c_str(), kShortcutIcon);
    link->SetWorkingDirectory(nlr::GetUserFolder(win::ThisModule()).c_str());
    // Leaves room for the backslash, ".lnk" and the final null within MAX_PATH. A desktop path of
    // 30 characters allows 224 for the name, and 30 + 1 + 224 + 4 makes 259.
    const size_t room = 256 - (std::string_view{desktop}.size() + 1) - 1;
    // A backslash in a site's name would name a folder.
    std::string name = MakeValidFileName(siteName.substr(0, room), false);
    for (char& c : name)
      if (c == '\\') c = ' ';
    const std::string file = std::string{desktop} + "\\" + name + ".lnk";
    if (const auto persist = com::Query<IPersistFile>(link.Get()))
      placed = persist->Save(win::ToWide(file).c_str(), TRUE) == S_OK;
  }
  if (placed)
    ShowMessage(owner, UiText(IDS_SHORTCUT_PLACED, {siteName}), MB_OK | MB_ICONINFORMATION);
  else
    ShowMessage(owner, UiText(IDS_SHORTCUT_FAILED), MB_OK | MB_ICONWARNING);
}

}  // namespace ftp
