#include "xserver/frontend/platform/launch_program.h"

#include "base/text.h"
#include "base/win/handles.h"
#include "base/win/module.h"

namespace xserver {
namespace {

// The architecture numbers of the platform that Windows on these processors reports.
constexpr WORD kArchitectureMips = 1;
constexpr WORD kArchitectureAlpha = 2;
constexpr WORD kArchitecturePowerPc = 3;

LaunchResult ResultOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return LaunchResult::Missing;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return LaunchResult::NoMemory;
    case ERROR_BAD_EXE_FORMAT:
      return LaunchResult::BadFormat;
    default:
      return LaunchResult::Failed;
  }
}

}  // namespace

Launched LaunchProgram(const std::string& program, const std::optional<std::string>& arguments,
                       const std::optional<std::string>& folder, bool wait) {
  const std::string path{base::Trim(program)};
  std::string commandLine = base::Format("\"%s\"", path.c_str());
  if (arguments) commandLine = base::Format("\"%s\" %s", path.c_str(), std::string(base::Trim(*arguments)).c_str());
  const std::string directory = folder ? *folder : std::string(base::TrimRight(win::ProgramFolder(), "\\"));
  STARTUPINFOA startup{.cb = sizeof startup, .dwFlags = STARTF_USESHOWWINDOW, .wShowWindow = SW_SHOWNORMAL};
  PROCESS_INFORMATION started{};
  if (!CreateProcessA(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, directory.c_str(),
                      &startup, &started)) {
    const DWORD error = GetLastError();
    return {ResultOf(error), error};
  }
  const win::Handle process{started.hProcess};
  const win::Handle thread{started.hThread};
  if (wait && WaitForInputIdle(process, kLaunchIdleMillis) == WAIT_TIMEOUT) return {LaunchResult::NotIdle, 0};
  return {LaunchResult::Started, 0};
}

ProcessorKind GetProcessorKind() {
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  switch (system.wProcessorArchitecture) {
    case PROCESSOR_ARCHITECTURE_INTEL:
    case PROCESSOR_ARCHITECTURE_AMD64:  // the same family, in the 64-bit build
      return ProcessorKind::Intel;
    case kArchitectureMips:
      return ProcessorKind::Mips;
    case kArchitectureAlpha:
      return ProcessorKind::Alpha;
    case kArchitecturePowerPc:
      return ProcessorKind::PowerPc;
    default:
      return ProcessorKind::Other;
  }
}

}  // namespace xserver
