// The menu bar and the terminal's context menu, made from their models.
#pragma once

#include <windows.h>

#include <optional>

#include "terminal/common/shell_hooks.h"
#include "terminal/shell/model/menu_model.h"

namespace terminal {

const MenuModel& CurrentMenuModel(MenuKind kind);
// Nothing while the built-in model is in use.
const std::optional<MenuModel>& CustomMenuModel(MenuKind kind);
void SetMenuModel(MenuKind kind, std::optional<MenuModel> model);

// An item's texts as they are shown.
std::string MenuItemCaption(const MenuItem& item);
std::string MenuItemStatus(const MenuItem& item);

// Makes the menu bar anew, and gives it to the main window if that is to have one.
void RebuildMenus();
// Also while the main window does not show it.
HMENU MenuBar();
// Brings the menu bar and the toolbars in line with what may be run now.
void UpdateFrameMenus();
void ShowContextMenu();
// The list of toolbars, and their setup command.
void ShowToolbarMenu(POINT screenPoint);

// For the main window's procedure; nothing when the message is not about these menus.
std::optional<LRESULT> HandleMenuMessage(UINT message, WPARAM wParam, LPARAM lParam);

// Switches every command of both menus on or off, as a restriction.
void ForEachMenuCommand(bool enable);
MenuCommands MenuCommandsState();

}  // namespace terminal
