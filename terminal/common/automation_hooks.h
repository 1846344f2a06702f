// What the lower layers of the terminal ask of the automation object, the document object and the DDE server.
#pragma once

#include <cstdint>
#include <string>

#include "terminal/common/hook.h"

namespace terminal {

enum class SettingId : std::int16_t;

struct AutomationHooks {
  Hook<void()> RegisterInRot;
  Hook<void()> DdeServerShutdown;
  // The constant by which scripts name one value of an enumerated setting, such as "vcUNIX".
  Hook<std::string(SettingId, int value)> ScriptValueName;
  // Forwards a command to the container of an embedded session.
  Hook<void(int commandId)> DocContainerCommand;
};

inline AutomationHooks& Automation() {
  static constinit AutomationHooks hooks;
  return hooks;
}

}  // namespace terminal
