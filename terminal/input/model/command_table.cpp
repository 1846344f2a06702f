#include "terminal/input/model/command_table.h"

#include <algorithm>
#include <array>

#include "base/text.h"
#include "terminal/common/app_state.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/shell_hooks.h"

namespace terminal {
namespace {

using Id = CommandId;

constexpr std::pair<CommandId, CommandId> kLinkedCommands[] = {{Id::ConnectPreferences, Id::PreferencesSetup},
                                                               {Id::ConnectionDial, Id::PhoneDirectory}};

// These can be switched on only while their setting is.
constexpr std::pair<CommandId, SettingId> kPermissions[] = {{Id::ConnectionDial, SettingId::EnableYcl},
                                                            {Id::ToggleTrace, SettingId::EnableTracing},
                                                            {Id::FileOpen, SettingId::EnableYclLocal}};

// What works while the hotspot sheet is open.
constexpr CommandId kRestrictedSet[] = {Id::MouseSelect, Id::MousePositionCursor, Id::MouseSelectWord,
                                        Id::MouseExtendSelection};

bool IsPermitted(CommandId id) {
  return std::ranges::none_of(kPermissions, [=](auto row) { return row.first == id && !IsSettingOn(row.second); });
}

bool RunsDuringScript(const CommandDescriptor& command) {
  const DuringScript rule = command.traits.duringScript;
  return rule == DuringScript::Always || (rule == DuringScript::InWaits && Availability().waiting);
}

}  // namespace

std::span<CommandDescriptor> CommandTable() {
  static std::vector<CommandDescriptor> table = [] {
    std::vector<CommandDescriptor> descriptors;
    for (const CommandRow& row : CommandRows()) descriptors.push_back({row});
    return descriptors;
  }();
  return table;
}

const CommandDescriptor& GetCommandByIndex(size_t index) {
  static const CommandDescriptor endMarker{{}, false, false, false};
  return index < CommandTable().size() ? CommandTable()[index] : endMarker;
}

CommandDescriptor& FindCommandDescriptor(CommandId id) {
  static const auto byId = [] {
    std::array<CommandDescriptor*, static_cast<size_t>(Id::None)> index{};
    for (CommandDescriptor& command : CommandTable()) index[static_cast<size_t>(command.id)] = &command;
    return index;
  }();
  if (id < Id::None && byId[static_cast<size_t>(id)]) return *byId[static_cast<size_t>(id)];
  static CommandDescriptor endMarker;
  return endMarker = {{}, false, false, false};
}

CommandAvailability& Availability() {
  static CommandAvailability availability;
  return availability;
}

bool IsCommandAvailable(CommandId id) {
  const CommandDescriptor& command = FindCommandDescriptor(id);
  if (!command.switchedOn || App().state.HasAny(kCommandsLockedStates)) return false;
  if (App().mode.Has(AppMode::RestrictedCommands)) return std::ranges::count(kRestrictedSet, id) != 0;
  if (Availability().overridden && !App().state.Has(AppState::Hold)) return true;
  const bool busy = Scripts().IsScriptRunning() || App().state.Has(AppState::AutomationCall);
  return !busy || RunsDuringScript(command);
}

void SetCommandEnabled(CommandId id, bool enable) {
  CommandDescriptor& command = FindCommandDescriptor(id);
  if (id != Id::Character) command.enabled = enable && command.switchedOn;
}

void SetCommandState(CommandId id, bool on, bool mark) {
  CommandDescriptor& command = FindCommandDescriptor(id);
  if (mark) command.restricted = !on;
  if (command.switchedOn == on || !command.changeable || (on && !IsPermitted(id))) return;
  command.switchedOn = command.enabled = on;
  if (id == Id::FileExit) Shell().UpdateSystemMenuClose();
  for (const auto& [first, second] : kLinkedCommands) {
    if (id == first || id == second) SetCommandState(id == first ? second : first, on, false);
  }
}

std::string_view GetCommandName(CommandId id) {
  const std::string_view names = FindCommandDescriptor(id).names;
  return names.substr(0, names.find(' '));
}

std::optional<CommandId> FindCommandByName(std::string_view name) {
  for (const CommandRow& row : CommandRows()) {
    for (const std::string_view candidate : base::SplitWords(row.names)) {
      if (base::EqualsIgnoringCase(candidate, name)) return row.id;
    }
  }
  return std::nullopt;
}

namespace {

constexpr CommandId kSetupCommands[] = {
    Id::FileTransferSetup, Id::ConnectionDirectory, Id::PhoneDirectory,    Id::ConnectionSetup, Id::TerminalSetup,
    Id::ToolbarSetup,      Id::ColorSetup,          Id::KeyboardMapSetup,  Id::HotspotsSetup,   Id::HotspotsDefined,
    Id::MenuSetup,         Id::MouseMapSetup,       Id::PreferencesSetup,  Id::DDESetup,        Id::Defaults,
    Id::ViewSettings,      Id::EmulationSetup,      Id::TerminalTypeSetup, Id::DisplaySetup,    Id::KeyboardSetup,
    Id::TerminalFonts,     Id::DisplayOptions,      Id::ScreenSetup,       Id::TabsSetup,
};

}  // namespace

std::span<const CommandId> SetupCommands() { return kSetupCommands; }

std::vector<CommandId> CommandsInCategory(CommandCategory category) {
  std::vector<CommandId> commands;
  for (const CommandDescriptor& command : CommandTable()) {
    if (command.switchedOn && (base::ToNumber(command.category) & base::ToNumber(category)) != 0)
      commands.push_back(command.id);
  }
  return commands;
}

Restrictions CountChangedSettings() {
  bool any = false;
  for (const SettingId id : SettingOrder()) {
    const SettingFlags flags = GetSettingItem(id).flags;
    if (!flags.Has(SettingFlag::Unlockable)) return Restrictions::BySite;
    any = any || !flags.Has(SettingFlag::Changeable);
  }
  // The first descriptor is that of typed characters, which no restriction reaches.
  for (size_t index = 1; GetCommandByIndex(index).id != Id::None; ++index) {
    const CommandDescriptor& command = GetCommandByIndex(index);
    if (!command.switchedOn && !command.changeable) return Restrictions::BySite;
    any = any || !command.switchedOn;
  }
  return any ? Restrictions::ByUser : Restrictions::None;
}

}  // namespace terminal
