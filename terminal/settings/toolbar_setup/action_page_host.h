// The customisation sheet's side of the action page: it picks the button whose action is chosen and offers commands
// by the program's named masks, and works the program's page procedure through its page messages.
#pragma once

#include <optional>

#include "terminal/companions/usek6x/property_sheet.h"
#include "terminal/settings/toolbar_setup/action_page.h"
#include "terminal/settings/toolbar_setup/toolbar_edits.h"

namespace terminal {

class ActionPageHost : public usek::Page {
 public:
  ActionPageHost(int number, ToolbarEdits& edits);

 private:
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  void Start();
  bool OnOwnCommand(int id, int code);
  void ShowButtons();
  void ShowCategories();
  void ShowCommands();
  void ChooseButton();
  void AddCommand();

  ToolbarEdits& edits_;
  WNDPROC procedure_ = nullptr;
  CustomizationState state_;
};

}  // namespace terminal
