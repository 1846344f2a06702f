#include "base/command_line.h"

#include "base/text.h"

namespace base {
namespace {

// Consumes one argument. Backslashes are special only before a quote, where each pair stands for one.
std::string TakeArgument(std::string_view& line) {
  std::string argument;
  bool quoted = false;
  size_t backslashes = 0;
  for (; !line.empty(); line.remove_prefix(1)) {
    const char c = line.front();
    if (!quoted && (c == ' ' || c == '\t')) break;
    if (c == '"') argument.resize(argument.size() - (backslashes + 1) / 2);
    if (c == '"' && backslashes % 2 == 0) {
      quoted = !quoted;
    } else {
      argument += c;
    }
    backslashes = c == '\\' ? backslashes + 1 : 0;
  }
  return argument;
}

}  // namespace

std::string QuoteArgument(std::string_view argument, Quoting quoting) {
  const bool plain = !argument.empty() && argument.find_first_of(" \t\n\v\"") == argument.npos;
  if (plain && quoting == Quoting::WhenNeeded) return std::string{argument};
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '"') quoted.append(backslashes + 1, '\\');
    backslashes = c == '\\' ? backslashes + 1 : 0;
    quoted += c;
  }
  return quoted.append(backslashes, '\\') + '"';
}

std::string JoinCommandLine(std::span<const std::string> arguments) {
  std::vector<std::string> quoted;
  for (const std::string& argument : arguments) quoted.push_back(QuoteArgument(argument));
  return Join(quoted, " ");
}

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> arguments;
  while (!(line = TrimLeft(line, " \t")).empty()) arguments.push_back(TakeArgument(line));
  return arguments;
}

}  // namespace base
