// What a key, a mouse event, a hotspot, a toolbar button or a menu item does: nothing, one command,
// or a list of commands, texts and scripts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "terminal/common/command_id.h"

namespace terminal {

struct ActionItem {
  enum class Kind { BasicScript = 1, BasicCommand, Command, YclScript, YclCommand, Text };

  // An item of any kind but Command.
  static ActionItem Of(Kind kind, std::string text, std::string argument = {}) {
    return {kind, CommandId::None, std::move(text), std::move(argument)};
  }
  static ActionItem Of(CommandId command) { return {Kind::Command, command}; }

  Kind kind = Kind::Command;
  CommandId command = CommandId::None;
  std::string text;      // or the script's file
  std::string argument;  // of a script: its macro, or its arguments

  bool HasArgument() const { return kind == Kind::BasicScript || kind == Kind::YclScript; }
  bool operator==(const ActionItem&) const = default;
};

// The command that announces a script item of this kind, and the kind that a command announces.
std::optional<CommandId> ScriptCommandOf(ActionItem::Kind kind);
std::optional<ActionItem::Kind> ScriptKindOf(CommandId command);

// A 32-bit value that owns its list: copying it copies the list, and equal lists are equal.
class KeyAction {
 public:
  // No action; where a command is needed, it reads as Nothing.
  KeyAction() = default;
  explicit KeyAction(CommandId command);
  // An action to append to.
  static KeyAction Empty();

  KeyAction(const KeyAction& other);
  KeyAction(KeyAction&& other) noexcept;
  KeyAction& operator=(KeyAction other) noexcept;
  ~KeyAction();

  explicit operator bool() const { return form_ != Form::None; }
  bool IsSingleCommand() const { return form_ == Form::None || form_ == Form::Command; }
  // Nothing for a list.
  CommandId Command() const { return form_ == Form::Command ? CommandId{operand_} : CommandId::Nothing; }
  // A copy, so that running an item may change or end the action.
  std::vector<ActionItem> Items() const;

  // Refuses a script command without its text, and an item that the stored form has no room for.
  [[nodiscard]] bool Append(ActionItem item);

  bool operator==(const KeyAction& other) const;

 private:
  enum class Form : std::uint16_t { None = 0, Empty = 1, Command = 2, List = 4 };

  Form form_ = Form::None;
  std::uint16_t operand_ = 0;  // the command, or the slot of the list
};
static_assert(sizeof(KeyAction) == sizeof(std::uint32_t));

// Nothing when an item is refused.
std::optional<KeyAction> MakeAction(std::vector<ActionItem> items);

// The form in which documents keep an action. A damaged one is refused whole.
base::ByteVector ActionToBinary(const KeyAction& action);
std::optional<KeyAction> ActionFromBinary(base::ByteSpan bytes);

}  // namespace terminal
