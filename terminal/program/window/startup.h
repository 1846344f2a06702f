// Start-up and the end of the terminal emulator.
#pragma once

#include <string_view>

#include "terminal/common/hook.h"
#include "terminal/program/window/main_window.h"

namespace terminal {

// What the start asks of the layers above the shell. The program's entry installs it before anything else.
struct StartupHooks {
  // Before the settings are loaded; nothing may be read from them yet.
  Hook<void()> InstallLayers;
  // Once the main window and the settings are there: OLE and the DDE server. False when the program cannot run.
  Hook<bool(bool startedForAutomation)> StartAutomation;
  Hook<void()> StopAutomation;
  // OLE could not be started in the program's apartment, with this result.
  Hook<void(long result)> OleInitializeFailed;
};
StartupHooks& Startup();

// Everything up to a main window with the default settings, which is still hidden. Once in a process, with COM started.
bool CreateSession(FrameWindow& frame);
// The whole life of the program; gives its exit code.
int RunTerminal(std::string_view arguments, int show);

}  // namespace terminal
