// The defaults that a site has set for all its users, and returning the session to its defaults.
#pragma once

#include <optional>

#include "terminal/common/settings/modified_parts.h"
#include "terminal/shell/model/menu_model.h"

namespace terminal {

// Reads the document that the setting SiteDefaults names, if it does, and makes the session start from it.
void LoadSiteDefaults();
// Loads one part of that document again; false when there is no such document or part.
bool LoadSitePart(DocumentKind kind);
// The parts that the site's document, as read at start-up, holds.
struct SiteDocumentParts {
  bool keyMap = false;
  bool mouseMap = false;
  bool hotspots = false;
};
SiteDocumentParts& SiteParts();
// The site's menu, or nothing for the built-in one.
std::optional<MenuModel> SiteMenuModel(MenuKind kind);

// Every setting that the site has not locked.
void ResetTerminalDefaults();
void ResetMenusToDefault();
// To those of the open document, or else the default ones.
void ResetColorsToDefault();
// Ends the connection, and returns settings, keys, colours, toolbars and menus to what a new session has.
void ResetSessionToDefaults();

}  // namespace terminal
