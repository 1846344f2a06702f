#include "xserver/frontend/text/terminal_command.h"

#include "base/text.h"

namespace xserver {
namespace {

std::string QuotedFile(std::string_view file) {
  file = base::Trim(file);
  return file.starts_with('"') ? std::string(file) : "\"" + std::string(file) + "\"";
}

}  // namespace

std::optional<TerminalProgram> TerminalProgramOf(std::string_view exeFile) {
  const std::string_view stored = base::Trim(exeFile);
  if (!stored.starts_with('"')) return TerminalProgram{std::string(stored), false};
  const std::string_view inside = base::Trim(stored.substr(1));
  const size_t end = inside.find('"');
  if (end == std::string_view::npos || end == 0) return std::nullopt;
  return TerminalProgram{std::string(inside.substr(0, end)), true};
}

std::string TerminalCommandLine(std::string_view exeFile, std::string_view settingsFile, std::string_view scriptFile) {
  const std::string_view stored = base::Trim(exeFile);
  std::string commandLine = stored.starts_with('"') ? std::string(stored) : "\"" + std::string(stored) + "\"";
  if (!base::Trim(settingsFile).empty()) commandLine += " /S " + QuotedFile(settingsFile);
  if (!base::Trim(scriptFile).empty()) {
    const bool nbs = base::ToUpper(scriptFile).find(".NBS") != std::string::npos;
    commandLine += (nbs ? " /NBS " : " /YCLS ") + QuotedFile(scriptFile);
  }
  return std::string(base::Trim(commandLine));
}

}  // namespace xserver
