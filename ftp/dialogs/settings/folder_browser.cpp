#include "ftp/dialogs/settings/folder_browser.h"

#include "base/win/window.h"
#include "ftp/common/item_id_list.h"

namespace ftp {
namespace {

int CALLBACK FollowBrowser(HWND browser, UINT event, LPARAM selection, LPARAM start) {
  if (event == BFFM_INITIALIZED) {
    SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, start);
    SendMessageA(browser, BFFM_SETSTATUSTEXTA, 0, start);
  } else if (event == BFFM_SELCHANGED) {
    char path[MAX_PATH] = "";
    const BOOL hasPath = SHGetPathFromIDListA(win::FromParam<const ITEMIDLIST>(selection), path);
    SendMessageA(browser, BFFM_SETSTATUSTEXTA, 0, win::ToParam(path));
    SendMessageA(browser, BFFM_ENABLEOK, 0, hasPath);
  }
  return 0;
}

}  // namespace

std::optional<std::string> BrowseForFolder(HWND owner, const std::string& title, const std::string& start) {
  const com::Apartment apartment;
  CItemIdList root;
  if (!apartment || FAILED(root.FromSpecialFolder(owner, CSIDL_DESKTOP))) return std::nullopt;
  CFtpString first{start};
  first.RemoveTrailingBackslash();
  char path[MAX_PATH] = "";
  BROWSEINFOA request{owner,
                      root,
                      path,
                      title.c_str(),
                      BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT,
                      FollowBrowser,
                      win::ToParam(first.Text())};
  const TaskIdList chosen{SHBrowseForFolderA(&request)};
  if (!chosen || !SHGetPathFromIDListA(chosen.get(), path)) return std::nullopt;
  return path;
}

}  // namespace ftp
