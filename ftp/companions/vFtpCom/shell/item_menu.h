// The context menus of remote items, and of a remote folder's background.
#pragma once

#include "ftp/companions/vFtpCom/shell/remote_folder.h"

namespace ftp {

// The items are absolute lists. Renaming, and naming a new folder, are left to the view.
com::Ptr<IContextMenu> MakeItemMenu(RemoteFolder& folder, std::vector<CItemIdList> items);
com::Ptr<IContextMenu> MakeBackgroundMenu(RemoteFolder& folder);

}  // namespace ftp
