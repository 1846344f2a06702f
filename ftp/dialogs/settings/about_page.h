// The page that names the product, with panes of facts about this computer and the suite's modules.
#pragma once

#include "ftp/common/engine.h"
#include "ftp/dialogs/controls/dib_bitmap.h"
#include "ftp/framework/property_sheet.h"

namespace ftp {

class CAboutPage final : public CHelpPropertyPage {
 public:
  explicit CAboutPage(IFtpEngine* engine);

 private:
  void OnInit() override;
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void ShowPane() const;
  void PreparePicture();
  void Paint() const;

  IFtpEngine* engine_;
  CDIBitmap picture_;
  win::Palette palette_;
  RECT frame_{};
};

}  // namespace ftp
