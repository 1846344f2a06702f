// Carries what an older settings file holds into the running session.
#include <algorithm>

#include "base/text.h"
#include "terminal/companions/tbrk6x/packed_bitmap.h"
#include "terminal/companions/usek6x/placement.h"
#include "terminal/companions/vcomNGx/settings/settings_text.h"
#include "terminal/connect/connection/connection_items.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/input/model/action_text.h"
#include "terminal/input/model/older_key_records.h"
#include "terminal/resources/documents_ids.h"
#include "terminal/resources/frame_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"
#include "terminal/settings/apply/apply_settings.h"
#include "terminal/settings/documents/loaded_parts.h"
#include "terminal/settings/documents/session_colors.h"
#include "terminal/settings/documents/session_parts.h"
#include "terminal/settings/format/older_file.h"
#include "terminal/shell/frame/default_toolbars.h"
#include "terminal/shell/frame/menus.h"
#include "terminal/shell/frame/toolbars.h"

namespace terminal {
namespace {

using Id = SettingId;
using Kind = ActionItem::Kind;

// A key-map file holds a record of settings or two of its own.
constexpr int kFewestRecords = 3;
constexpr int kLastVersionWithHiddenToolbars = 4;
constexpr int kOwnProduct = 6;
constexpr int kOpenSettingsEvent = 235;

constexpr std::pair<std::string_view, CommandId> kButtonCommands[] = {
    {"ToggleLogging", CommandId::TogglePrinterLogging},
    {"ConnectDisconnect", CommandId::ToggleConnection},
    {"NewSession", CommandId::NewSession},
};

struct PictureRenewal {
  UINT old;
  UINT small;
  UINT large;
};

constexpr PictureRenewal kRenewals[] = {
    {IDB_CONNECT_OLD, IDB_CONNECT, 0},           {IDB_NEW_SESSION_OLD, IDB_NEW_SESSION, 0},
    {IDB_PASTE_OLD, IDB_PASTE, IDB_PASTE_LARGE}, {IDB_SETUP_OLD, IDB_SETUP, IDB_SETUP_LARGE},
    {IDB_HELP_OLD, IDB_HELP, IDB_HELP_LARGE},    {IDB_COPY_OLD, IDB_COPY, IDB_COPY_LARGE},
    {IDB_PRINT_OLD, IDB_PRINT, IDB_PRINT_LARGE}, {IDB_OPEN_OLD, IDB_OPEN, IDB_OPEN_LARGE},
    {IDB_SAVE_OLD, IDB_SAVE, IDB_SAVE_LARGE},
};

constexpr std::uint32_t kStandardColors[] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                             0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                             0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

bool PicturesMatch(base::ByteSpan first, base::ByteSpan second) {
  const auto a = tbrk::DecodePackedBitmap(first);
  const auto b = tbrk::DecodePackedBitmap(second);
  const auto standard = [](std::uint32_t color) { return std::ranges::count(kStandardColors, color) > 0 ? color : 0; };
  return a && b && a->width == b->width && a->bitsPerPixel == b->bitsPerPixel &&
         std::ranges::equal(a->pixels, b->pixels, {}, standard, standard);
}

void GivePictures(const OlderButton& older, ToolbarButton& button) {
  if (!button.smallPicture.empty() || !button.largePicture.empty()) return;
  button.smallPicture = older.picture;
  for (const PictureRenewal& renewal : kRenewals) {
    if (!PicturesMatch(older.picture, LoadButtonPicture(renewal.old))) continue;
    button.smallPicture = LoadButtonPicture(renewal.small);
    if (renewal.large != 0) button.largePicture = LoadButtonPicture(renewal.large);
    return;
  }
}

std::optional<KeyAction> ActionOf(const OlderButton& older) {
  const auto single = [&](Kind kind) { return MakeAction({ActionItem::Of(kind, older.command, older.argument)}); };
  switch (older.record.kind) {
    case ButtonKind::Transmit:
      return single(Kind::Text);
    case ButtonKind::YclCommand:
      return single(Kind::YclCommand);
    case ButtonKind::YclScript:
      return single(Kind::YclScript);
    case ButtonKind::BasicCommand:
      return single(Kind::BasicCommand);
    case ButtonKind::BasicScript:
      return single(Kind::BasicScript);
    case ButtonKind::FunctionKey:
      return older.record.IsFunctionKey() ? std::optional(KeyAction(CommandId::SoftKey1 + older.record.functionKey))
                                          : std::nullopt;
    case ButtonKind::BuiltIn:
      for (const auto& [name, command] : kButtonCommands) {
        if (base::EqualsIgnoringCase(name, older.command)) return KeyAction(command);
      }
      return ParseActionList(older.command);
    default:
      return std::nullopt;
  }
}

void PutOlderToolbar(const OlderToolbar& older, bool session) {
  // The frame is drawn once the toolbar is whole, and the toolbars are not rebuilt for each of its parts.
  const usek::RepaintHold held(MainWindow());
  const ScopedFlags rebuilding(App().state, AppState::ToolbarsShown, false);
  ToolbarData toolbar{older.description, {}};
  if (session && older.afterTabStops && toolbar.description.version <= kLastVersionWithHiddenToolbars &&
      !toolbar.description.visible) {
    // The menus and the connect button are brought in line as putting the toolbar would have done.
    RebuildMenus();
    UpdateFrameMenus();
    return;
  }
  if (toolbar.description.name[0] == '\0')
    base::CopyText(toolbar.description.name, LoadLangString(IDS_STANDARD_TOOLBAR));
  for (const OlderButton& olderButton : older.buttons) {
    ToolbarButton& button = toolbar.buttons.emplace_back(olderButton.button);
    if (const auto action = ActionOf(olderButton)) button.action = ActionToBinary(*action);
    GivePictures(olderButton, button);
  }
  PutToolbar(toolbar);
  if (session && !older.afterTabStops) PutSettingValue(Id::ShowToolbar, true, CurrentSettings(), kDocumentStore);
}

void PutOlderSettings(const OlderFile& file) {
  const int method = GetSetting(Id::TransferMethod);
  const auto record = std::make_unique<SettingsRecord>();
  FillRecord(file, *record);
  PutTerminalSettings(*record);
  for (const SettingId id : {Id::ColorSchemeName, Id::PaletteText, Id::AttributeColorsText, Id::AttributeOptionsText}) {
    CopySetting(id, CurrentSettings(), *record, kDocumentStore);
  }
  SetSetting(Id::TransferMethod, method);
  // The schemes that earlier generations named "Default" and "Standard" are applied as the file holds them, and are
  // then no longer named: no scheme of the profile stands behind either name.
  ApplyColorSchemeName();
  const std::string scheme = GetSettingString(Id::ColorSchemeName);
  if (scheme == LoadLangString(IDS_OLD_DEFAULT_SCHEME) || scheme == LoadLangString(IDS_OLD_STANDARD_SCHEME))
    SetSettingText(Id::ColorSchemeName, {});
}

// The connection's settings come as texts, as single settings or as both, and go over those of the session's
// connection. A settings text that cannot be taken, or none of them at all, asks for no new connect; a later port or
// start-up setting asks for it again.
struct OlderConnection {
  vcom::ConnectionSettings settings;
  bool reconnect = false;
};

// The connection settings that older files carry as single settings, in the order of their table. Settings that the
// connection came to hold later are not among them, and are not taken from an older file.
constexpr SettingId kOldConnectionValues[] = {
    Id::Baud,
    Id::CharacterDelay,
    Id::CheckParity,
    Id::CtsRequired,
    Id::DataBitsParity,
    Id::DisconnectOnExit,
    Id::DsrRequired,
    Id::EnhancedSerial,
    Id::LineDelay,
    Id::NsvtPort,
    Id::ReceivePacing,
    Id::SessionNumber,
    Id::StopBits,
    Id::TelnetBinary,
    Id::TelnetBreak,
    Id::TelnetLfAfterCr,
    Id::TelnetNegotiation,
    Id::TelnetPort,
    Id::UseNetSettings,
    Id::MaxXoffTime,
    Id::XoffRepeat,
    Id::TransmitPacing,
    Id::ConnectionLogin,
    Id::ConnectionName,
    Id::ConnectionNode,
    Id::ConnectionPassword,
    Id::ConnectionPort,
    Id::LatDestinationPort,
    Id::LatNode,
    Id::TelnetTerminal,
};

bool IsOldConnectionValue(SettingId id) { return std::ranges::count(kOldConnectionValues, id) > 0; }

bool AsksToReconnect(const OlderSetting& setting) {
  return setting.id == Id::ConnectionPort || setting.id == Id::StartupAction;
}

std::optional<OlderConnection> ConnectionOf(const OlderFile& file, bool settingsTaken) {
  vcom::Connection connection;
  connection.AdoptSettings(CurrentConnection());
  bool any = file.connectionType || file.connectionSettings;
  if (file.connectionType) connection.SetText(vcom::Property::Type, *file.connectionType);
  std::optional<bool> textTaken;
  if (file.connectionSettings) {
    vcom::ConnectionSettings applied = connection;
    textTaken = vcom::ApplySettingsText(applied, *file.connectionSettings) == vcom::Error::None;
    if (*textTaken) connection.AdoptSettings(applied);
  }
  bool reconnect = textTaken.value_or(false);
  for (size_t index = 0; index < file.settings.size(); ++index) {
    const OlderSetting& setting = file.settings[index];
    if (AsksToReconnect(setting) && (!textTaken || index >= file.settingsBeforeConnectionSettings)) reconnect = true;
    // The single values count only where the file's settings are taken.
    if (!settingsTaken || !IsOldConnectionValue(setting.id)) continue;
    any = true;
    IsTextSetting(setting.id) ? SetConnectionSettingText(connection, setting.id, setting.text, StoreFlag::Unmarked)
                              : SetConnectionSettingValue(connection, setting.id, setting.number, StoreFlag::Unmarked);
  }
  if (!any && !reconnect) return std::nullopt;
  return OlderConnection{connection, reconnect};
}

void PutOlderSession(const OlderFile& file, LoadOptions options, LoadedParts& parts) {
  if (file.clearsRestrictions) ClearRestrictions();
  parts.terminal = file.settingRecords >= kFewestRecords;
  if (parts.terminal) PutOlderSettings(file);
  if (file.tabStops) PutTabStops(*file.tabStops);
  parts.placement = file.placement.has_value();
  if (file.placement) PutPlacement(*file.placement);
  PutRestrictions({file.disabledCommands, {}}, false);
  if (const auto older = options.Has(LoadOption::SkipConnection) ? std::nullopt : ConnectionOf(file, parts.terminal)) {
    // Without a new connect the values are stored into the connection as it stands.
    if (older->reconnect) {
      parts.connection = older->settings;
    } else if (!CurrentConnection().SameSettings(older->settings)) {
      CurrentConnection().AdoptSettings(older->settings);
      ApplyConnectionSettingChange();
    }
  }
  if (file.tabStops) ClearSettingsPartFiles(SettingsPart::All);
}

void ReportOlderError(const OlderFile& file, const std::string& path) {
  const UINT text = file.error == OlderFileError::Empty              ? IDS_OLDER_EMPTY
                    : file.error == OlderFileError::BadVersionRecord ? IDS_OLDER_BAD_VERSION
                    : file.error == OlderFileError::NewerFormat      ? IDS_OLDER_NEWER_FORMAT
                    : file.error == OlderFileError::OtherProduct     ? IDS_OLDER_OTHER_PRODUCT
                                                                     : IDS_OLDER_NOT_SETTINGS;
  ShowMessage(
      text, kError,
      {path, std::to_string(file.product), std::to_string(file.terminalState), std::to_string(kOwnProduct), "0"});
}

// Each record replaces the key map of the one before it.
void PutOlderKeys(const OlderFile& file) {
  for (const OlderKeyRecord& record : file.keyRecords) {
    base::ByteReader in(record.data);
    if (ReadKeyMapSection(record.tag, in)) ClearSettingsPartFiles(SettingsPart::KeyMap);
  }
}

}  // namespace

DocumentType OlderDocumentType(base::ByteSpan bytes) { return ReadOlderFile(bytes, CheckKeyMapItem).Type(); }

DocumentResult LoadOlderDocument(DocumentKind kind, const std::string& path, base::ByteSpan bytes,
                                 LoadOptions options) {
  const bool session = kind == DocumentKind::Session;
  if (!session && kind != DocumentKind::Toolbars && kind != DocumentKind::KeyMap)
    return {false, DocumentError::OlderFormat};
  // The file dialogs propose an older file that was opened once more, whether it could be read or not.
  App().lastChosenFile = path;
  OlderFile file = ReadOlderFile(bytes, CheckKeyMapItem);
  if (kind == DocumentKind::Toolbars) file.keyRecords.clear();
  if (kind == DocumentKind::KeyMap) file.toolbars.clear();
  if (file.error != OlderFileError::None) {
    if (!options.Has(LoadOption::Quiet)) ReportOlderError(file, path);
    return {false, DocumentError::OlderFormat};
  }
  if (Scripts().IsRecording()) Scripts().RecordCommand(kOpenSettingsEvent);
  LoadedParts parts;
  {
    const LoadingScope loading;
    const ScopedFlags older(App().state, AppState::OlderFileLoading);
    if (session) PutOlderSession(file, options, parts);
    for (const OlderToolbar& toolbar : file.toolbars) PutOlderToolbar(toolbar, session);
    if (!file.toolbars.empty()) ClearSettingsPartFiles(SettingsPart::Toolbars);
    PutOlderKeys(file);
    // A file that brought no settings still leaves the pages scrolling whole.
    if (!parts.terminal) ResetScrollingRegion();
  }
  parts.toolbars = !file.toolbars.empty();
  parts.colors = parts.terminal;
  ApplyLoadedDocument(session ? KindOfType(file.Type()) : kind, path,
                      options | (parts.connection ? LoadOptions{} : LoadOption::SkipConnection), parts);
  return {true};
}

}  // namespace terminal
