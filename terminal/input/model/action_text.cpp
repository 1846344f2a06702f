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

// A script's file is written as it stands: a file name holds no quote. Its macro or its arguments follow only when
// there are any, or when a text follows the script, which would otherwise be read as them.
std::string ItemText(const ActionItem& item, bool escapeTexts, const ActionItem* next) {
  if (item.kind == ActionItem::Kind::Command) return NameOrNumber(item.command) + " ";
  if (item.kind == ActionItem::Kind::Text)
    return "\"" + (escapeTexts ? EscapeControlChars(item.text, EscapeCharacter()) : item.text) + "\" ";
  const std::string name = NameOrNumber(*ScriptCommandOf(item.kind)) + " ";
  if (!item.HasArgument()) return name + Quoted(item.text);
  const bool textFollows = next && next->kind == ActionItem::Kind::Text;
  return name + "\"" + item.text + "\" " + (item.argument.empty() && !textFollows ? "" : Quoted(item.argument));
}

// Earlier texts doubled each escape character of a script's file, as in any quoted text.
bool HasDoubledEscapes(std::string_view file) {
  for (size_t i = 0; i < file.size(); ++i) {
    if (file[i] != EscapeCharacter()) continue;
    if (i + 1 == file.size() || file[i + 1] != EscapeCharacter()) return false;
    ++i;
  }
  return true;
}

std::optional<std::string> ParseScriptFile(std::string_view& text) {
  std::string_view rest = base::TrimLeft(text, kBlanks);
  if (!rest.starts_with('"') && !rest.starts_with('\'')) return std::nullopt;
  const size_t close = rest.find(rest.front(), 1);
  const std::string_view file = rest.substr(1, close == rest.npos ? rest.npos : close - 1);
  if (HasDoubledEscapes(file)) return ParseQuotedString(text, false);
  text = close == rest.npos ? rest.substr(rest.size()) : rest.substr(close + 1);
  return std::string{file};
}

std::optional<ActionItem> ParseItem(std::string_view& text, CommandLookup lookup) {
  const auto command = ParseCommandName(text, lookup);
  const auto kind = command ? ScriptKindOf(*command) : ActionItem::Kind::Text;
  if (!kind) return ActionItem::Of(*command);

  const bool isScript = ActionItem::Of(*kind, "").HasArgument();
  const auto first = isScript ? ParseScriptFile(text) : ParseQuotedString(text, !command);
  if (!first) return std::nullopt;
  ActionItem item = ActionItem::Of(*kind, *first);
  if (!isScript) return item;
  if (auto second = ParseQuotedString(text, false)) item.argument = std::move(*second);
  return item;
}

}  // namespace

std::optional<CommandId> ParseCommandName(std::string_view& text, CommandLookup lookup) {
  std::string_view rest = text;
  const std::string_view token = NextToken(rest);
  std::optional<CommandId> id = lookup(token);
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
  const std::vector<ActionItem> items = action.Items();
  for (size_t i = 0; i < items.size(); ++i)
    text += ItemText(items[i], escapeTexts, i + 1 < items.size() ? &items[i + 1] : nullptr);
  return text;
}

std::optional<KeyAction> ParseActionList(std::string_view text, size_t* errorPosition, CommandLookup lookup) {
  KeyAction action = KeyAction::Empty();
  for (std::string_view rest = text; !(rest = base::TrimLeft(rest, kBlanks)).empty();) {
    const size_t position = text.size() - rest.size();
    auto item = ParseItem(rest, lookup);
    if (item && action.Append(std::move(*item))) continue;
    if (errorPosition) *errorPosition = position;
    return std::nullopt;
  }
  return action;
}

}  // namespace terminal
