#include "terminal/settings/documents/session_parts.h"

#include <windows.h>

#include <algorithm>
#include <tuple>

#include "terminal/common/app_state.h"
#include "terminal/common/scrambler.h"
#include "terminal/companions/vcomNGx/settings/settings_text.h"
#include "terminal/connect/connection/connect_commands.h"
#include "terminal/connect/connection/connection_items.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/engine/emulator.h"
#include "terminal/input/model/command_table.h"
#include "terminal/input/model/key_map.h"
#include "terminal/input/model/mouse_map.h"
#include "terminal/input/model/named_keys.h"
#include "terminal/shell/frame/layout.h"
#include "terminal/shell/frame/menus.h"
#include "terminal/shell/frame/toolbars.h"

namespace terminal {
namespace {

using vcom::Property;

StoredKey StoreKey(const KeyMapEntry& entry) {
  const NamedKeyDefinition* named = FindNamedKey(entry.key.code);
  return {named != nullptr, entry.key.modifiers.Bits(), named ? named->scan.code : entry.key.code,
          named && named->scan.extended, ActionToBinary(entry.action)};
}

Modifiers ModifiersOf(int bits) {
  return Modifiers::FromBits(static_cast<std::uint8_t>(bits)) &
         Modifiers{Modifier::Alt, Modifier::Ctrl, Modifier::Shift};
}

bool BindKey(const StoredKey& stored, KeyMapTable& table) {
  const auto code =
      stored.byScanCode ? DefineScanCodeKey({stored.code, stored.extended}) : std::optional<KeyCode>(stored.code);
  auto action = ActionFromBinary(stored.action);
  if (!code || *code > key::kLast || !action) return false;
  table.SetKeyMapEntry({*code, ModifiersOf(stored.modifiers)}, std::move(*action));
  return true;
}

}  // namespace

void PutTerminalSettings(const SettingsRecord& record, StoreFlags flags) {
  // A handler may change a setting that has had its turn already; the second turn gives that its own value back.
  CopySettingsRecord(CurrentSettings(), record, flags);
  CopySettingsRecord(CurrentSettings(), record, flags);
  ResetScrollingRegion();
}

void ResetScrollingRegion() {
  SetSettingOff(SettingId::VerticalSplitMode);
  Engine().screen.ResetMargins();
  Engine().SetMargins(Engine().screen.Bounds());
}

ConnectionContents TakeConnection() {
  const vcom::Connection& connection = CurrentConnection();
  if (GetSettingAs<StartupAction>(SettingId::StartupAction) == StartupAction::Open) return {};
  ConnectionContents contents{connection.Text(Property::Type), vcom::ChangedSettingsText(connection)};
  const std::string password = UnscrambleSessionPassword(connection.Text(Property::Password));
  if (!password.empty() && IsSettingOn(SettingId::SavePasswords)) {
    contents.settings += ' ' + vcom::SettingPair(Property::Password, ScrambleSessionPassword(password));
  }
  return contents;
}

std::optional<vcom::ConnectionSettings> ParseConnection(const ConnectionContents& contents) {
  vcom::ConnectionSettings settings;
  if (!contents.type.empty() && settings.SetText(Property::Type, contents.type) != vcom::Error::None)
    return std::nullopt;
  if (vcom::ApplySettingsText(settings, contents.settings) != vcom::Error::None) return std::nullopt;
  return settings;
}

void PutConnection(const vcom::ConnectionSettings& settings, bool connectionDocument) {
  const auto action = GetSettingAs<StartupAction>(SettingId::StartupAction);
  const bool automatic = action == StartupAction::Config || action == StartupAction::Template;
  const bool starting = App().state.Has(AppState::Starting);
  if (!starting && automatic && IsConnected() && CurrentConnection().SameSettings(settings)) return;
  HangUp();
  CloseConnection();
  CurrentConnection().AdoptSettings(settings);
  ApplyConnectionSettingChange();
  // The connect button shows the connection ended.
  if (action == StartupAction::NoConnect) return UpdateFrameMenus();
  // Start-up makes its own connect, after its scripts and unless its command line says not to.
  if (starting) return;
  if (action == StartupAction::Config || (action == StartupAction::OpenSettings && connectionDocument)) {
    CheckConnectAllowed();
  } else {
    RunConnectionSetup(ConnectionSetupKind::StartupAction);
  }
}

KeyMapContents TakeKeyMap() {
  const KeyMapTable& table = CurrentKeyMap();
  KeyMapContents contents{
      StoredKeyTable{static_cast<std::uint16_t>(table.BaseTable()), static_cast<std::uint16_t>(table.Entries().size())},
      {}};
  for (const KeyMapEntry& entry : table.ChangedEntries()) contents.keys->keys.push_back(StoreKey(entry));
  for (const MouseEvent event : AllMouseEvents()) {
    const KeyAction action = CurrentMouseMap().GetMouseAction(event);
    if (action == DefaultMouseAction(event)) continue;
    contents.mouse.push_back(
        {event.modifiers.Bits(), static_cast<int>(event.button), event.doubleClick, ActionToBinary(action)});
  }
  // By button, within it by modifiers, within them single clicks before double ones.
  std::ranges::stable_sort(contents.mouse, {}, [](const StoredMouseBinding& binding) {
    return std::tuple(binding.button, binding.modifiers, binding.doubleClick);
  });
  return contents;
}

DocumentError PutKeyMap(const KeyMapContents& contents) {
  std::optional<KeyMapTable> table;
  if (contents.keys) {
    // A document's own table, based on no built-in one, says how many entries it has room for.
    const KeyTableId base{contents.keys->baseTable};
    table = base == KeyTableId::None ? KeyMapTable::NewKeyMapTable(contents.keys->size)
                                     : KeyMapTable::LoadKeyMapResource(base);
    if (!table) return DocumentError::NoKeyTable;
    // The newest key was written first, and has to be bound last.
    for (auto key = contents.keys->keys.rbegin(); key != contents.keys->keys.rend(); ++key) {
      if (!BindKey(*key, *table)) return DocumentError::Damaged;
    }
  }
  MouseMap mouse;
  for (const StoredMouseBinding& binding : contents.mouse) {
    auto action = ActionFromBinary(binding.action);
    if (!action) return DocumentError::Damaged;
    mouse.SetMouseAction({ModifiersOf(binding.modifiers), MouseButton{binding.button}, binding.doubleClick},
                         std::move(*action));
  }
  if (table) SetCurrentKeyMap(std::move(*table));
  CurrentMouseMap() = std::move(mouse);
  return DocumentError::None;
}

ToolbarContents TakeToolbars(const std::string& onlyName) {
  ToolbarContents contents;
  contents.buttonFace = GetSysColor(COLOR_BTNFACE);
  contents.buttonText = GetSysColor(COLOR_BTNTEXT);
  if (const Toolbar only = onlyName.empty() ? Toolbar() : TbFindItem(onlyName)) {
    contents.toolbars.push_back(DataOf(only));
    return contents;
  }
  for (const ToolbarDescription& listed : ListedToolbars())
    contents.toolbars.push_back(DataOf(TbFindItem(listed.name)));
  return contents;
}

RestrictionContents TakeRestrictions() {
  RestrictionContents contents;
  for (const CommandDescriptor& command : CommandTable().subspan(1)) {
    if (command.restricted && !command.switchedOn) contents.disabledCommands.push_back(static_cast<int>(command.id));
  }
  for (const SettingId id : SettingOrder()) {
    const SettingFlags flags = GetSettingItem(id).flags;
    if (flags.Has(SettingFlag::Unlockable) && !flags.Has(SettingFlag::Changeable))
      contents.lockedSettings.push_back(id);
  }
  return contents;
}

void PutRestrictions(const RestrictionContents& contents, bool siteDefaults) {
  for (const int number : contents.disabledCommands) {
    const auto id = static_cast<CommandId>(number);
    if (id == CommandId::Character || FindCommandDescriptor(id).id != id) continue;
    SetCommandState(id, false, !siteDefaults);
    if (siteDefaults) FindCommandDescriptor(id).changeable = false;
  }
  for (const SettingId id : contents.lockedSettings) {
    GetSettingItem(id).flags.Clear(siteDefaults ? SettingFlag::Changeable | SettingFlag::Unlockable
                                                : SettingFlag::Changeable);
  }
}

FunctionKeyContents TakeFunctionKeys() {
  FunctionKeyContents contents;
  for (int index = 0; index < FunctionKeyStrings::kCount; ++index) {
    const FunctionKeyString key = Engine().functionKeys.GetFunctionKeyString(index);
    if (!key.isDefault) contents.keys.push_back({index, static_cast<int>(key.mode), key.text});
  }
  return contents;
}

void PutFunctionKeys(const FunctionKeyContents& contents) {
  Engine().functionKeys.InitFunctionKeyStrings();
  for (const StoredFunctionKey& key : contents.keys) {
    Engine().functionKeys.SetFunctionKeyString(key.index, key.text, static_cast<KeyDirection>(key.direction));
  }
}

TabStopContents TakeTabStops() {
  std::vector<int> columns;
  for (int column = 0; column < TabStopContents::kColumns; ++column) {
    if (Engine().tabs.IsSet(column)) columns.push_back(column);
  }
  return {columns};
}

void PutTabStops(const std::vector<int>& columns) {
  Engine().tabs.ClearAll();
  for (const int column : columns) Engine().tabs.Set(column);
}

void PutPlacement(WindowPlacement placement) {
  // Nobody wants a session to open minimised because it was saved so.
  NoteWindowPlacement();
  if (placement.main.state == ShowState::Minimized) placement.main.state = SessionPlacement().main.state;
  SessionPlacement() = placement;
}

void NoteSettingsSaved() {
  SavedSettingsRecord() = std::make_unique<SettingsRecord>(CurrentSettings());
  Engine().SnapshotTerminalState();
}

}  // namespace terminal
