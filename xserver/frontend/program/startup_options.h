// What the first start does with its command line, and what a second start hands to the running server.
#pragma once

#include <string>

namespace xserver {

// The decisions that the options leave for the rest of the start.
struct StartupDecisions {
  bool aboutAtStart = false;            // "fa"
  bool initialSessionAnyway = false;    // "na"
  bool clientStarterToFront = false;    // "fc"
  bool noClientStarterAtStart = false;  // "nfcs"
  bool clientStarterAtStart = false;    // decided after the last option
  bool settingsOptionSeen = false;
  std::string userId;  // "userid"
};

inline StartupDecisions startupDecisions;

// In the first instance, in command-line order. Requests to the command window wait there for the root window.
void ApplyStartupOptions(const std::string& commandLine, int showCommand);
// True when some option asks to register the program's components before anything else.
bool AsksToRegisterComponents(const std::string& commandLine);

// In a second instance. Without a running server, a notice.
void ForwardOptionsToRunningServer(const std::string& commandLine);

}  // namespace xserver
