// The About box: the product's title, version and build, and pages of facts about the network, the system, the
// modules in the process and the programs beside the server, which can be copied out as text.
#pragma once

#include <windows.h>

namespace xserver {

// Opens the box, or brings the open one to the front.
void ShowAboutBox(HWND owner);
// Refills the open box, for a change of windows or clients.
void RefreshAboutBoxList();
// The network page shows the sockets and clients as they are now.
void NoteSocketsChanged();
// Refilling needs the screen window, which is gone between server generations.
void EnableAboutBoxRefresh(bool enabled);
HWND AboutBoxWindow();
// Lets go of the list of the programs beside the server, which the box keeps between openings.
void FreeAboutBoxLists();

}  // namespace xserver
