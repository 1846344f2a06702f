// "Go To Folder": a path for the local computer or the FTP site.
#pragma once

#include "ftp/framework/form.h"

namespace ftp {

class CGoToDialog final : public CHelpDialog {
 public:
  CGoToDialog();

  std::string siteLabel;
  std::string localLabel;  // an empty label disables its choice
  bool local = true;
  std::string path;

 protected:
  void OnInit() override;
  bool OnOk() override;
  void OnCommand(int id, int code) override;
};

}  // namespace ftp
