// The ways in which the server ends: the questions that precede it, and the rule of the last client.
#pragma once

#include <windows.h>

#include "xserver/core/dispatch/client.h"

namespace xserver {

bool ConfirmServerExit(HWND owner);
bool ConfirmSessionEnd(HWND owner);

// For WM_CLOSE, WM_QUERYENDSESSION and WM_ENDSESSION of the screen window.
void CloseServer(HWND hwnd);
bool QueryEndSession(HWND hwnd);
void EndSession(HWND hwnd);

// Ends or resets the server, as the settings say, when nobody but its own window manager is left.
void ServerEndWithLastClient(ClientRec& closing);

}  // namespace xserver
