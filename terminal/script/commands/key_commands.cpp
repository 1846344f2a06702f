// KEYMAP and SCANCODE: the key map changed, reset and listed by scripts, and names given to scan codes.
#include <algorithm>
#include <set>

#include "base/text.h"
#include "terminal/common/settings/modified_parts.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/text.h"
#include "terminal/engine/emulator.h"
#include "terminal/input/model/action_text.h"
#include "terminal/input/model/command_table.h"
#include "terminal/input/model/key_map.h"
#include "terminal/input/model/key_text.h"
#include "terminal/script/commands/commands.h"
#include "terminal/script/interpreter/interpreter.h"

namespace terminal::ycl {
namespace {

constexpr size_t kLongestScanName = 32;

enum class ListForm { Plain, Commands, Macros };

std::string FormatLine(ListForm form, const KeyMapEntry& entry) {
  const std::string key = KeyNameVirtKey(entry.key);
  const std::string action = ActionToText(entry.action);
  switch (form) {
    case ListForm::Commands:
      return base::Format("%s %-26s %s %s\r\n", "KEYMAP", key.c_str(), "TO", action.c_str());
    case ListForm::Macros:
      return base::Format("%-40s %-26s\r\n", action.c_str(), key.c_str());
    default:
      return base::Format("%-26s %s\r\n", key.c_str(), action.c_str());
  }
}

// Sorted, after a new line; a stop request ends the listing.
void ShowLines(const std::multiset<std::string>& lines) {
  DisplayThroughEmulator("\r\n");
  for (const std::string& line : lines) {
    DisplayThroughEmulator(line);
    if (PumpWhileBusy(false)) return;
  }
}

void ListKeyMap(bool changedOnly, ListForm form) {
  std::multiset<std::string> lines;
  const KeyMapTable& table = CurrentKeyMap();
  const std::vector<KeyMapEntry> entries =
      changedOnly ? table.ChangedEntries() : std::vector<KeyMapEntry>(table.Entries().begin(), table.Entries().end());
  for (const KeyMapEntry& entry : entries) {
    if (entry.action) lines.insert(FormatLine(form, entry));
  }
  ShowLines(lines);
}

// Names of one character on one line, every longer one on a line of its own.
void ListNames(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  std::string shortNames;
  std::multiset<std::string> lines;
  for (const std::string& name : names) {
    if (name.size() == 1) {
      shortNames += name + " ";
    } else if (!name.empty()) {
      lines.insert(name + "\r\n");
    }
  }
  DisplayThroughEmulator("\r\n" + shortNames + "\r\n");
  for (const std::string& line : lines) {
    DisplayThroughEmulator(line);
    if (PumpWhileBusy(false)) return;
  }
}

// The items after TO: command names with their strings, and strings to transmit.
std::optional<KeyAction> ReadActionItems(Statement& s) {
  std::vector<ActionItem> items;
  const char escape = static_cast<char>(GetSetting(SettingId::LiteralEscape));
  while (s.More()) {
    std::string_view rest = s.Rest();
    const size_t before = rest.size();
    if (const auto command = ParseCommandName(rest)) {
      s.Seek(s.Position() + (before - rest.size()));
      const auto kind = ScriptKindOf(*command);
      if (!kind) {
        items.push_back(ActionItem::Of(*command));
        continue;
      }
      const auto first = s.TryString();
      if (!first) {
        s.Fail(Error::StringMissing);
        return std::nullopt;
      }
      if (*kind == ActionItem::Kind::BasicScript || *kind == ActionItem::Kind::YclScript) {
        const auto second = s.TryString();
        if (!second) {
          s.Fail(Error::StringMissing);
          return std::nullopt;
        }
        items.push_back(ActionItem::Of(*kind, *first, *second));
      } else {
        const std::string text = *kind == ActionItem::Kind::YclCommand ? HostToLocal(*first) : *first;
        items.push_back(ActionItem::Of(*kind, EscapeControlChars(text, escape)));
      }
      continue;
    }
    const auto text = s.TryString();
    if (!text) {
      s.Fail(Error::BadAction);
      return std::nullopt;
    }
    items.push_back(ActionItem::Of(ActionItem::Kind::Text, HostToLocal(*text)));
  }
  auto action = MakeAction(std::move(items));
  if (!action) s.Fail(Error::NoRoom);
  return action;
}

void Keymap(Statement& s) {
  if (s.AtEnd()) return ListKeyMap(false, ListForm::Plain);
  // Only the capitals list the tables; "lf" is a key.
  if (s.Rest().starts_with("LF") || s.Rest().starts_with("LK") || s.Rest().starts_with("LX")) {
    const char which = s.Rest()[1];
    s.TakeRest();
    if (which == 'F') {
      std::vector<std::string> names;
      for (const CommandDescriptor& command : CommandTable()) names.emplace_back(GetCommandName(command.id));
      ListNames(std::move(names));
    } else if (which == 'K') {
      std::vector<std::string> names;
      for (const KeyName& key : KeyNames()) names.push_back(key.name);
      ListNames(std::move(names));
    }
    return;
  }
  if (s.AcceptAlone("DEFAULT")) {
    if (!s.End()) return;
    if (auto table = KeyMapTable::LoadKeyMapResource(GetKeyMapResourceId())) SetCurrentKeyMap(std::move(*table));
    SetSettingsModified(SettingsPart::KeyMap);
    return;
  }
  const size_t start = s.Position();
  bool changed = false;
  std::optional<ListForm> form;
  bool listing = false;
  while (s.More()) {
    if (s.AcceptAlone("CHANGED")) {
      changed = listing = true;
    } else if (s.AcceptAlone("COMMANDS")) {
      form = ListForm::Commands;
      listing = true;
    } else if (s.AcceptAlone("MACROS")) {
      form = ListForm::Macros;
      listing = true;
    } else if (listing) {
      return s.Fail(Error::BadKey);
    } else {
      break;
    }
  }
  if (listing) return ListKeyMap(changed, form.value_or(ListForm::Plain));
  s.Seek(start);
  std::string_view rest = s.Rest();
  const size_t before = rest.size();
  const KeySpec spec = ParseKeySpec(rest);
  if (!spec) return s.Fail(spec.error == KeySpecError::KeyMissing ? Error::KeyMissing : Error::BadKey);
  s.Seek(s.Position() + (before - rest.size()));
  if (!s.AcceptAlone("TO")) return s.Fail(Error::ToMissing);
  if (s.AtEnd()) return s.Fail(Error::ActionMissing);
  if (s.AcceptAlone("DEFAULT")) {
    if (!s.End()) return;
    CurrentKeyMap().ResetKeyMapEntry(spec.key);
    SetSettingsModified(SettingsPart::KeyMap);
    return;
  }
  const auto action = ReadActionItems(s);
  if (!action || !s) return;
  // A key that the table holds for Windows is taken over only while scripts may remap Windows keystrokes.
  KeyMapTable& keys = CurrentKeyMap();
  if (!keys.SetKeyMapEntry(spec.key, *action, IsSettingOn(SettingId::KeyboardMapRestrictedKeys)))
    return s.Fail(keys.GetKeyMapInfo() == KeyMapStatus::Refused ? Error::KeyReserved : Error::NoRoom);
  SetSettingsModified(SettingsPart::KeyMap);
}

void ScanCodeCommand(Statement& s) {
  if (s.AtEnd() || s.AcceptAlone("COMMANDS") || s.AcceptAlone("DEFAULT")) {
    s.End();
    return;
  }
  std::string_view rest = s.Rest();
  const auto scan = ParseScanCodeSpec(rest);
  if (!s.Require(scan && !rest.empty() && IsBlank(rest.front()))) return;
  s.Seek(s.Position() + (s.Rest().size() - rest.size()));
  const std::string name = s.WordValue().substr(0, kLongestScanName);
  if (!s.Require(!name.empty()) || !s.End()) return;
  DefineKeyName(name, ScanCode{static_cast<uint16_t>(scan->code & 0xFF), scan->extended});
}

}  // namespace

void InstallKeyCommands() {
  SetHandlers({
      {Command::Keymap, Keymap},
      {Command::ScanCode, ScanCodeCommand},
  });
}

}  // namespace terminal::ycl
