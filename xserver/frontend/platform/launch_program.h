// Starting the server's helper programs, with one set of results that the callers turn into their own reports.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace xserver {

enum class LaunchResult {
  Started = 0,
  Missing = 1,  // the program, a file or a path was not found
  NoMemory = 2,
  BadFormat = 3,
  NotIdle = 4,  // started, but not waiting for input within kLaunchIdleMillis
  Failed = 5,   // any other error
};

inline constexpr DWORD kLaunchIdleMillis = 30000;

struct Launched {
  LaunchResult result;
  DWORD error;  // GetLastError, 0 when started
};

// Program and arguments are trimmed; the command line is the program in quotes and the arguments. Without a folder
// the program starts in the server's own folder. With wait, until the program waits for input.
Launched LaunchProgram(const std::string& program, const std::optional<std::string>& arguments,
                       const std::optional<std::string>& folder, bool wait);

// The processor of this machine, as the support report numbers it.
enum class ProcessorKind { Other = 0, Intel = 1, Mips = 2, Alpha = 3, PowerPc = 4 };
ProcessorKind GetProcessorKind();

}  // namespace xserver
