// The page that says how smart transfers treat each type of file.
#pragma once

#include "ftp/common/settings.h"
#include "ftp/dialogs/controls/edit_list.h"
#include "ftp/framework/property_sheet.h"

namespace ftp {

// Each row carries its method's code.
class CFileTypesPage final : public CHelpPropertyPage {
 public:
  explicit CFileTypesPage(CSmartTypes& types);

 private:
  void Exchange(DataExchange& data) override;
  void OnInit() override;
  void OnCommand(int id, int code) override;
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  int HelpTopic(int id) const override;

  ListView Rows() const { return ListView{list_.Hwnd()}; }
  void FillRows() const;
  void DrawRow(const DRAWITEMSTRUCT& item) const;
  void SelectRow(int row) const;
  void UpdateButtons() const;
  void AddType();
  void ChangeType();
  void DeleteType();

  CSmartTypes& types_;
  CZyvEditListCtrl list_;
};

}  // namespace ftp
