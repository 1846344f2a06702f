// The XDMCP broadcast at start: when no display manager has answered it in time, the server stops asking and offers
// the user the client starter, or a terminal session when a terminal emulator is installed.
#pragma once

namespace xserver {

// Armed by the start-up broadcast.
void StartStartupTimer();
bool IsStartupTimerPending();
// With noAnswer false a host has answered and the server goes on with it.
void StartupTimerExpired(bool noAnswer);
// Whether the broadcast at start has had an answer during this run.
bool StartupBroadcastAnswered();

// The terminal emulator's document classes are registered, and the settings do not hide it.
bool IsTerminalEmulatorRegistered();

void InstallStartupTimer();

}  // namespace xserver
