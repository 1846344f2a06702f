// Starting other programs, and this process's environment.
#pragma once

#include <optional>
#include <string>

#include "base/win/handles.h"

namespace win {

struct Process {
  Handle handle;
  DWORD id = 0;
  DWORD threadId = 0;
};

struct StartOptions {
  std::string folder;  // Empty for the current one.
  std::optional<WORD> show;
  DWORD flags = 0;
};

// Starts exactly that file. Quote each of the arguments with base::QuoteArgument.
std::optional<Process> StartProgram(const std::string& path, std::string_view arguments = {},
                                    const StartOptions& options = {});
// Starts a command line as the user wrote it; Windows searches for the program.
std::optional<Process> StartCommandLine(std::string commandLine, const StartOptions& options = {});

std::optional<std::string> EnvironmentValue(const char* name);

}  // namespace win
