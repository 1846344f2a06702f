// The context menus of the root's items, and of the namespace itself.
#pragma once

#include "ftp/shellext/root/root_folder.h"

namespace ftp {

com::Ptr<IContextMenu> MakeRootItemMenu(HWND owner, CFtpFolder& folder, LPCITEMIDLIST item);
// Also an IShellExtInit.
com::Ptr<IContextMenu> MakeNamespaceMenu();

}  // namespace ftp
