// The columns of the namespace root. A site's texts are read once and kept until they are forgotten.
#pragma once

#include "base/com/ptr.h"
#include "ftp/common/folder_view.h"
#include "ftp/common/item_format/item_record.h"

namespace ftp {

enum class SiteColumn { Name, Address, UserName, HomeDirectory, Status };

std::string SiteColumnText(const ItemRecord& item, SiteColumn column);
void ForgetSiteDetails();
// Every thread's, when the library is unloaded.
void DestroySiteDetailCaches();
com::Ptr<IFtpViewCallback> MakeSiteColumns();

}  // namespace ftp
