// The copy of the toolbars that the pages of the toolbar sheet work on.
#pragma once

#include "terminal/companions/tbrk6x/toolbar_data.h"

namespace terminal {

struct ToolbarEdits {
  // From the session's listed toolbars.
  void Load();
  // Makes the session's listed toolbars these.
  void Apply() const;

  // Null when there is none.
  ToolbarData* CurrentToolbar();
  ToolbarButton* CurrentButton();

  std::vector<ToolbarData> toolbars;
  size_t toolbar = 0;
  size_t button = 0;
};

}  // namespace terminal
