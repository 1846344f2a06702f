#include "terminal/input/model/action_text.h"

#include "base/text.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/text.h"
#include "terminal/input/model/command_table.h"
#include "terminal/input/model/key_text.h"

namespace terminal {
namespace {

constexpr std::string_view kBlanks = " \t";
// How a command that has no name is written, before its number.
constexpr char kNumberMark = '#';

char EscapeCharacter() { return static_cast<char>(GetSetting(SettingId::LiteralEscape)); }

char Take(std::string_view& text) {
  const char c = text.front();
  text.remove_prefix(1);
  return c;
}

// What follows a caret. Before any other character a caret stands for itself.
std::optional<char> ReadCaretCode(std::string_view& text) {
  const char next = text.empty() ? ' ' : base::ToUpper(text.front());
  if (next == '?' || (next >= '@' && next <= '_')) return base::ToUpper(Take(text)) ^ '@';
  if (next != '(') return '^';
  constexpr unsigned kLargestByte = 0xFF;
  const size_t close = text.find(')');
  const auto number = base::ParseNumber<unsigned>(text.substr(1, close - 1));
  if (close == text.npos || !number || *number > kLargestByte) return std::nullopt;
  text.remove_prefix(close + 1);
  return static_cast<char>(*number);
}

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) quoted.append(c == '"' || c == EscapeCharacter() ? 2 : 1, c);
  return quoted + "\" ";
}

std::string NameOrNumber(CommandId id) {
  const std::string_view name = GetCommandName(id);
  return name.empty() ? kNumberMark + std::to_string(base::ToNumber(id)) : std::string{name};
}

std::string ItemText(const ActionItem& item, bool escapeTexts) {
  if (item.kind == ActionItem::Kind::Command) return NameOrNumber(item.command) + " ";
  if (item.kind == ActionItem::Kind::Text)
    return "\"" + (escapeTexts ? EscapeControlChars(item.text, EscapeCharacter()) : item.text) + "\" ";
  return NameOrNumber(*ScriptCommandOf(item.kind)) + " " + Quoted(item.text) +
         (item.HasArgument() ? Quoted(item.argument) : "");
}

std::optional<ActionItem> ParseItem(std::string_view& text) {
  const auto command = ParseCommandName(text);
  const auto kind = command ? ScriptKindOf(*command) : ActionItem::Kind::Text;
  if (!kind) return ActionItem::Of(*command);

  const auto first = ParseQuotedString(text, !command);
  if (!first) return std::nullopt;
  ActionItem item = ActionItem::Of(*kind, *first);
  if (!item.HasArgument()) return item;
  const auto second = ParseQuotedString(text, false);
  if (!second) return std::nullopt;
  item.argument = *second;
  return item;
}

}  // namespace

std::optional<CommandId> ParseCommandName(std::string_view& text) {
  std::string_view rest = text;
  const std::string_view token = NextToken(rest);
  std::optional<CommandId> id = FindCommandByName(token);
  if (token.starts_with(kNumberMark)) {
    if (const auto number = base::ParseNumber<uint16_t>(token.substr(1))) id = CommandId{*number};
  }
  if (id) text = rest.substr(token.size());
  return id;
}

std::optional<std::string> ParseQuotedString(std::string_view& text, bool caretMode) {
  std::string_view rest = base::TrimLeft(text, kBlanks);
  if (!rest.starts_with('"') && !rest.starts_with('\'')) return std::nullopt;
  const char quote = Take(rest);
  std::string value;
  while (!rest.empty()) {
    std::optional<char> c = Take(rest);
    const bool doubledDollar = caretMode && c == '$' && rest.size() > 1 && rest[0] == '$' && base::IsDigit(rest[1]);
    if (c == quote && !rest.starts_with(quote)) break;
    if (c == quote || doubledDollar || (c == EscapeCharacter() && !rest.empty())) {
      c = Take(rest);
    } else if (caretMode && c == '^') {
      c = ReadCaretCode(rest);
    }
    if (!c) return std::nullopt;
    value += *c;
  }
  text = rest;
  return value;
}

std::string ActionToText(const KeyAction& action, bool escapeTexts) {
  if (action.IsSingleCommand()) return NameOrNumber(action.Command());
  std::string text;
  for (const ActionItem& item : action.Items()) text += ItemText(item, escapeTexts);
  return text;
}

std::optional<KeyAction> ParseActionList(std::string_view text, size_t* errorPosition) {
  KeyAction action = KeyAction::Empty();
  for (std::string_view rest = text; !(rest = base::TrimLeft(rest, kBlanks)).empty();) {
    const size_t position = text.size() - rest.size();
    auto item = ParseItem(rest);
    if (item && action.Append(std::move(*item))) continue;
    if (errorPosition) *errorPosition = position;
    return std::nullopt;
  }
  return action;
}

}  // namespace terminal
