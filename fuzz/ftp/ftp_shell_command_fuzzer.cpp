// The commands that other programs send to open a document.
#include <string_view>

#include "ftp/client/text/shell_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text{reinterpret_cast<const char*>(data), size};
  const auto commands = ftp::ParseShellCommands(text);
  if (!commands) return 0;
  // Each command takes at least its brackets and a letter of its name.
  if (commands->size() * 3 > size) __builtin_trap();
  for (const auto& command : *commands) {
    size_t length = command.name.size();
    for (const auto& argument : command.arguments) length += argument.size();
    if (length > size) __builtin_trap();
  }
  return 0;
}
