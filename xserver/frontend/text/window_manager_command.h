// The command line of the server's own window manager, lumwm.
#pragma once

#include <string>

namespace xserver {

struct WindowManagerCommand {
  std::string logDestination;
  std::string resourceFile;  // none when empty
  int languageCode = 0;
  int display = 0;
  bool decnetOnly = false;  // the display is then named in the DECnet form, "::N"
};

// The log destination and the resource file always in double quotes, so that lumwm reads each as one argument.
std::string WindowManagerArguments(const WindowManagerCommand& command);

}  // namespace xserver
