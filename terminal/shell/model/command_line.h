// The terminal's command line. Options begin with "/" or "-" and ignore case; docs/terminal.md lists them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/common/script_hooks.h"

namespace terminal {

struct StartupScript {
  ScriptLanguage language;
  bool isFile;
  std::string text;  // the file's name, or the script itself
  std::string arguments = {};

  bool operator==(const StartupScript&) const = default;
};

struct TelnetAddress {
  std::string host;
  std::optional<int> port;

  bool operator==(const TelnetAddress&) const = default;
};

struct CommandLine {
  std::string settingsFile;
  std::string userDirectory;
  std::vector<StartupScript> scripts;
  std::optional<TelnetAddress> address;
  bool web = false;  // "/w": the browser starts the session
  bool noSplash = false;
  bool noConnect = false;
  bool askForSettings = false;
  bool automation = false;  // started by an automation client or a container
  std::string rejected;     // the first word that could not be understood
};

// `line` is what follows the program's name.
CommandLine ParseCommandLine(std::string_view line);

}  // namespace terminal
