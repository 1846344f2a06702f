// The command line that starts the terminal emulator for a terminal-session definition.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace xserver {

struct TerminalProgram {
  std::string program;  // the path to launch
  bool quoted = false;  // the definition gave it in double quotes
};

// The program that a definition's ExeFile names; none when its quotes are empty or not closed.
std::optional<TerminalProgram> TerminalProgramOf(std::string_view exeFile);

// A quoted ExeFile is the command line as the user wrote it, arguments and all. A settings or script file that
// begins with a quote is taken as written, else it is put in quotes.
std::string TerminalCommandLine(std::string_view exeFile, std::string_view settingsFile, std::string_view scriptFile);

}  // namespace xserver
