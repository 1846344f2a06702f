#include "base/win/process.h"

namespace win {
namespace {

std::optional<Process> Start(const char* path, std::string commandLine, const StartOptions& options) {
  STARTUPINFOA startup{.cb = sizeof startup};
  if (options.show) {
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = *options.show;
  }
  const char* folder = options.folder.empty() ? nullptr : options.folder.c_str();
  PROCESS_INFORMATION started;
  if (!CreateProcessA(path, commandLine.data(), nullptr, nullptr, FALSE, options.flags, nullptr, folder, &startup,
                      &started))
    return std::nullopt;
  const Handle thread{started.hThread};
  return Process{Handle{started.hProcess}, started.dwProcessId, started.dwThreadId};
}

}  // namespace

std::optional<Process> StartProgram(const std::string& path, std::string_view arguments, const StartOptions& options) {
  std::string commandLine = '"' + path + '"';
  if (!arguments.empty()) commandLine.append(" ").append(arguments);
  return Start(path.c_str(), std::move(commandLine), options);
}

std::optional<Process> StartCommandLine(std::string commandLine, const StartOptions& options) {
  return Start(nullptr, std::move(commandLine), options);
}

std::optional<std::string> EnvironmentValue(const char* name) {
  const DWORD size = GetEnvironmentVariableA(name, nullptr, 0);
  if (size == 0) return std::nullopt;
  std::string value(size, '\0');
  value.resize(GetEnvironmentVariableA(name, value.data(), size));
  return value;
}

}  // namespace win
