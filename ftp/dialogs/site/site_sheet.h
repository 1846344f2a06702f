// The property sheet of one site.
#pragma once

#include "ftp/dialogs/exports.h"
#include "ftp/framework/property_sheet.h"

namespace ftp {

class CServerPropSheet final : public CPropertySheet {
 public:
  // Without a record of the caller's it edits the engine's site, and stores it.
  CServerPropSheet(IFtpEngine* engine, CFtpSite* callersSite);

  bool Show(SitePage startPage, HWND owner = nullptr);

 private:
  bool Apply() override;

  IFtpEngine* engine_;
  CFtpSite* callersSite_;
  CFtpSite site_;
  bool saveFailureTold_ = false;
};

}  // namespace ftp
