// The page with a site's options for ASCII transfers, and behind it the character sets.
#pragma once

#include "ftp/common/site.h"
#include "ftp/framework/property_sheet.h"

namespace ftp {

class CSiteTranslationPage final : public CHelpPropertyPage {
 public:
  explicit CSiteTranslationPage(CTranslationOptions& options);

 private:
  void Exchange(DataExchange& data) override;
  void OnInit() override;
  void OnCommand(int id, int code) override;

  CTranslationOptions& options_;
};

}  // namespace ftp
