// Save-unders through backing store: a window that lies under one with the save-under attribute is given backing store
// for as long as it does.
#pragma once

#include "xserver/core/records/screen.h"

namespace xserver {

// Installs the two procedures below in the screen.
void miInitSaveUnders(ScreenRec& screen);

// Re-examines the window's parent, and its children from `first` on. True when some window no longer needs to save.
bool miChangeSaveUnder(WindowRec& window, WindowRec* first);
// Lets those windows give up their backing store, after it has served to restore them.
void miPostChangeSaveUnder(WindowRec& window, WindowRec* first);

}  // namespace xserver
