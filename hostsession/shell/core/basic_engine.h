// What the shell's automation object asks of the BASIC engine that serves the session's scripts.
#pragma once

namespace hostsession::shell {

class BasicEngine {
 public:
  virtual ~BasicEngine() = default;
  // Errors of the internal automation object go to the running script.
  virtual void ReportError(int error) = 0;
  // Stops the running script before the session closes.
  virtual void AbortScript() = 0;
};

}  // namespace hostsession::shell
