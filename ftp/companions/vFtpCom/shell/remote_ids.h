// The item IDs of remote files and folders: making them, finding the paths in them, and their order.
#pragma once

#include "ftp/common/item_data.h"
#include "ftp/companions/vFtpCom/session/remote_files.h"

namespace ftp {

// Null for an entry that is too large for an item ID.
TaskIdList IdOfEntry(const std::string& directory, const ListingEntry& entry, bool folder);
// Absolute: the namespace, the site, which stands for its home directory, and the levels from there.
CItemIdList IdListOfDirectory(const Session& session, const std::string& directory);

// Whether the last item is a site or a remote folder.
bool NamesFolder(LPCITEMIDLIST list);
// One that holds a site's item does not depend on the folder that it is given to.
bool IsAbsoluteList(LPCITEMIDLIST list);
// What an absolute list leads to. The site itself has its home as the directory, and no name.
RemoteItem ItemOfList(const Session& session, LPCITEMIDLIST absolute);
std::string DirectoryOfList(const Session& session, LPCITEMIDLIST absolute);

// Folders come before files; equal items are ordered by name.
int CompareItems(RemoteColumn column, LPCITEMIDLIST first, LPCITEMIDLIST second);
std::string ColumnText(RemoteColumn column, CFtpItemData& item);

}  // namespace ftp
