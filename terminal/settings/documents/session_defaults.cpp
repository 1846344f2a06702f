#include "terminal/settings/documents/session_defaults.h"

#include "terminal/common/settings/setting_hooks.h"
#include "terminal/companions/vcomNGx/settings/value_names.h"
#include "terminal/connect/connection/connection_items.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/connect/library_transfer/transfer_services.h"
#include "terminal/engine/emulator.h"
#include "terminal/engine/window/display_window.h"
#include "terminal/engine/window/selection.h"
#include "terminal/input/model/key_map.h"
#include "terminal/input/model/mouse_map.h"
#include "terminal/input/paste.h"
#include "terminal/settings/apply/apply_settings.h"
#include "terminal/settings/documents/loaded_parts.h"
#include "terminal/settings/documents/session_colors.h"
#include "terminal/settings/documents/session_parts.h"
#include "terminal/shell/frame/default_toolbars.h"
#include "terminal/shell/frame/layout.h"
#include "terminal/shell/frame/menus.h"
#include "terminal/shell/frame/title.h"

namespace terminal {
namespace {

constexpr LoadOptions kSiteLoad = {LoadOption::SiteDefaults, LoadOption::SkipConnection, LoadOption::Quiet};

void ResetEmulator() {
  Emulator& engine = Engine();
  engine.ParserToGround();
  engine.SoftTerminalReset();
  engine.GiveUsualTabStops();
  engine.softFont = {};
  engine.userKeys = {};
  engine.functionKeys.InitFunctionKeyStrings();
  engine.screen.ClearStatusLine();
  engine.ReinitializeDisplayPages();
}

// Loading the site's document leaves the status line as the reset made it; its type is set up again.
void ReapplyHostStatusLine() {
  if (GetSetting(SettingId::HostStatusLine) != 0) ReapplySetting(SettingId::HostStatusLine);
}

}  // namespace

void LoadSiteDefaults() {
  const std::string path = GetSettingString(SettingId::SiteDefaults);
  SiteParts() = {};
  if (path.empty()) return;
  SiteDefaultsRecord() = std::make_unique<SettingsRecord>(GetDefaultRecord(DefaultSet::BuiltIn));
  PutSettingText(SettingId::SiteDefaults, path, *SiteDefaultsRecord());
  if (!LoadSitePart(DocumentKind::Session)) SiteDefaultsRecord().reset();
}

bool LoadSitePart(DocumentKind kind) {
  return SiteDefaultsRecord() && LoadDocumentFile(kind, SiteDefaultsRecord()->Text(SettingId::SiteDefaults), kSiteLoad);
}

SiteDocumentParts& SiteParts() {
  static SiteDocumentParts parts;
  return parts;
}

std::optional<MenuModel> SiteMenuModel(MenuKind kind) {
  const auto menus =
      SiteDefaultsRecord() ? ReadDocumentMenus(SiteDefaultsRecord()->Text(SettingId::SiteDefaults)) : std::nullopt;
  if (!menus) return std::nullopt;
  return kind == MenuKind::Main ? menus->main : menus->context;
}

void ResetTerminalDefaults() {
  // Twice, for the settings that a later one's handler changes.
  ResetSettings(CurrentSettings(), DefaultSet::Site, StoreFlag::KeepSiteLocked);
  ResetSettings(CurrentSettings(), DefaultSet::Site, StoreFlag::KeepSiteLocked);
  Engine().ResetSavedCursors();
  Engine().tabs.ClearAll();
  ResetConnectionTimers();
}

void ResetMenusToDefault() {
  for (const MenuKind kind : {MenuKind::Main, MenuKind::Context}) SetMenuModel(kind, SiteMenuModel(kind));
}

void ResetColorsToDefault() {
  if (!App().settingsFile.empty() && LoadDocumentFile(DocumentKind::Colors, App().settingsFile, LoadOption::Quiet))
    return;
  if (!LoadSitePart(DocumentKind::Colors)) UseBuiltInColors();
}

void ResetSessionToDefaults() {
  {
    const LoadingScope loading;
    const ScopedFlags resetting(App().state, AppState::Resetting);
    CancelSelection();
    CancelPaste();
    DisconnectSession(&CurrentConnection(), vcom::DisconnectMode::ThisConnection, true);
    CurrentConnection().ResetSettings();
    // At start-up the command line may already have chosen the connection's type.
    if (!App().state.Has(AppState::Starting)) SetSettingText(SettingId::ConnectionPort, vcom::kNoConnectionType);
    ResetTerminalDefaults();
    ResetEmulator();
    UseBuiltInColors();
    ResetTransferLogonStrings();
    Periphery().CreateDefaultHotspots();
    ResetMouseMap();
    ReloadKeyMapTable();
    ResetToolbars();
    ResetMenusToDefault();
    ClearRestrictions();
  }
  if (!App().mode.Has(AppMode::Embedded)) App().settingsFile.clear();
  if (SiteDefaultsRecord()) {
    LoadSitePart(DocumentKind::Session);
    ReapplyHostStatusLine();
  }
  ApplyConnectionSettingChange();
  FitWindowToTerminal();
  InvalidateTerminal();
  UpdateWindowTitle();
  NoteSettingsSaved();
  ClearSettingsModified(SettingsPart::All);
}

}  // namespace terminal
