// Members that read and change what keys and clicks do, and that name scan codes.
#include <algorithm>
#include <optional>
#include <string_view>

#include "base/text.h"
#include "terminal/automation/members/members.h"
#include "terminal/automation/object/application.h"
#include "terminal/automation/object/arguments.h"
#include "terminal/common/settings/modified_parts.h"
#include "terminal/input/model/action_text.h"
#include "terminal/input/model/key_map.h"
#include "terminal/input/model/key_text.h"
#include "terminal/input/model/mouse_map.h"
#include "terminal/input/model/named_keys.h"

namespace terminal::automation {
namespace {

using Kind = ActionItem::Kind;

// The CommandType argument and the answer of GetKeyMapCommandType.
enum class CommandType { Unmapped = 0, Basic = 1, BasicScript = 2, Commands = 3, Transmit = 4, Ycl = 6, Default = 7 };

// Bits 1 Alt, 2 Ctrl and 4 Shift, as the modifiers of keys have them.
constexpr int kModifierLimit = 8;
// Scan codes run from 0 to 255; 256 is the first one refused.
constexpr int kScanCodeLimit = 256;

// The ScanType argument: 0 an ordinary key, 1 or 2 one of the extended ones.
constexpr int kHighestScanType = 2;

// The range is checked before the cast to eight bits, where 256 would otherwise turn into 0 and
// pass as no modifiers. Valid numbers are 0 to 7; 3, for example, is Alt with Ctrl. The comma form
// used here and below raises the error and returns the empty optional in one statement.
std::optional<Modifiers> ReadModifiers(Call& call) {
  const int given = call.Integer(0);
  if (given < 0 || given >= kModifierLimit) return call.Raise(AutomationError::InvalidKeyModifiers), std::nullopt;
  return Modifiers::FromBits(static_cast<std::uint8_t>(given));
}

// The key with the modifiers that its text names and those given beside it.
std::optional<Key> ReadKey(Call& call) {
  const auto modifiers = ReadModifiers(call);
  if (!modifiers) return std::nullopt;
  const std::string text = call.Text(1);
  std::string_view rest = text;
  // The view points into the local text, which must live as long as it is used. An empty name
  // never reaches the parser and counts as a missing key.
  const KeySpec spec = text.empty() ? KeySpec{{}, KeySpecError::KeyMissing} : ParseKeySpec(rest);
  // The whole text has to be one key: blanks may follow it, but anything else left over makes the
  // name invalid.
  if (!spec || !base::Trim(rest).empty()) return call.Raise(AutomationError::InvalidKeyName), std::nullopt;
  Key key = spec.key;
  // The two sources are united, not compared. With 2 given and Alt named in the text, the key
  // carries both Ctrl and Alt, and naming Ctrl in both places does no harm.
  key.modifiers = key.modifiers | *modifiers;
  return key;
}

struct ChordName {
  std::string_view name;
  MouseButton button;
  bool doubleClick;
};

constexpr ChordName kChords[] = {
    {"LeftBtn", MouseButton::Left, false},           {"MiddleBtn", MouseButton::Middle, false},
    {"RightBtn", MouseButton::Right, false},         {"LeftBtn_DblClk", MouseButton::Left, true},
    {"MiddleBtn_DblClk", MouseButton::Middle, true}, {"RightBtn_DblClk", MouseButton::Right, true},
};

// Unlike a key, a chord takes its modifiers from the first argument only. The button name must
// match a row in full, in any case of letters, so "leftbtn_dblclk" is a double click of the left
// button.
std::optional<MouseEvent> ReadChord(Call& call) {
  const auto modifiers = ReadModifiers(call);
  if (!modifiers) return std::nullopt;
  const std::string text = call.Text(1);
  const auto chord =
      std::ranges::find_if(kChords, [&](const ChordName& row) { return base::EqualsIgnoringCase(row.name, text); });
  if (chord == std::end(kChords)) return call.Raise(AutomationError::InvalidKeyName), std::nullopt;
  return MouseEvent{*modifiers, chord->button, chord->doubleClick};
}

// What one of the three Get members reads of an action.
struct ActionView {
  // The defaults describe a key without an action: type 0 and two empty texts.
  CommandType type = CommandType::Unmapped;
  std::string commands;
  std::string arguments;
};

// An empty list cannot be written as commands; its type is that of no action.
std::optional<ActionView> ViewAction(Call& call, const KeyAction& action, bool typeOnly) {
  if (action.IsSingleCommand()) return ActionView{CommandType::Commands, ActionToText(action)};
  const std::vector<ActionItem> items = action.Items();
  if (items.empty() && typeOnly) return ActionView{};
  if (items.empty()) return call.Raise(AutomationError::ResultNotRepresentable), std::nullopt;
  // The first item decides the type. A list that begins with a command is written out whole, while
  // for the other kinds the answer is the text of that first item, and only a BasicScript item
  // also fills the arguments.
  const ActionItem& first = items.front();
  switch (first.kind) {
    case Kind::BasicScript:
      return ActionView{CommandType::BasicScript, first.text, first.argument};
    case Kind::BasicCommand:
      return ActionView{CommandType::Basic, first.text};
    case Kind::Command:
      return ActionView{CommandType::Commands, ActionToText(action)};
    case Kind::YclScript:
    case Kind::YclCommand:
      return ActionView{CommandType::Ycl, first.text};
    case Kind::Text:
      return ActionView{CommandType::Transmit, first.text};
  }
  return call.Raise(AutomationError::ResultNotRepresentable), std::nullopt;
}

// Nothing when the call has raised; an unmapped key gives the empty view.
std::optional<ActionView> ReadKeyAction(Call& call, bool typeOnly = false) {
  const auto key = ReadKey(call);
  if (!key) return std::nullopt;
  const KeyAction* action = CurrentKeyMap().FindKeyMapEntry(*key);
  // A key without an entry and an entry whose action is empty are answered alike, without an
  // error.
  if (!action || !*action) return ActionView{};
  return ViewAction(call, *action, typeOnly);
}

void GetKeyMapCommands(Call& call) {
  if (const auto view = ReadKeyAction(call)) call.ReturnText(view->commands);
}

void GetKeyMapCommandArgs(Call& call) {
  if (const auto view = ReadKeyAction(call)) call.ReturnText(view->arguments);
}

void GetKeyMapCommandType(Call& call) {
  // Asking for the type only lets an empty list answer 0, where the two members above raise
  // ResultNotRepresentable.
  if (const auto view = ReadKeyAction(call, true)) call.ReturnInteger(static_cast<int>(view->type));
}

// The new action of SetKeyMap and SetMouseMap, checked in the order that decides the error; nothing for type 7.
struct NewAction {
  // An action that is still empty after FillAction means going back to the default.
  CommandType type;
  std::optional<KeyAction> action;
};

std::optional<CommandType> ReadCommandType(Call& call) {
  const int type = call.Integer(2);
  using enum CommandType;
  // The number is compared with the listed types instead of being cast. That refuses 5, which has
  // no type, and also 0, which is an answer of GetKeyMapCommandType but not something to set.
  for (const CommandType known : {Basic, BasicScript, Commands, Transmit, Ycl, Default}) {
    if (static_cast<int>(known) == type) return known;
  }
  return call.Raise(AutomationError::InvalidCommandType), std::nullopt;
}

// Checks the arguments without building the list yet. The commands may be empty only for Default,
// and the fifth argument may be present only for BasicScript. An empty command text is reported
// before an argument of the wrong type.
std::optional<NewAction> BuildAction(Call& call, CommandType type) {
  const std::string commands = call.Text(3);
  if (commands.empty() && type != CommandType::Default)
    return call.Raise(AutomationError::InvalidArgument), std::nullopt;
  const auto arguments = OptionalText(call, 4);
  if (!arguments) return call.Raise(AutomationError::TypeMismatch), std::nullopt;
  if (!call.IsLeftOut(4) && type != CommandType::BasicScript)
    return call.Raise(AutomationError::InvalidArgument), std::nullopt;
  return NewAction{type};
}

// The list itself, once the key or chord has been read.
bool FillAction(Call& call, NewAction& made) {
  // Default leaves the action empty on purpose, which SetKeyMap and SetMouseMap read as a reset.
  if (made.type == CommandType::Default) return true;
  const std::string commands = call.Text(3);
  std::optional<KeyAction> action;
  switch (made.type) {
    case CommandType::Basic:
      action = MakeAction({ActionItem::Of(Kind::BasicCommand, commands)});
      break;
    case CommandType::BasicScript:
      // The optional is used without a test because BuildAction has already refused an argument
      // that is not text.
      action = MakeAction({ActionItem::Of(Kind::BasicScript, commands, *OptionalText(call, 4))});
      break;
    case CommandType::Commands:
      action = ParseActionList(commands);
      // Only parsed commands can fail through their content; for the other types a missing action
      // is reported as lack of memory below.
      if (!action) return call.Raise(AutomationError::InvalidBuiltInFunction), false;
      break;
    case CommandType::Transmit:
      action = MakeAction({ActionItem::Of(Kind::Text, commands)});
      break;
    default:
      action = MakeAction({ActionItem::Of(Kind::YclCommand, commands)});
      break;
  }
  if (!action) return call.Raise(AutomationError::OutOfMemory), false;
  made.action = std::move(action);
  return true;
}

void SetKeyMap(Call& call) {
  // The early checks fix which error wins: modifiers, empty name, type, commands and arguments,
  // and only then the key's spelling. A misspelt key with type 5 therefore raises
  // InvalidCommandType. The modifiers are read again later inside ReadKey.
  if (!ReadModifiers(call)) return;
  if (call.Text(1).empty()) return call.Raise(AutomationError::InvalidKeyName);
  const auto type = ReadCommandType(call);
  if (!type) return;
  auto made = BuildAction(call, *type);
  if (!made) return;
  const auto key = ReadKey(call);
  if (!key || !FillAction(call, *made)) return;
  if (!made->action) {
    CurrentKeyMap().ResetKeyMapEntry(*key);
  } else if (!CurrentKeyMap().SetKeyMapEntry(*key, *made->action, true)) {
    // A refused entry has two causes, and the map's own status tells lack of memory from a
    // reserved key.
    const bool full = CurrentKeyMap().GetKeyMapInfo() == KeyMapStatus::NoMemory;
    return call.Raise(full ? AutomationError::OutOfMemory : AutomationError::KeyReserved);
  }
  // Reached only after the map took the change, so a failed call does not mark the settings as
  // modified.
  SetSettingsModified(SettingsPart::KeyMap);
}

void SetMouseMap(Call& call) {
  if (!ReadModifiers(call)) return;
  if (call.Text(1).empty()) return call.Raise(AutomationError::InvalidKeyName);
  const auto type = ReadCommandType(call);
  if (!type) return;
  auto made = BuildAction(call, *type);
  if (!made) return;
  const auto chord = ReadChord(call);
  if (!chord || !FillAction(call, *made)) return;
  // For Default, the chord's default action is written as its action, where the key map has a
  // reset of its own.
  CurrentMouseMap().SetMouseAction(*chord, made->action ? *made->action : DefaultMouseAction(*chord));
  SetSettingsModified(SettingsPart::MouseMap);
}

void SetScanCodeName(Call& call) {
  const int type = call.Integer(0);
  const int code = call.Integer(1);
  const std::string name = call.Text(2);
  if (type < 0 || type > kHighestScanType) return call.Raise(AutomationError::InvalidScanType);
  if (code < 0 || code >= kScanCodeLimit) return call.Raise(AutomationError::InvalidScanCode);
  if (name.empty()) return call.Raise(AutomationError::InvalidScanName);
  // Types 1 and 2 both become the extended flag, so they name the same key for the same code.
  if (!DefineKeyName(name, ScanCode{static_cast<std::uint16_t>(code), type != 0}))
    call.Raise(AutomationError::OperationFailed);
}

constexpr MemberBinding kBindings[] = {
    {Member::GetKeyMapCommands, GetKeyMapCommands},
    {Member::GetKeyMapCommandArgs, GetKeyMapCommandArgs},
    {Member::GetKeyMapCommandType, GetKeyMapCommandType},
    {Member::SetKeyMap, SetKeyMap},
    {Member::SetMouseMap, SetMouseMap},
    {Member::SetScanCodeName, SetScanCodeName},
};

}  // namespace

void BindKeyMapMembers() { BindMembers(kBindings); }

}  // namespace terminal::automation
