// What the server starts by itself once it runs: the tuner, an XDMCP broadcast, the client starter, the window manager.
#pragma once

#include <cstdint>

#include "xserver/core/support/hook.h"

namespace xserver {

struct InitialSession {
  bool commandLineStart = false;     // the command line has started something already
  bool forceInitialSession = false;  // even so
  bool showClientStarter = false;
  // Asks the user; true when the tuner then runs.
  Hook<bool()> OfferPerformanceTuner;
};

inline InitialSession initialSession;

// The one-shot request to tune at this start. The first call takes it out of the settings.
int32_t TakeStartupDefinitionSetting();
void SetStartupDefinition(int32_t value);

// In the first generation.
void StartInitialSession();
// The XDMCP broadcast that the settings ask for at start; also once the tuner has ended.
void StartStartupBroadcast();
// In every generation, when the settings ask for the local window manager.
void StartWindowManagerIfWanted();
// With XDMCP, the window manager waits for the session, unless that can take over from it.
void StartOrDeferWindowManager();

}  // namespace xserver
