/*
 * Holds the single hook table, constant-initialised and so usable before dynamic initialisers run.
 */
#include "terminal/common/automation_hooks.h"

namespace terminal {

AutomationHooks& Automation() {
  static constinit AutomationHooks hooks;
  return hooks;
}

}  // namespace terminal
