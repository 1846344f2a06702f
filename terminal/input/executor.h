// The one road by which every command and every typed character is run.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "terminal/input/model/command_table.h"
#include "terminal/input/model/key_action.h"

namespace terminal {

// Only the user's input is subject to the keyboard lock, and only it is traced.
enum class KeySource { User = 0, Program = 3 };

// A command, or a character when the command is CommandId::Character.
struct Keystroke {
  enum class Code : std::uint8_t {
    Plain,  // a C1 control may go out as ESC and a character
    Host,   // in the host's character set, and sent as it is
    Pair,   // a double-byte character in the local code page
  };

  static Keystroke OfCharacter(std::uint8_t character, Code code) { return {CommandId::Character, character, code}; }
  bool IsCommand() const { return command != CommandId::Character; }

  CommandId command = CommandId::Character;
  std::uint8_t character = 0;
  Code code = Code::Plain;
  std::uint8_t trail = 0;
};

// Once, at start-up.
void InitCommandExecutor();

// False when the key was refused or could not be sent.
bool ExecuteKeystroke(Keystroke key, KeySource source = KeySource::User);
inline bool ExecuteCommandId(CommandId id, KeySource source = KeySource::User) {
  return ExecuteKeystroke({id}, source);
}
// Types a text given in the local character set.
void TypeText(std::string_view text, KeySource source = KeySource::User);

// The key that waits for the main loop, or for a script that reads the keyboard.
std::optional<Keystroke>& PendingKey();
// Runs and clears it; false when there was none.
bool RunPendingKey();

// Makes a command the pending key, and with `runNow` runs it at once; true when it only waits.
bool RunCommandFromAction(CommandId id, bool runNow);
// Hands a command to the main loop's next turn without running it.
void SetKeyInputMode(CommandId id);
// A single command becomes the pending key; a list runs at once.
void ExecuteAction(const KeyAction& action);
// Runs any action at once.
void RunActionList(const KeyAction& action, KeySource source = KeySource::User);
// What the commands SoftKey1 to SoftKey8 run.
std::array<KeyAction, 8>& SoftKeys();

// Gives a built-in command, or a run of commands, its function. The layers that own menus, dialogs,
// documents, printing and scripts register theirs; a command without one beeps.
using CommandHandler = std::function<void(CommandId)>;
void SetCommandHandler(CommandId id, CommandHandler handler);
void SetCommandHandler(CommandId first, CommandId last, const CommandHandler& handler);

// While it is on, the next click asks for help.
bool IsHelpMode();
void ToggleHelpMode();

}  // namespace terminal
