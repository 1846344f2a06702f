// The icon of a remote item: the one that the shell gives to a local item of that type.
#pragma once

#include "ftp/common/item_data.h"

namespace ftp {

com::Ptr<IExtractIconA> MakeItemIcon(LPCITEMIDLIST item);

}  // namespace ftp
