#include "xserver/frontend/options/server_options.h"

#include "base/text.h"
#include "xserver/frontend/text/quoted_text.h"

namespace xserver {
namespace {

constexpr std::string_view kSeparators = " \t";
constexpr std::string_view kArgumentBlanks = " \t\n";

bool IsSeparator(char c) { return kSeparators.find(c) != std::string_view::npos; }

// Where the token that starts at `text` ends.
size_t TokenLength(std::string_view text) {
  size_t length = 0;
  while (length < text.size() && !IsSeparator(text[length])) ++length;
  return length;
}

// The enclosing quotes go first, then the blanks around what they held.
std::string CleanArgument(std::string_view text) { return std::string(base::Trim(StripQuotes(text), kArgumentBlanks)); }

const ServerOption* MatchOption(std::string_view text) {
  for (const ServerOption& option : kServerOptions) {
    const std::string_view name = option.name;
    if (!base::StartsWithIgnoringCase(text, name)) continue;
    if (option.takesArgument || text.size() == name.size() || IsSeparator(text[name.size()])) return &option;
  }
  return nullptr;
}

// The argument may follow the name directly or after blanks; a quoted one runs to the closing quote.
std::string_view TakeArgument(std::string_view& rest) {
  rest = base::TrimLeft(rest, kSeparators);
  size_t length = TokenLength(rest);
  if (!rest.empty() && rest.front() == '"') {
    const size_t close = rest.find('"', 1);
    length = close == std::string_view::npos ? rest.size() : close + 1;
  }
  const std::string_view argument = rest.substr(0, length);
  rest.remove_prefix(length);
  return argument;
}

ParsedOption PlainWord(std::string_view word) {
  std::string lowered = base::ToLower(base::Trim(word, kArgumentBlanks));
  if (lowered.find(".ini") != std::string::npos) return {OptionCode::Settings, lowered, true};
  if (lowered.find(".ztc") != std::string::npos) return {OptionCode::Definition, lowered, true};
  return {OptionCode::Unknown, std::string(word), true};
}

}  // namespace

std::vector<ParsedOption> ParseServerOptions(std::string_view rest) {
  std::vector<ParsedOption> options;
  for (rest = base::TrimLeft(rest, kSeparators); !rest.empty(); rest = base::TrimLeft(rest, kSeparators)) {
    if (rest.front() != '-' && rest.front() != '/') {
      const size_t length = TokenLength(rest);
      options.push_back(PlainWord(rest.substr(0, length)));
      rest.remove_prefix(length);
      continue;
    }
    rest.remove_prefix(1);
    const ServerOption* option = MatchOption(rest);
    if (!option) {
      const size_t length = TokenLength(rest);
      options.push_back({OptionCode::Unknown, std::string(rest.substr(0, length))});
      rest.remove_prefix(length);
      continue;
    }
    rest.remove_prefix(std::string_view(option->name).size());
    std::string argument;
    if (option->takesArgument)
      argument = CleanArgument(TakeArgument(rest));
    else
      rest.remove_prefix(TokenLength(rest));
    options.push_back({option->code, std::move(argument)});
  }
  return options;
}

}  // namespace xserver
