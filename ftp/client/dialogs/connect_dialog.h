// "Connect to FTP Site": the stored sites, which the user connects to, makes, deletes, renames and
// edits; and "Go To Folder".
#pragma once

#include "ftp/framework/form.h"
#include "ftp/framework/lists.h"

namespace ftp {

class CConnectDialog final : public CHelpDialog {
 public:
  CConnectDialog();

  // Ends with IDC_SITE_CONNECT and this, or with IDCANCEL.
  std::string chosenSite;

 protected:
  void OnInit() override;
  void OnCommand(int id, int code) override;
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  ListView Sites() const { return ListView{GetDlgItem(Hwnd(), IDC_SITE_LIST_ID)}; }
  void Fill();
  void UpdateButtons() const;
  void SelectRow(int row) const;
  std::string FocusedName() const;
  void Connect();
  void NewSite();
  void DeleteSite();
  void EditSite();

  static constexpr int IDC_SITE_LIST_ID = 1014;
  HIMAGELIST images_ = nullptr;
  std::string oldName_;
};

}  // namespace ftp
