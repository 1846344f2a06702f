// The commands that the Windows shell sends to open a document in a running program, such as
// [open("C:\My Files\site.vfc")]: bracketed, each a name with arguments in parentheses.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ftp {

struct ShellCommand {
  std::string name;
  std::vector<std::string> arguments;
};

// Arguments are quoted, where "" stands for one quote, or plain up to the next comma or parenthesis.
// Nothing when the text is not a list of such commands.
std::optional<std::vector<ShellCommand>> ParseShellCommands(std::string_view text);

}  // namespace ftp
