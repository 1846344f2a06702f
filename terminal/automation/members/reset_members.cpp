// Members that reset the terminal and restore parts of the session's settings.
#include "terminal/automation/members/members.h"
#include "terminal/automation/object/application.h"
#include "terminal/common/app_state.h"
#include "terminal/common/periphery_hooks.h"
#include "terminal/common/session_state.h"
#include "terminal/common/settings/modified_parts.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/connect/connection/host_line.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/engine/emulator.h"
#include "terminal/engine/window/display_window.h"
#include "terminal/input/model/key_map.h"
#include "terminal/input/model/mouse_map.h"
#include "terminal/settings/apply/apply_settings.h"
#include "terminal/settings/documents/session_defaults.h"
#include "terminal/shell/frame/default_toolbars.h"
#include "terminal/shell/frame/menus.h"

namespace terminal::automation {
namespace {

enum class ResetMode { Soft = 1, Hard = 2, Port = 3 };

void ResetTerminal(Call& call) {
  switch (static_cast<ResetMode>(call.Integer(0))) {
    case ResetMode::Soft:
      Shell().TerminalBeep();
      if (Session().screenRelativeRows) Engine().SoftTerminalReset();
      return;
    case ResetMode::Hard:
      Shell().TerminalBeep();
      Engine().HardTerminalReset(false);
      return;
    case ResetMode::Port:
      ResetHostInput();
      return;
    default:
      call.Raise(AutomationError::InvalidArgument);
  }
}

// What RestoreDefaults resets.
enum class DefaultsKind {
  Everything = 1,
  KeyAndMouseMaps = 2,
  MenusAndToolbar = 3,
  Colors = 4,
  Hotspots = 5,
  Restrictions = 6,
  Connection = 7,
  MenusAndToolbars = 36,
};

void RestoreMenus() {
  SetMenuModel(MenuKind::Main, std::nullopt);
  SetMenuModel(MenuKind::Context, std::nullopt);
  RebuildMenus();
  ResetToolbars();
}

// The menus and toolbars of the site-defaults document while one is in use, else the built-in ones.
void RestoreSiteMenus() {
  if (GetSiteDefaultsName().empty()) return RestoreMenus();
  ResetMenusToDefault();
  RebuildMenus();
  if (!LoadSitePart(DocumentKind::Toolbars)) ResetToolbars();
}

// The built-in key map of the terminal type, with the site's keys over it when site defaults are in use; the
// mouse map likewise.
void RestoreKeyAndMouseMaps() {
  ReloadKeyMapTable();
  if (!GetSiteDefaultsName().empty()) LoadSiteKeyMapDocument();
  ResetMouseMap();
  SetSettingsModified(SettingsPart::KeyMap);
  SetSettingsModified(SettingsPart::MouseMap);
}

void RestoreDefaults(Call& call) {
  switch (static_cast<DefaultsKind>(call.Integer(0))) {
    case DefaultsKind::MenusAndToolbar:
      return RestoreMenus();
    case DefaultsKind::MenusAndToolbars:
      return RestoreSiteMenus();
    case DefaultsKind::Colors:
      // Those of the open document, or of the site, or the built-in ones.
      ResetColorsToDefault();
      InvalidateRect(DisplayWindow(), nullptr, TRUE);
      return;
    case DefaultsKind::Hotspots:
      Periphery().CreateDefaultHotspots();
      return;
    case DefaultsKind::Connection:
      Engine().ParserToGround();
      if (IsConnected()) DisconnectSession(&CurrentConnection(), vcom::DisconnectMode::ThisConnection, false);
      App().portRestored = false;
      CurrentConnection().ResetSettings();
      return;
    case DefaultsKind::Everything:
      Shell().TerminalBeep();
      RestoreKeyAndMouseMaps();
      Periphery().CreateDefaultHotspots();
      // Restrictions come back only with the profile unlocked.
      if (IsSettingOn(SettingId::ProfileUnlocked)) ClearRestrictions();
      return;
    case DefaultsKind::KeyAndMouseMaps:
      return RestoreKeyAndMouseMaps();
    case DefaultsKind::Restrictions:
      // Restrictions come back only with the profile unlocked, as they would through the password.
      if (!IsSettingOn(SettingId::ProfileUnlocked)) return call.Raise(AutomationError::ProfileLocked);
      ClearRestrictions();
      return;
    default:
      call.Raise(AutomationError::InvalidArgument);
  }
}

constexpr MemberBinding kBindings[] = {
    {Member::ResetTerminal, ResetTerminal},
    {Member::RestoreDefaults, RestoreDefaults},
};

}  // namespace

void BindResetMembers() { BindMembers(kBindings); }

}  // namespace terminal::automation
