// The page on which the action of the current toolbar button is chosen with the action chooser.
#pragma once

#include <optional>

#include "terminal/companions/usek6x/property_sheet.h"
#include "terminal/input/hotspots/action_chooser.h"
#include "terminal/settings/toolbar_setup/toolbar_edits.h"

namespace terminal {

class ButtonActionPage : public usek::Page {
 public:
  ButtonActionPage(int number, ToolbarEdits& edits);

  // While the session is embedded in a container, the container's window stays right behind the main window when
  // the sheet is activated on this page.
  void SheetActivated(bool active) const;

 private:
  void OnStart() override;
  bool OnStore() override;
  void OnEnd() override;
  void OnCommand(int id, int code) override;
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Refreshes now when the page has been painted, else when it first is.
  void RequestRefresh();
  void RefreshButtonActionPage();
  void ShowCommands();
  void AddCommand();

  ToolbarEdits& edits_;
  std::optional<ActionChooser> chooser_;
  bool touched_ = false;  // the action shown has been changed
  bool showing_ = false;  // while the page shows an action, which changes nothing
  bool painted_ = false;
  bool refreshPending_ = false;
};

}  // namespace terminal
