/*
 * Takes one token from the command according to the command's first character after blanks, then
 * cuts off what stands before the name. An opening parenthesis or a slash selects the shell
 * reading; anything else is read as a VMS or plain command. Both readings return nothing when the
 * word they need is absent, which becomes an empty text.
 */
#include "xserver/companions/definitions/program_name.h"

#include <optional>
#include <vector>

#include "base/text.h"

namespace xserver::definitions {
namespace {

constexpr char kBlanks[] = " \t";

// For "(cd /tmp; /usr/bin/xclock &)" the part after the last semicolon is split at blanks and
// ampersands, and its first word, cut after the last slash, gives "xclock".
std::optional<std::string> CompoundCommandProgram(std::string_view rest) {
  const size_t lastPart = rest.rfind(';');
  const std::string_view part = lastPart == std::string_view::npos ? rest : rest.substr(lastPart + 1);
  const std::vector<std::string_view> tokens = base::SplitWords(part, "& ");
  if (tokens.empty()) return std::nullopt;
  std::string_view token = tokens.front();
  if (token.starts_with('(')) token.remove_prefix(1);
  // A token that ends in a slash stays whole, because the cut would leave no name.
  if (const size_t slash = token.rfind('/'); slash != std::string_view::npos && slash + 1 < token.size())
    token = token.substr(slash + 1);
  return std::string(token);
}

std::optional<std::string> PlainCommandProgram(std::string_view rest) {
  const std::vector<std::string_view> tokens = base::SplitWords(rest, kBlanks);
  if (tokens.empty()) return std::nullopt;
  std::string_view token = tokens.front();
  if (base::EqualsIgnoringCase(token, "@startapp")) {
    if (tokens.size() < 3) return std::nullopt;
    return std::string(tokens[2]);
  }
  if (base::EqualsIgnoringCase(token, "run")) {
    if (tokens.size() < 2) return std::nullopt;
    return std::string(tokens[1]);
  }
  if (token.starts_with('@')) token.remove_prefix(1);
  return std::string(token);
}

}  // namespace

std::string ExtractProgramName(const std::string& command) {
  const std::string_view rest = base::TrimLeft(command, kBlanks);
  // A command of blanks alone comes back unchanged.
  if (rest.empty()) return command;
  const bool compound = rest.front() == '(' || rest.front() == '/';
  const std::optional<std::string> token = compound ? CompoundCommandProgram(rest) : PlainCommandProgram(rest);
  if (!token) return "";
  std::string_view name = *token;
  if (const size_t bracket = name.rfind(']'); bracket != std::string_view::npos) name = name.substr(bracket + 1);
  if (const size_t dollar = name.rfind('$'); dollar != std::string_view::npos) name = name.substr(dollar + 1);
  return std::string(name);
}

}  // namespace xserver::definitions
