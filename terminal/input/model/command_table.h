// What kind each command is, what it is called, and whether it may run.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "terminal/common/command_id.h"

namespace terminal {

enum class CommandClass { TerminalKey, Program };
// What a command runs, by the kind in its row of the command table; the values are those of the table.
enum class CommandKind : std::uint8_t {
  KeyString = 0,    // transmits its string of the key strings
  LineString = 1,   // the same, with LF after CR in new line mode
  BuiltIn = 2,      // its built-in function
  WyseEditKey = 3,  // ESC and the key's character, which local edit mode keeps local
};
enum class DuringScript { Never, Always, InWaits };

// The values are masks.
enum class CommandCategory : std::uint16_t {
  None = 0,  // lists leave the command out
  File = 0x1,
  Edit = 0x2,
  Setup = 0x4,
  Connection = 0x8,
  Script = 0x10,
  Window = 0x20,
  Help = 0x40,
  VtKeys = 0x80,
  AnsiKeys = 0x100,
  Mouse = 0x1000,
  AddsAndDgKeys = 0x2000,
  WyseKeys = 0x4000,
  All = 0xFFFF,
};

// The strings that commands of the string kinds transmit (KeyStringText, terminal_keys.h), by their index in the
// command's row.
enum class KeyStringIndex : std::uint8_t { Empty = 0, Tab = 1, Esc = 2, LineFeed = 3 };

struct CommandTraits {
  CommandClass commandClass = CommandClass::Program;
  DuringScript duringScript = DuringScript::Never;
  bool runsWhileLocked = false;  // while the keyboard is locked
  CommandKind kind = CommandKind::BuiltIn;
  KeyStringIndex keyString = KeyStringIndex::Empty;  // what the two string kinds transmit
};

struct CommandRow {
  CommandId id = CommandId::None;
  std::string_view names;  // with blanks between them; the first is the one shown
  CommandTraits traits;
  CommandCategory category = CommandCategory::None;
};

struct CommandDescriptor : CommandRow {
  bool enabled = true;      // now; menus grey the command otherwise
  bool switchedOn = true;   // no restriction has switched it off
  bool changeable = true;   // clear: the site defaults have fixed its state
  bool restricted = false;  // documents list it as a restriction while it is off

  bool IsTerminalKey() const { return traits.commandClass == CommandClass::TerminalKey; }
};

std::span<const CommandRow> CommandRows();
// All the descriptors, the one of typed characters first.
std::span<CommandDescriptor> CommandTable();
// The end marker, with the id None, beyond the table.
const CommandDescriptor& GetCommandByIndex(size_t index);
// An unknown id gives a descriptor with the id None that is switched off.
CommandDescriptor& FindCommandDescriptor(CommandId id);

bool IsCommandAvailable(CommandId id);
void SetCommandEnabled(CommandId id, bool enable);
// With `mark` the change counts as a restriction, or lifts one. Linked commands follow.
void SetCommandState(CommandId id, bool on, bool mark);

// What widens IsCommandAvailable while a script or an automation call runs.
struct CommandAvailability {
  bool overridden = false;  // every command, unless a HOLD is in effect
  bool waiting = false;     // the commands that may run in waits
};
CommandAvailability& Availability();

// Empty for a command without a name.
std::string_view GetCommandName(CommandId id);
// By any of its names, ignoring case.
std::optional<CommandId> FindCommandByName(std::string_view name);
// The setup commands, which profiles switch as one group.
std::span<const CommandId> SetupCommands();
// The commands of a category that are switched on.
std::vector<CommandId> CommandsInCategory(CommandCategory category);

enum class Restrictions { None, BySite, ByUser };
// Whether any setting is locked or any command switched off, for the support information.
Restrictions CountChangedSettings();

}  // namespace terminal
