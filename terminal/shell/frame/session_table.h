// The table of running sessions that all the suite's terminal processes share.
#pragma once

#include <windows.h>

#include <vector>

namespace terminal {

// A session that finds the table full runs all the same, unlisted.
void JoinSessionTable(HWND window);
void LeaveSessionTable();
// The main windows of the sessions, in the order of their slots.
std::vector<HWND> SessionWindows();

// Brings a session's window to the front, restoring it when it is minimised.
void ActivateSessionWindow(HWND window);
// The session so many places from this one, round the table.
void ActivateNeighbourSession(int step);

}  // namespace terminal
