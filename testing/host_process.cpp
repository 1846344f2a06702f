/*
 * Runs bash commands through the script testing/host-process, with a temporary folder as the only
 * channel between them. The command goes in as a file, and the pid, the output and the exit status
 * are read back as files. The constructor returns once the pid is there; after that the waiting
 * calls just poll the folder, so they work alike in native and Windows tests. RunCommand wraps the
 * whole life of one command.
 */
#include "testing/host_process.h"

#include <cstdlib>
#include <stdexcept>

#include "base/command_line.h"
#include "base/text.h"

#ifdef _WIN32
#include "base/win/process.h"
#endif

namespace testing {

// Nothing can be escaped inside single quotes, so each quote closes the string, adds an escaped
// quote and opens it again: it's becomes 'it'\''s'.
std::string ShellQuote(std::string_view text) { return "'" + base::ReplaceAll(text, "'", "'\\''") + "'"; }

HostProcess::HostProcess(const std::string& command) {
  folder_.Write("command", command);
  Control("start");
  if (!Eventually([&] { return folder_.Has("pid"); })) throw std::runtime_error{"cannot start: " + command};
}

// Wine starts host programs but gives no handle to them, so the script reports through files.
void HostProcess::Control(const char* action) const {
  const std::string script = SourcePath("testing/host-process");
#ifdef _WIN32
  const std::string arguments[] = {script, action, folder_.Path()};
  win::StartProgram("Z:\\bin\\bash", base::JoinCommandLine(arguments));
#else
  std::system(("bash " + ShellQuote(script) + ' ' + action + ' ' + ShellQuote(folder_.Path())).c_str());
#endif
}

std::string HostProcess::Output() const { return folder_.Read("output").value_or(""); }

bool HostProcess::WaitForOutput(std::string_view text, Duration patience) const {
  return Eventually([&] { return Output().find(text) != std::string::npos; }, patience);
}

// Until there is a status file this parses an empty text, which counts as still running.
std::optional<int> HostProcess::Status() const { return base::ParseNumber(folder_.Read("status").value_or("")); }

std::optional<int> HostProcess::WaitForExit(Duration patience) const {
  return Eventually([&] { return Status().has_value(); }, patience) ? Status() : std::nullopt;
}

void HostProcess::Stop() {
  // The destructor comes here too, so a command that has ended does not start the script again.
  if (Status()) return;
  Control("stop");
  WaitForExit();
}

CommandResult RunCommand(const std::string& command, Duration patience) {
  const HostProcess process{command};
  const auto status = process.WaitForExit(patience);
  if (!status) throw std::runtime_error{"did not end: " + command + "\n" + process.Output()};
  // Copied out before `process` goes, since its folder goes with it.
  return {*status, process.Output()};
}

}  // namespace testing
