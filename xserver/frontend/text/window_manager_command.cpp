/*
 * Joins the window manager's switches in a fixed order: log, resource file if there is one,
 * language, display.
 */
#include "xserver/frontend/text/window_manager_command.h"

#include "base/command_line.h"
#include "base/text.h"

namespace xserver {

std::string WindowManagerArguments(const WindowManagerCommand& command) {
  std::string arguments = "-l " + base::QuoteArgument(command.logDestination, base::Quoting::Always);
  const std::string_view resources = base::Trim(command.resourceFile);
  // Tested after trimming, so a name made of blanks counts as none and -n is left out.
  if (!resources.empty()) arguments += " -n " + base::QuoteArgument(resources, base::Quoting::Always);
  arguments += " -L " + std::to_string(command.languageCode);
  return arguments + base::Format(command.decnetOnly ? " -d ::%d" : " -d :%d", command.display);
}

}  // namespace xserver
