// The page that says how a site is reached: directly, through a passthrough server or through SOCKS.
#pragma once

#include "ftp/common/site.h"
#include "ftp/common/socks_settings.h"
#include "ftp/framework/property_sheet.h"

namespace ftp {

class CSiteProxyPage final : public CHelpPropertyPage {
 public:
  explicit CSiteProxyPage(CFtpSite& site);

 private:
  void Exchange(DataExchange& data) override;
  void OnInit() override;
  void OnCommand(int id, int code) override;
  void UpdateEnabling() const;
  void Configure();

  CFtpSite& site_;
  win::Library socksLibrary_;
  decltype(SOCKS_ConfigurationDialog)* configureSocks_ = nullptr;
};

}  // namespace ftp
