// Command objects: commands with their words, chained into lists that the processor runs in order, each able to
// report its completion.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text.h"
#include "hostsession/companions/framework/core_commands.h"
#include "hostsession/companions/framework/core_session.h"
#include "hostsession/companions/framework/setting_choices.h"
#include "hostsession/companions/framework/setting_table.h"

namespace q7 {

struct CommandObject {
  Instance instance;
  UINT id;
  UINT mode;
  CommandProcessor::Words words;
  CommandCompletion* completion;
  CommandObject* next;
  std::vector<std::string> texts = {};  // the texts that words point to, for a command parsed from a text
};

namespace {

constexpr UINT kWordSize = sizeof(INT_PTR);

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameCharacter(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

// One argument of a command text: a text between double quotes, in which \" stands for a quote, a number in
// decimal, in octal after "0" or in hexadecimal after "0x", or a name, which stands for a number.
struct Argument {
  std::optional<std::string> text;
  INT_PTR number = 0;
  std::optional<std::string> name;
};

std::optional<Argument> ReadArgument(std::string_view line, size_t& at) {
  while (at < line.size() && IsBlank(line[at])) ++at;
  if (at < line.size() && line[at] == '"') {
    std::string text;
    for (++at; at < line.size() && line[at] != '"'; ++at) {
      if (line[at] == '\\' && at + 1 < line.size() && line[at + 1] == '"') ++at;
      text += line[at];
    }
    if (at == line.size()) return std::nullopt;
    ++at;
    return Argument{std::move(text)};
  }
  const size_t start = at;
  while (at < line.size() && line[at] != ',' && line[at] != ')') ++at;
  const std::string token{base::Trim(line.substr(start, at - start))};
  if (token.empty()) return std::nullopt;
  if (IsNameStart(token.front())) {
    if (!std::ranges::all_of(token, IsNameCharacter)) return std::nullopt;
    return Argument{std::nullopt, 0, token};
  }
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(token.c_str(), &end, 0);
  if (errno || *end || value < INT32_MIN || value > UINT32_MAX) return std::nullopt;
  return Argument{std::nullopt, INT_PTR(int32_t(value))};
}

// The number that a name stands for, as the setting dialogs write statements: the first word names a setting, a
// later one a choice of that setting. None for any other name.
std::optional<INT_PTR> NamedNumber(const std::vector<Argument>& arguments, size_t index) {
  const std::string& name = *arguments[index].name;
  if (index == 0) {
    const SettingRow* setting = FindSetting(std::string_view{name});
    return setting ? std::optional<INT_PTR>{INT_PTR(setting->id)} : std::nullopt;
  }
  const auto value = ValueOfStatementName(uint32_t(arguments[0].number), name);
  return value ? std::optional<INT_PTR>{INT_PTR(*value)} : std::nullopt;
}

INT_PTR* WordAt(CommandObject* object, UINT offset) {
  if (!object || offset % kWordSize || offset / kWordSize >= object->words.size()) return nullptr;
  return &object->words[offset / kWordSize];
}

}  // namespace

extern "C" {

CommandObject* WINAPI CreateCommandObject(Instance instance, UINT command, UINT mode, const INT_PTR* words) {
  if (!FindSession(instance)) return nullptr;
  auto* object = new CommandObject{instance, command, mode, {}, nullptr, nullptr};
  if (words) std::copy_n(words, kCommandWords, object->words.begin());
  return object;
}

CommandObject* WINAPI AppendCommandObject(CommandObject* list, CommandObject* object) {
  if (!list) return object;
  CommandObject* last = list;
  while (last->next) last = last->next;
  if (last != object) last->next = object;
  return list;
}

CommandObject* WINAPI nextCmd(CommandObject* object) { return object ? object->next : nullptr; }

UINT WINAPI GetCommandObjectId(CommandObject* object) { return object ? object->id : 0; }

INT_PTR WINAPI GetCommandObjectWord(CommandObject* object, UINT offset) {
  const INT_PTR* word = WordAt(object, offset);
  return word ? *word : 0;
}

BOOL WINAPI SetCommandObjectWord(CommandObject* object, UINT offset, INT_PTR value) {
  INT_PTR* word = WordAt(object, offset);
  if (!word) return FALSE;
  *word = value;
  return TRUE;
}

BOOL WINAPI AttachCommandCompletion(CommandObject* object, CommandCompletion* completion) {
  if (!object) return FALSE;
  object->completion = completion;
  if (completion) completion->done = FALSE;
  return TRUE;
}

BOOL WINAPI QueueCommandObject(Processor* processor, UINT flags, CommandObject* list) {
  Session* session = FindSession(processor);
  if (!session || !list) return FALSE;
  while (list) {
    CommandObject* next = list->next;
    session->processor.commands.Queue(list->id, flags, list->words, list->completion);
    delete list;
    list = next;
  }
  return TRUE;
}

// A command of the session named as in a script line, Name(argument, ...), with or without the object prefix.
CommandObject* WINAPI ParseCommandText(Instance instance, const char* text) {
  if (!FindSession(instance) || !text) return nullptr;
  const std::string_view line = text;
  size_t at = 0;
  while (at < line.size() && IsBlank(line[at])) ++at;
  const size_t nameStart = at;
  while (at < line.size() && line[at] != '(' && !IsBlank(line[at])) ++at;
  const std::string name{line.substr(nameStart, at - nameStart)};
  BOOL prefixed = FALSE;
  const UINT command = FindCommandByName(instance, instance, name.c_str(), &prefixed);
  if (!command) return nullptr;
  std::vector<Argument> arguments;
  while (at < line.size() && IsBlank(line[at])) ++at;
  if (at < line.size() && line[at] == '(') {
    ++at;
    while (at < line.size() && IsBlank(line[at])) ++at;
    bool closed = at < line.size() && line[at] == ')';
    while (!closed) {
      auto argument = ReadArgument(line, at);
      if (!argument || arguments.size() == size_t(kCommandWords)) return nullptr;
      arguments.push_back(std::move(*argument));
      while (at < line.size() && IsBlank(line[at])) ++at;
      if (at == line.size()) return nullptr;
      closed = line[at] == ')';
      if (!closed && line[at] != ',') return nullptr;
      ++at;
    }
  }
  // Only the commands of a setting take names, for their setting and its value.
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (!arguments[i].name) continue;
    const auto number = NamesSetting(command) ? NamedNumber(arguments, i) : std::nullopt;
    if (!number) return nullptr;
    arguments[i].number = *number;
    arguments[i].name.reset();
  }
  // Only a parameter that the core knows as a number or a text takes an argument from the line: an address
  // typed on a command line would be written through, so a command of unknown parameters takes none.
  const auto params = CommandParams(command);
  if (arguments.size() > params.size()) return nullptr;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const bool number = params[i] == ParamType::Number || params[i] == ParamType::Boolean;
    const bool text = params[i] == ParamType::Text || params[i] == ParamType::OptionalText;
    if (arguments[i].text ? !text : !number) return nullptr;
  }
  auto* object = new CommandObject{instance, command, UINT(CommandMode::Now), {}, nullptr, nullptr};
  object->texts.reserve(arguments.size());
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i].text) {
      object->words[i] = INT_PTR(object->texts.emplace_back(std::move(*arguments[i].text)).c_str());
    } else {
      object->words[i] = arguments[i].number;
    }
  }
  return object;
}

void WINAPI FreeCommandObjects(CommandObject* list) {
  while (list) delete std::exchange(list, list->next);
}

}  // extern "C"

}  // namespace q7
