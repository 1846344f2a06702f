// The menus that the program has until a document or the user changes them.
#pragma once

#include "terminal/shell/model/menu_model.h"

namespace terminal {

const MenuModel& DefaultMenuModel(MenuKind kind);
// What can be put into a menu: templates for a new command and a new pop-up, a separator, and the built-in menus.
MenuModel AllCommandsMenuModel();

}  // namespace terminal
