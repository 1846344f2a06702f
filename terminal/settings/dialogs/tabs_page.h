// The tabs page of the terminal setup sheet: the tab stops, edited on a copy that the sheet applies on OK.
#pragma once

#include "terminal/companions/usek6x/property_sheet.h"
#include "terminal/engine/state/tab_stops.h"

namespace terminal {

class TabsPage : public usek::Page {
 public:
  TabsPage(int number, TabStops& tabs);

 private:
  void OnStart() override;
  void OnCommand(int id, int code) override;

  // The column typed in, counted from 1 as the user counts; nothing when it is outside the screen.
  std::optional<int> TypedColumn(int control) const;
  void ShowStops() const;

  TabStops& tabs_;
};

}  // namespace terminal
