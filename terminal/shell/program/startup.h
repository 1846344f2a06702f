// Start-up and the end of the terminal emulator.
#pragma once

#include <string_view>

#include "terminal/shell/program/main_window.h"

namespace terminal {

// Everything up to a main window with the default settings, which is still hidden. Once in a process, with COM started.
bool CreateSession(FrameWindow& frame);
// The whole life of the program; gives its exit code.
int RunTerminal(std::string_view arguments, int show);

}  // namespace terminal
