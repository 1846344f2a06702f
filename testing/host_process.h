// Shell commands run on the host system, from native tests and from Windows tests alike.
#pragma once

#include "testing/temp_folder.h"
#include "testing/wait.h"

namespace testing {

std::string ShellQuote(std::string_view text);

// A bash command running in the background. It ends, with its children, when this object goes.
class HostProcess {
 public:
  explicit HostProcess(const std::string& command);
  ~HostProcess() { Stop(); }

  // Standard output and standard error so far.
  std::string Output() const;
  [[nodiscard]] bool WaitForOutput(std::string_view text, Duration patience = kPatience) const;

  // Both are empty while it runs.
  std::optional<int> Status() const;
  std::optional<int> WaitForExit(Duration patience = kPatience) const;

  void Stop();

 private:
  void Control(const char* action) const;

  TempFolder folder_;
};

struct CommandResult {
  int status;
  std::string output;
};

// Runs a bash command to its end; throws if that does not come in time.
CommandResult RunCommand(const std::string& command, Duration patience = 2 * kPatience);

}  // namespace testing
