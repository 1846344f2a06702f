// The page that lists the toolbars, with the place and the look of each.
#pragma once

#include <optional>

#include "terminal/companions/usek6x/property_sheet.h"
#include "terminal/settings/toolbar_setup/toolbar_edits.h"

namespace terminal {

class ToolbarsPage : public usek::Page {
 public:
  ToolbarsPage(int number, ToolbarEdits& edits);

 private:
  void OnStart() override;
  void OnCommand(int id, int code) override;

  void ShowList();
  void ShowOptions();
  void StoreOptions();
  std::optional<std::string> AskName(const std::string& present) const;
  bool ChangeList(int id);

  ToolbarEdits& edits_;
};

}  // namespace terminal
