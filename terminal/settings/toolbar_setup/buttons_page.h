// The page with the buttons of the current toolbar: their order, texts, pictures and actions.
#pragma once

#include "terminal/companions/usek6x/property_sheet.h"
#include "terminal/settings/toolbar_setup/toolbar_edits.h"

namespace terminal {

class ButtonsPage : public usek::Page {
 public:
  ButtonsPage(int number, ToolbarEdits& edits);

 private:
  void OnStart() override;
  bool OnStore() override;
  void OnCommand(int id, int code) override;
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  void ShowList();
  void ShowButton();
  void ShowPictures(const base::ByteVector& current);
  bool StoreAction(ToolbarButton& button);
  void ChangeList(int id);

  ToolbarEdits& edits_;
  std::vector<base::ByteVector> pictures_;  // as the drop-down lists them
  std::string shownAction_;
  bool filling_ = false;
};

}  // namespace terminal
