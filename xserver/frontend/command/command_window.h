// The hidden window through which other programs, and the server's own parts, give the server commands.
#pragma once

#include <windows.h>

#include <string>

#include "xserver/desktop/frontend_link.h"

namespace xserver {

inline constexpr char kCommandWindowClass[] = "ZTCommandClass";

// An existing one counts.
bool CreateServerCommandWindow();
void DestroyServerCommandWindow();
// That of any running server, or null.
HWND FindServerCommandWindow();

bool SendCommandWindowMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
bool PostCommandWindowMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Keeps the message for when deferral ends; false when the queue is full or there is no command window.
bool QueueCommandWindowMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// While there is no root window, commands are queued. Switching that off posts them. Gives the earlier state.
bool DeferCommandWindowMessages(bool on);

// The windows of the client-starter program and of the replay program, when they run.
HWND FindStarterProgramWindow();
HWND FindReplayWindow();
bool PostToClientStarterProgram(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
bool PostToReplayProgram(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// "ztstart.exe" beside the server, with the current configuration and `extra` on its command line.
bool StartClientStarterProgram(const std::string& extra);

}  // namespace xserver
