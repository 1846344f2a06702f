// What the lower layers of the terminal ask of the automation object, the document object and the DDE server.
#pragma once

#include "terminal/common/hook.h"

namespace terminal {

struct AutomationHooks {
  Hook<void()> RegisterInRot;
  Hook<void()> DdeServerShutdown;
  // Forwards a command to the container of an embedded session.
  Hook<void(int commandId)> DocContainerCommand;
};

inline AutomationHooks& Automation() {
  static constinit AutomationHooks hooks;
  return hooks;
}

}  // namespace terminal
