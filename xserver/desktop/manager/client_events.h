// The window manager's side of the conventions between clients: titles, closing and iconifying.
#pragma once

#include <windows.h>

#include "xserver/core/protocol/events.h"
#include "xserver/core/records/window.h"

namespace xserver {

// For every event that a client sends, and every property that changes.
void HandleClientMessage(const EventRec& event);
void WindowPropertyChanged(WindowRec& window, PropertyRec& property);

// Takes the Windows title from the window's name or icon name.
void UpdateTitleAndKind(WindowRec& window);

// Sends a message of WM_PROTOCOLS to the window's creator.
void SendProtocolMessage(WindowRec& window, Atom protocol);

enum class CloseResult { Done = 0, NothingDone = -1 };

// Asks the client to close the window, or else closes the client. A frame without a client window and the backdrop
// are left alone.
CloseResult CloseTopLevel(WindowRec& window);

}  // namespace xserver
